#include "NPParticleSFX.h"

#include <tinyxml.h>

#include "NPXmlHelper.h"

NP_IMPLEMENT_RTTI(NPParticleSFX, NPNode)

NPParticleSFX::~NPParticleSFX()
{
    RemoveAllSources();
}

bool NPParticleSFX::LoadFromXML(const std::string& path)
{
    RemoveAllSources();
    TiXmlDocument document;
    if (!NPXmlHelper::LoadFile(document, path.c_str()))
        return false;
    m_strPath = path;
    SetName(path);
    return true;
}

NPOwned<NPParticleSFX> NPParticleSFX::CreateInstance() const
{
    if (!m_bInstanceable)
        return nullptr;
    auto instance = NPMakeOwned<NPParticleSFX>();
    instance->SetName(GetName());
    instance->m_strPath = m_strPath;
    return instance;
}

void NPParticleSFX::Active()
{
    m_fElapsed = 0.0f;
    m_uFlags = (m_uFlags | kActive) & ~kFinishing;
}

void NPParticleSFX::Finish(bool atOnce)
{
    if (!IsActive())
        return;
    if (atOnce)
        m_uFlags &= ~(kActive | kFinishing);
    else
        m_uFlags |= kFinishing;
}

void NPParticleSFX::Update(float seconds)
{
    if (IsActive())
        m_fElapsed += seconds;
    NPNode::Update(seconds);
}

void NPParticleSFX::Render()
{
    // The sources draw their particles; an effect without sources has none.
}
