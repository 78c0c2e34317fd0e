#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "NPObjectRef.h"
#include "NPOwned.h"

class NPGUIWindow;

// A window and a function that makes windows; nothing registers any in
// this system.
struct NPGUIDialogFactory
{
    NPGUIWindow* window = nullptr; // not owned
    NPOwned<NPGUIWindow> (*create)() = nullptr;
};

// The process-wide registry of dialog factories, which it owns.
class NPGUIDialogFactoryMgr : public NPObjectRef
{
    NP_DECLARE_RTTI
public:
    static NPGUIDialogFactoryMgr* sInstance;
    static void Init();
    static void ShutDown();

    std::map<uint16_t, std::unique_ptr<NPGUIDialogFactory>> m_factories;
};
