#include "NPGUIPicture.h"

#include "NPConfig.h"
#include "NPGUITemplateList.h"

NP_IMPLEMENT_RTTI(NPGUIPicture, NPGUIControl)

NPGUIControlOwned NPGUIPicture::NewControl()
{
    return NPGUIControlOwned(new NPGUIPicture());
}

NPGUITemplateList& NPGUIPicture::sTemplates()
{
    static NPGUITemplateList list("NPGUIPicture", &NPGUIPicture::NewControl);
    return list;
}

NPGUITemplateList* NPGUIPicture::GetTemplates()
{
    return &sTemplates();
}

NPGUIControl* NPGUIPicture::sGetTemplate(const std::string& name)
{
    return sTemplates().Find(name);
}

void NPGUIPicture::sDelTemplateList()
{
    sTemplates().Clear();
}

void NPGUIPicture::sAllTemplateLoad()
{
    sTemplates().LoadAll(NPConfig::mGUITemplatePath);
}

bool NPGUIPicture::sBinTemplateLoad(NPStream& stream)
{
    return sTemplates().LoadBin(stream);
}
