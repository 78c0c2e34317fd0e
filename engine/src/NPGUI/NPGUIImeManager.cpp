/*
 * Creates and deletes the single text-input manager and routes the keyboard bridge's callbacks to
 * it. Init publishes the iOS implementation through sInstance, which the callbacks and the
 * client's destructor test before use.
 */
#include "NPGUIImeManager.h"

#include "NPGUIImeManagerIOS.h"
#include "v3oImeController.h"

NP_IMPLEMENT_RTTI(NPGUIImeManager, NPObjectRef)

NPGUIImeManager* NPGUIImeManager::sInstance = nullptr;
NPOwned<NPGUIImeManager> NPGUIImeManager::s_owner;

NPGUIImeClient::~NPGUIImeClient()
{
    if (NPGUIImeManager::sInstance)
        NPGUIImeManager::sInstance->Forget(this);
}

void NPGUIImeManager::Init()
{
    if (sInstance)
        return;
    s_owner = NPMakeOwned<NPGUIImeManagerIOS>();
    sInstance = s_owner.get();
    // The bridge outlives the manager: each call looks the manager up, so a
    // keyboard event after ShutDown reaches nothing.
    v3oImeEngineCallbacks callbacks;
    callbacks.setText = [](const std::wstring& text) {
        if (sInstance)
            sInstance->SetText(text);
    };
    callbacks.setCaretIndex = [](unsigned int caret) {
        if (sInstance)
            sInstance->SetCaretIndex(caret);
    };
    callbacks.detach = [] {
        if (sInstance)
            sInstance->DetachWithIME(nullptr);
    };
    v3oImeController::sharedInstance()->setEngineCallbacks(callbacks);
}

void NPGUIImeManager::ShutDown()
{
    // Cleared before the owner deletes the object, so that anything looking the manager up during
    // its destruction finds null.
    sInstance = nullptr;
    s_owner.reset();
}
