#include "NPGUIPictureCondition.h"

#include "NPBinHelper.h"
#include "NPConfig.h"
#include "NPGUIKey.h"
#include "NPGUITemplateList.h"
#include "NPGUIValueIO.h"
#include "NPXmlHelper.h"

NP_IMPLEMENT_RTTI(NPGUIPictureCondition, NPGUIPicture)

NPGUIControlOwned NPGUIPictureCondition::NewControl()
{
    return NPGUIControlOwned(new NPGUIPictureCondition());
}

void NPGUIPictureCondition::SetIndex(unsigned long index)
{
    const uint32_t i = static_cast<uint32_t>(index);
    if (i == m_uIndex)
        return;
    m_uIndex = i;
    Redraw();
}

void NPGUIPictureCondition::RenderBack()
{
    NPGUIPicture::RenderBack();
    if (m_uIndex >= m_RenderDataList.size())
        return;
    const RenderData& entry = m_RenderDataList[m_uIndex];
    DrawFrame(DrawRect(), entry.m_Color, entry.m_Frame, 0);
}

void NPGUIPictureCondition::CloningProperty(NPGUIControl* source)
{
    NPGUIPicture::CloningProperty(source);
    const NPGUIPictureCondition* s = dynamic_cast<const NPGUIPictureCondition*>(source);
    if (s == nullptr)
        return;
    m_uIndex = s->m_uIndex;
    m_RenderDataList = s->m_RenderDataList;
}

void NPGUIPictureCondition::LoadXmlProperty(TiXmlElement* node)
{
    NPGUIPicture::LoadXmlProperty(node);
    if (node == nullptr || m_bTemplateLink)
        return;
    NPXmlHelper::ImportValue(node, NPGUIKey::Index, m_uIndex);
    // Without the list element the entries stay as they are.
    TiXmlElement* list = node->FirstChildElement(NPGUIKey::RenderDataList);
    if (list == nullptr)
        return;
    for (TiXmlElement* e = list->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
        RenderData entry;
        NPGUIValueIO::ImportXml(e, NPGUIKey::Frame, entry.m_Frame);
        NPXmlHelper::ImportValue(e, NPGUIKey::Color, entry.m_Color);
        m_RenderDataList.push_back(entry);
    }
}

void NPGUIPictureCondition::SaveXmlProperty(TiXmlElement* node)
{
    NPGUIPicture::SaveXmlProperty(node);
    if (node == nullptr || m_bTemplateLink)
        return;
    NPXmlHelper::ExportValue(node, NPGUIKey::Index, m_uIndex);
    TiXmlElement* list = NPXmlHelper::ExportValue(node, NPGUIKey::RenderDataList);
    for (const RenderData& entry : m_RenderDataList) {
        TiXmlElement* e = NPXmlHelper::ExportValue(list, NPGUIKey::RenderData);
        NPXmlHelper::ExportValue(e, NPGUIKey::Frame, NPGUIValueIO::ToForm(entry.m_Frame));
        NPXmlHelper::ExportValue(e, NPGUIKey::Color, entry.m_Color);
    }
}

bool NPGUIPictureCondition::LoadBinProperty(NPStream& stream)
{
    if (!NPGUIPicture::LoadBinProperty(stream))
        return false;
    if (m_bTemplateLink)
        return true;
    // Everything is read before anything is kept: a short stream changes
    // nothing. Entries are read one by one, so a damaged count cannot
    // reserve more than the stream holds.
    uint32_t index = 0;
    if (!NPBinHelper::ImportValue(stream, index))
        return false;
    std::vector<RenderData> list = m_RenderDataList;
    const bool read = NPBinHelper::ImportArrayWith(stream, list, RenderData(), [](NPStream& s, RenderData& entry) {
        NPGUIFrameRefForm form = NPGUIValueIO::ToForm(entry.m_Frame);
        if (!NPBinHelper::ImportValue(s, form) || !NPBinHelper::ImportValue(s, entry.m_Color))
            return false;
        entry.m_Frame = NPGUIValueIO::FromForm(form);
        return true;
    });
    if (!read)
        return false;
    m_uIndex = index;
    m_RenderDataList = std::move(list);
    return true;
}

void NPGUIPictureCondition::SaveBinProperty(NPStream& stream)
{
    NPGUIPicture::SaveBinProperty(stream);
    if (m_bTemplateLink)
        return;
    NPBinHelper::ExportValue(stream, m_uIndex);
    NPBinHelper::ExportValue(stream, static_cast<uint32_t>(m_RenderDataList.size()));
    for (const RenderData& entry : m_RenderDataList) {
        NPBinHelper::ExportValue(stream, NPGUIValueIO::ToForm(entry.m_Frame));
        NPBinHelper::ExportValue(stream, entry.m_Color);
    }
}

NPGUITemplateList& NPGUIPictureCondition::sTemplates()
{
    static NPGUITemplateList list("NPGUIPictureCondition", &NPGUIPictureCondition::NewControl);
    return list;
}

NPGUITemplateList* NPGUIPictureCondition::GetTemplates()
{
    return &sTemplates();
}

NPGUIControl* NPGUIPictureCondition::sGetTemplate(const std::string& name)
{
    return sTemplates().Find(name);
}

void NPGUIPictureCondition::sDelTemplateList()
{
    sTemplates().Clear();
}

void NPGUIPictureCondition::sAllTemplateLoad()
{
    sTemplates().LoadAll(NPConfig::mGUITemplatePath);
}

bool NPGUIPictureCondition::sBinTemplateLoad(NPStream& stream)
{
    return sTemplates().LoadBin(stream);
}
