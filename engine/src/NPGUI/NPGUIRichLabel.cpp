#include "NPGUIRichLabel.h"

#include "NPConfig.h"
#include "NPGUITemplateList.h"

NP_IMPLEMENT_RTTI(NPGUIRichLabel, NPGUILabelCondition)

NPGUIControlOwned NPGUIRichLabel::NewControl()
{
    return NPGUIControlOwned(new NPGUIRichLabel());
}

void NPGUIRichLabel::SetIndex(unsigned long index)
{
    (void)index;
}

void NPGUIRichLabel::UpdateSelf(float dt)
{
    NPGUILabelCondition::UpdateSelf(dt);
    std::wstring joined;
    for (const RenderText& t : m_RenderTextList)
        joined += t.m_strText;
    if (joined == m_strText)
        return;
    m_strText = std::move(joined);
    m_strTextKey.clear();
    NPGUIEventArgs args(this);
    OnTextChanged(args);
}

NPGUITemplateList& NPGUIRichLabel::sTemplates()
{
    static NPGUITemplateList list("NPGUIRichLabel", &NPGUIRichLabel::NewControl);
    return list;
}

NPGUITemplateList* NPGUIRichLabel::GetTemplates()
{
    return &sTemplates();
}

NPGUIControl* NPGUIRichLabel::sGetTemplate(const std::string& name)
{
    return sTemplates().Find(name);
}

void NPGUIRichLabel::sDelTemplateList()
{
    sTemplates().Clear();
}

void NPGUIRichLabel::sAllTemplateLoad()
{
    sTemplates().LoadAll(NPConfig::mGUITemplatePath);
}

bool NPGUIRichLabel::sBinTemplateLoad(NPStream& stream)
{
    return sTemplates().LoadBin(stream);
}
