#include "NP2DSAsset.h"

NP_IMPLEMENT_RTTI(NP2DSAsset, NPObjectNEK)

NP2DSAsset::NP2DSAsset(uint32_t id, const std::string& name, NP2DSAssetFile* file)
    : NPObjectNEK(id, name), m_pFile(file)
{
}

NP2DSAsset::NP2DSAsset(NP2DSAssetFile* file) : m_pFile(file)
{
}
