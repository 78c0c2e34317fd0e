#pragma once

#include <cstdint>
#include <string>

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

private:
    NP2DSAssetFile* m_pFile; // not owned
};
