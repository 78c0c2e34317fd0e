#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "NPBinHelper.h"
#include "NPOwnedVector.h"

#include "NPObjectNEK.h"

class NP2DSAssetFile;
class NPStream;
class TiXmlElement;

// One asset inside a sprite asset file: an image, frame, collider, actor or
// layer. Its id (0 .. 1023) indexes the file's asset table; the file that
// holds it is not owned.
class NP2DSAsset : public NPObjectNEK
{
    NP_DECLARE_RTTI

public:
    NP2DSAsset(uint32_t id, const std::string& name, NP2DSAssetFile* file);
    // Id unset (0xFFFFFFFF) and no name: the loaders read both.
    explicit NP2DSAsset(NP2DSAssetFile* file);
    ~NP2DSAsset() override = default;

    virtual void LoadXml(TiXmlElement* node) = 0;
    virtual void SaveXml(TiXmlElement* node) = 0;
    // False when the stream ended before the whole asset was read.
    virtual bool LoadBin(NPStream& stream) = 0;
    virtual void SaveBin(NPStream& stream) = 0;
    virtual void Clone(NP2DSAsset* source) = 0;

    NP2DSAssetFile* GetAssetFile() const { return m_pFile; }

protected:
    // The id and name: attributes "ID" and "Name" (each kept when absent),
    // or in binary a u32 and a string.
    void LoadXmlHead(TiXmlElement* node);
    void SaveXmlHead(TiXmlElement* node);
    bool LoadBinHead(NPStream& stream);
    void SaveBinHead(NPStream& stream);

    // A count, then that many parts made by `make` (an NPOwned<T>), taken
    // by `parts` and read with LoadBin. Parts are made one at a time as the
    // data delivers them, so a damaged count ends at the end of the data
    // (false).
    template <class T, class Make>
    static bool LoadPartsBin(NPStream& stream, NPOwnedVector<T>& parts, Make make);

private:
    NP2DSAssetFile* m_pFile; // not owned
};

template <class T, class Make>
bool NP2DSAsset::LoadPartsBin(NPStream& stream, NPOwnedVector<T>& parts, Make make)
{
    uint32_t count = 0;
    if (!NPBinHelper::ImportValue(stream, count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        T* part = parts.push_back(make());
        if (!part->LoadBin(stream))
            return false;
    }
    return true;
}
