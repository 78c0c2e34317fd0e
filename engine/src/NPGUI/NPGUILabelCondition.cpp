#include "NPGUILabelCondition.h"

#include "NPBinHelper.h"
#include "NPConfig.h"
#include "NPGUIKey.h"
#include "NPGUILanguage.h"
#include "NPGUITemplateList.h"
#include "NPXmlHelper.h"

NP_IMPLEMENT_RTTI(NPGUILabelCondition, NPGUILabel)

namespace {
NPColor MultiplyConditionColor(const NPColor& a, const NPColor& b)
{
    return NPColor(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

bool ReadRenderTextBin(NPStream& stream, NPGUILabelCondition::RenderText& text)
{
    return NPBinHelper::ImportValue(stream, text.m_strText) && NPBinHelper::ImportValue(stream, text.m_strTextKey) &&
           NPBinHelper::ImportValue(stream, static_cast<NPFontDrawForm&>(text.m_TextDraw));
}
} // namespace

NPGUIControlOwned NPGUILabelCondition::NewControl()
{
    return NPGUIControlOwned(new NPGUILabelCondition());
}

void NPGUILabelCondition::SetIndex(unsigned long index)
{
    const uint32_t i = static_cast<uint32_t>(index);
    if (i == m_uIndex)
        return;
    m_uIndex = i;
    Redraw();
}

void NPGUILabelCondition::SetRenderText(unsigned long index, const RenderText& text)
{
    if (index >= m_RenderTextList.size())
        return;
    m_RenderTextList[index] = text;
    Retext();
}

void NPGUILabelCondition::Retext()
{
    // The label's own text and key are not what a condition label shows.
    if (const NPGUILanguage* table = NPGUILanguage::GetInstance())
        for (RenderText& t : m_RenderTextList)
            if (!t.m_strTextKey.empty())
                t.m_strText = table->GetText(t.m_strTextKey);
    Redraw();
}

const NPFontDraw& NPGUILabelCondition::SelectedDraw() const
{
    return m_uIndex < m_RenderTextList.size() ? m_RenderTextList[m_uIndex].m_TextDraw : NPFontDraw::Default;
}

NPFontInfo NPGUILabelCondition::GetRealFontInfo() const
{
    NPFontInfo font = NPGUILabel::GetRealFontInfo();
    const NPFontDraw& draw = SelectedDraw();
    font.outline = (draw.drawFlag & kStrokeFlag) != 0 ? static_cast<int32_t>(draw.strokeWidth) : 0;
    return font;
}

NPFontDraw NPGUILabelCondition::GetRealFontDraw()
{
    NPFontDraw draw = SelectedDraw();
    const NPColor tint = GetRenderRealColor();
    draw.normalColor = MultiplyConditionColor(draw.normalColor, tint);
    draw.shadowColor = MultiplyConditionColor(draw.shadowColor, tint);
    draw.strokeColor = MultiplyConditionColor(draw.strokeColor, tint);
    return draw;
}

void NPGUILabelCondition::RenderFore()
{
    if (m_uIndex < m_RenderTextList.size())
        DrawText(m_RenderTextList[m_uIndex].m_strText, GetClientRect());
}

void NPGUILabelCondition::CloningProperty(NPGUIControl* source)
{
    NPGUILabel::CloningProperty(source);
    const NPGUILabelCondition* s = dynamic_cast<const NPGUILabelCondition*>(source);
    if (s == nullptr)
        return;
    m_uIndex = s->m_uIndex;
    m_RenderTextList = s->m_RenderTextList;
}

void NPGUILabelCondition::LoadXmlProperty(TiXmlElement* node)
{
    NPGUILabel::LoadXmlProperty(node);
    if (node == nullptr || m_bTemplateLink)
        return;
    NPXmlHelper::ImportValue(node, NPGUIKey::Index, m_uIndex);
    // Without the list element the prepared texts stay as they are.
    TiXmlElement* list = node->FirstChildElement(NPGUIKey::RenderTextList);
    if (list == nullptr)
        return;
    for (TiXmlElement* e = list->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
        RenderText t;
        NPXmlHelper::ImportValue(e, NPGUIKey::Text, t.m_strText);
        NPXmlHelper::ImportValue(e, NPGUIKey::TextKey, t.m_strTextKey);
        NPXmlHelper::ImportValue(e, NPGUIKey::TextDraw, static_cast<NPFontDrawForm&>(t.m_TextDraw));
        m_RenderTextList.push_back(std::move(t));
    }
}

void NPGUILabelCondition::SaveXmlProperty(TiXmlElement* node)
{
    NPGUILabel::SaveXmlProperty(node);
    if (node == nullptr || m_bTemplateLink)
        return;
    NPXmlHelper::ExportValue(node, NPGUIKey::Index, m_uIndex);
    TiXmlElement* list = NPXmlHelper::ExportValue(node, NPGUIKey::RenderTextList);
    for (const RenderText& t : m_RenderTextList) {
        TiXmlElement* e = NPXmlHelper::ExportValue(list, NPGUIKey::RenderText);
        NPXmlHelper::ExportValue(e, NPGUIKey::Text, t.m_strText);
        NPXmlHelper::ExportValue(e, NPGUIKey::TextKey, t.m_strTextKey);
        NPXmlHelper::ExportValue(e, NPGUIKey::TextDraw, static_cast<const NPFontDrawForm&>(t.m_TextDraw));
    }
}

bool NPGUILabelCondition::LoadBinProperty(NPStream& stream)
{
    if (!NPGUILabel::LoadBinProperty(stream))
        return false;
    if (m_bTemplateLink)
        return true;
    // Everything is read before anything is kept; texts are read one by
    // one, so a damaged count ends at the stream's end.
    uint32_t index = 0;
    if (!NPBinHelper::ImportValue(stream, index))
        return false;
    std::vector<RenderText> list = m_RenderTextList;
    if (!NPBinHelper::ImportArrayWith(stream, list, RenderText(), &ReadRenderTextBin))
        return false;
    m_uIndex = index;
    m_RenderTextList = std::move(list);
    return true;
}

void NPGUILabelCondition::SaveBinProperty(NPStream& stream)
{
    NPGUILabel::SaveBinProperty(stream);
    if (m_bTemplateLink)
        return;
    NPBinHelper::ExportValue(stream, m_uIndex);
    NPBinHelper::ExportValue(stream, static_cast<uint32_t>(m_RenderTextList.size()));
    for (const RenderText& t : m_RenderTextList) {
        NPBinHelper::ExportValue(stream, t.m_strText);
        NPBinHelper::ExportValue(stream, t.m_strTextKey);
        NPBinHelper::ExportValue(stream, static_cast<const NPFontDrawForm&>(t.m_TextDraw));
    }
}

NPGUITemplateList& NPGUILabelCondition::sTemplates()
{
    static NPGUITemplateList list("NPGUILabelCondition", &NPGUILabelCondition::NewControl);
    return list;
}

NPGUITemplateList* NPGUILabelCondition::GetTemplates()
{
    return &sTemplates();
}

NPGUIControl* NPGUILabelCondition::sGetTemplate(const std::string& name)
{
    return sTemplates().Find(name);
}

void NPGUILabelCondition::sDelTemplateList()
{
    sTemplates().Clear();
}

void NPGUILabelCondition::sAllTemplateLoad()
{
    sTemplates().LoadAll(NPConfig::mGUITemplatePath);
}

bool NPGUILabelCondition::sBinTemplateLoad(NPStream& stream)
{
    return sTemplates().LoadBin(stream);
}
