#include "NPGUIRadioBox.h"

#include "NPBinHelper.h"
#include "NPConfig.h"
#include "NPGUIKey.h"
#include "NPGUITemplateList.h"
#include "NPGUIValueIO.h"
#include "NPStream.h"
#include "NPXmlHelper.h"

NP_IMPLEMENT_RTTI(NPGUIRadioBox, NPGUICheckBox)

NPGUIControlOwned NPGUIRadioBox::NewControl()
{
    return NPGUIControlOwned(new NPGUIRadioBox());
}

void NPGUIRadioBox::SetChecked(bool checked, bool notify)
{
    if (checked != m_bChecked) {
        m_bChecked = checked;
        Redraw();
    }
    NPGUIControl* parent = GetParent();
    if (!checked || parent == nullptr)
        return;
    // Clearing raises nothing, so the sibling list cannot change here.
    for (size_t i = 0; i < parent->GetChildCount(); ++i) {
        NPGUIRadioBox* other = NPObjectRef::DynamicCast<NPGUIRadioBox>(parent->GetChild(i));
        if (other != nullptr && other != this && other->m_uGroup == m_uGroup)
            other->SetChecked(false, true);
    }
    if (notify) {
        NPGUIEventArgs args(this);
        HandleEvent(NPGUIEvent::RadioBoxChanged, args);
    }
}

void NPGUIRadioBox::OnMouseClick(NPGUIEventArgs& args)
{
    NPGUIControl::OnMouseClick(args);
    if (!m_bChecked)
        SetChecked(true, true);
}

// ---------------------------------------------------------------- files

void NPGUIRadioBox::LoadXmlProperty(TiXmlElement* node)
{
    NPGUICheckBox::LoadXmlProperty(node);
    if (node != nullptr)
        NPXmlHelper::ImportValue(node, NPGUIKey::Group, m_uGroup);
}

void NPGUIRadioBox::SaveXmlProperty(TiXmlElement* node)
{
    NPGUICheckBox::SaveXmlProperty(node);
    if (node != nullptr)
        NPXmlHelper::ExportValue(node, NPGUIKey::Group, m_uGroup);
}

bool NPGUIRadioBox::LoadBinProperty(NPStream& stream)
{
    return NPGUICheckBox::LoadBinProperty(stream) && NPBinHelper::ImportValue(stream, m_uGroup);
}

void NPGUIRadioBox::SaveBinProperty(NPStream& stream)
{
    NPGUICheckBox::SaveBinProperty(stream);
    NPBinHelper::ExportValue(stream, m_uGroup);
}

void NPGUIRadioBox::CloningProperty(NPGUIControl* source)
{
    NPGUICheckBox::CloningProperty(source);
    if (const NPGUIRadioBox* s = NPObjectRef::DynamicCast<NPGUIRadioBox>(source))
        m_uGroup = s->m_uGroup;
}

// ---------------------------------------------------------------- templates

NPGUITemplateList& NPGUIRadioBox::sTemplates()
{
    static NPGUITemplateList list("NPGUIRadioBox", &NPGUIRadioBox::NewControl);
    return list;
}

NPGUITemplateList* NPGUIRadioBox::GetTemplates()
{
    return &sTemplates();
}

NPGUIControl* NPGUIRadioBox::sGetTemplate(const std::string& name)
{
    return sTemplates().Find(name);
}

void NPGUIRadioBox::sDelTemplateList()
{
    sTemplates().Clear();
}

void NPGUIRadioBox::sAllTemplateLoad()
{
    sTemplates().LoadAll(NPConfig::mGUITemplatePath);
}

bool NPGUIRadioBox::sBinTemplateLoad(NPStream& stream)
{
    return sTemplates().LoadBin(stream);
}
