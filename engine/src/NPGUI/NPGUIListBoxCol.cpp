#include "NPGUIListBoxCol.h"

#include "NPConfig.h"
#include "NPGUITemplateList.h"

NP_IMPLEMENT_RTTI(NPGUIListBoxCol, NPGUIListBoxBase)

NPGUIListBoxCol::NPGUIListBoxCol(NPGUIWindow* window) : NPGUIListBoxBase(window)
{
    m_bHScroll = false;
}

NPGUIControlOwned NPGUIListBoxCol::NewControl()
{
    return NPGUIControlOwned(new NPGUIListBoxCol());
}

NPGUITemplateList& NPGUIListBoxCol::sTemplates()
{
    static NPGUITemplateList list("NPGUIListBoxCol", &NPGUIListBoxCol::NewControl);
    return list;
}

NPGUITemplateList* NPGUIListBoxCol::GetTemplates()
{
    return &sTemplates();
}

NPGUIControl* NPGUIListBoxCol::sGetTemplate(const std::string& name)
{
    return sTemplates().Find(name);
}

void NPGUIListBoxCol::sDelTemplateList()
{
    sTemplates().Clear();
}

void NPGUIListBoxCol::sAllTemplateLoad()
{
    sTemplates().LoadAll(NPConfig::mGUITemplatePath);
}

bool NPGUIListBoxCol::sBinTemplateLoad(NPStream& stream)
{
    return sTemplates().LoadBin(stream);
}
