#include "NPGUIListBoxRow.h"

#include "NPConfig.h"
#include "NPGUITemplateList.h"

NP_IMPLEMENT_RTTI(NPGUIListBoxRow, NPGUIListBoxBase)

NPGUIListBoxRow::NPGUIListBoxRow(NPGUIWindow* window) : NPGUIListBoxBase(window)
{
    m_bVScroll = false;
}

NPGUIControlOwned NPGUIListBoxRow::NewControl()
{
    return NPGUIControlOwned(new NPGUIListBoxRow());
}

NPGUITemplateList& NPGUIListBoxRow::sTemplates()
{
    static NPGUITemplateList list("NPGUIListBoxRow", &NPGUIListBoxRow::NewControl);
    return list;
}

NPGUITemplateList* NPGUIListBoxRow::GetTemplates()
{
    return &sTemplates();
}

NPGUIControl* NPGUIListBoxRow::sGetTemplate(const std::string& name)
{
    return sTemplates().Find(name);
}

void NPGUIListBoxRow::sDelTemplateList()
{
    sTemplates().Clear();
}

void NPGUIListBoxRow::sAllTemplateLoad()
{
    sTemplates().LoadAll(NPConfig::mGUITemplatePath);
}

bool NPGUIListBoxRow::sBinTemplateLoad(NPStream& stream)
{
    return sTemplates().LoadBin(stream);
}
