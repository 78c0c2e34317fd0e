/*
 * Creates the single registry once and, on shutdown, clears the shared pointer before deleting the
 * object it pointed to.
 */
#include "NPGUIDialogFactoryMgr.h"

NP_IMPLEMENT_RTTI(NPGUIDialogFactoryMgr, NPObjectRef)

NPGUIDialogFactoryMgr* NPGUIDialogFactoryMgr::sInstance = nullptr;

void NPGUIDialogFactoryMgr::Init()
{
    if (sInstance == nullptr)
        sInstance = new NPGUIDialogFactoryMgr();
}

void NPGUIDialogFactoryMgr::ShutDown()
{
    NPGUIDialogFactoryMgr* m = sInstance;
    sInstance = nullptr;
    NPObjectRef::DeleteThis(m);
}
