#pragma once

#include <cstdint>
#include <string>

#include "NP2DSAssetFileMgr.h"

// What the managers of the four file kinds share: the process-wide instance
// and the file class they make. `Mgr` is the manager deriving from this,
// `File` its file class.
template <class Mgr, class File>
class NP2DSFileMgrOf : public NP2DSAssetFileMgr
{
public:
    // Made by Init, deleted by ShutDown; null while the library is stopped.
    static inline Mgr* sInstance = nullptr;

    // Create the instance when there is none / delete it.
    static void Init()
    {
        if (sInstance == nullptr)
            sInstance = new Mgr();
    }
    static void ShutDown()
    {
        NPObjectRef::DeleteThis(sInstance);
        sInstance = nullptr;
    }

    NP2DSAssetFile* NewFile(uint32_t id, const std::string& path) override { return new File(id, path); }

    // The loaded file of the entry (loaded now when needed); null when it
    // cannot be loaded or the id is outside the table.
    File* GetFile(uint32_t id) { return NPObjectRef::DynamicCast<File>(GetLoadedFile(id)); }
};
