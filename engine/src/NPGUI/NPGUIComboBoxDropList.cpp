#include "NPGUIComboBoxDropList.h"

#include "NPBinHelper.h"
#include "NPConfig.h"
#include "NPGUIDesktop.h"
#include "NPGUITemplateList.h"
#include "NPXmlHelper.h"

NP_IMPLEMENT_RTTI(NPGUIComboBoxDropList, NPGUIListBoxCol)

NPGUIComboBoxDropList::NPGUIComboBoxDropList(NPGUIWindow* window) : NPGUIListBoxCol(window)
{
    // The open list hangs outside the combo box.
    m_bAcceptClip = false;
}

NPGUIControlOwned NPGUIComboBoxDropList::NewControl()
{
    return NPGUIControlOwned(new NPGUIComboBoxDropList());
}

bool NPGUIComboBoxDropList::IsItemLit(const NPGUIListBoxAdvItem& item, const NPGUIControl* capture) const
{
    return capture != nullptr && (capture == &item || item.WasDescendant(capture));
}

void NPGUIComboBoxDropList::OnEventMouseClick(NPGUIEventArgs& args)
{
    NPGUIListBoxCol::OnEventMouseClick(args);
    // A focus request for no control: the focus leaves the combo box.
    if (NPGUIDesktop* desktop = NPGUIDesktop::sInstance)
        desktop->PostGUIMsg(NPGUIMsg(nullptr, NPGUIMsg::kFocus));
}

void NPGUIComboBoxDropList::CloningProperty(NPGUIControl* source)
{
    NPGUIListBoxCol::CloningProperty(source);
    if (const auto* s = dynamic_cast<const NPGUIComboBoxDropList*>(source))
        m_uMaxDropItem = s->m_uMaxDropItem;
}

void NPGUIComboBoxDropList::LoadXmlProperty(TiXmlElement* node)
{
    NPGUIListBoxCol::LoadXmlProperty(node);
    if (node == nullptr || m_bTemplateLink)
        return;
    NPXmlHelper::ImportValue(node, "MaxDropItem", m_uMaxDropItem);
}

void NPGUIComboBoxDropList::SaveXmlProperty(TiXmlElement* node)
{
    NPGUIListBoxCol::SaveXmlProperty(node);
    if (node == nullptr || m_bTemplateLink)
        return;
    NPXmlHelper::ExportValue(node, "MaxDropItem", m_uMaxDropItem);
}

bool NPGUIComboBoxDropList::LoadBinProperty(NPStream& stream)
{
    if (!NPGUIListBoxCol::LoadBinProperty(stream))
        return false;
    return m_bTemplateLink || NPBinHelper::ImportValue(stream, m_uMaxDropItem);
}

void NPGUIComboBoxDropList::SaveBinProperty(NPStream& stream)
{
    NPGUIListBoxCol::SaveBinProperty(stream);
    if (!m_bTemplateLink)
        NPBinHelper::ExportValue(stream, m_uMaxDropItem);
}

NPGUITemplateList& NPGUIComboBoxDropList::sTemplates()
{
    static NPGUITemplateList list("NPGUIComboBoxDropList", &NPGUIComboBoxDropList::NewControl);
    return list;
}

NPGUITemplateList* NPGUIComboBoxDropList::GetTemplates()
{
    return &sTemplates();
}

NPGUIControl* NPGUIComboBoxDropList::sGetTemplate(const std::string& name)
{
    return sTemplates().Find(name);
}

void NPGUIComboBoxDropList::sDelTemplateList()
{
    sTemplates().Clear();
}

void NPGUIComboBoxDropList::sAllTemplateLoad()
{
    sTemplates().LoadAll(NPConfig::mGUITemplatePath);
}

bool NPGUIComboBoxDropList::sBinTemplateLoad(NPStream& stream)
{
    return sTemplates().LoadBin(stream);
}
