#include "NPGUICheckBox.h"

#include "NPBinHelper.h"
#include "NPConfig.h"
#include "NPGUIKey.h"
#include "NPGUITemplateList.h"
#include "NPGUIValueIO.h"
#include "NPStream.h"
#include "NPXmlHelper.h"

NP_IMPLEMENT_RTTI(NPGUICheckBox, NPGUIButton)

NPGUIControlOwned NPGUICheckBox::NewControl()
{
    return NPGUIControlOwned(new NPGUICheckBox());
}

void NPGUICheckBox::SetChecked(bool checked, bool notify)
{
    if (checked == m_bChecked)
        return;
    m_bChecked = checked;
    Redraw();
    if (notify) {
        NPGUIEventArgs args(this);
        HandleEvent(NPGUIEvent::CheckBoxChanged, args);
    }
}

void NPGUICheckBox::OnMouseClick(NPGUIEventArgs& args)
{
    NPGUIControl::OnMouseClick(args);
    SetChecked(!m_bChecked, true);
}

void NPGUICheckBox::RenderBack()
{
    NPGUIButton::RenderBack();
    if (m_bChecked && m_bDrawFrame)
        DrawFrame(FrameRect(), NPColor::White, m_CheckFrame, 0);
}

NPRect NPGUICheckBox::GetTextRect()
{
    const NPVector2 size = RenderSize();
    const int w = static_cast<int>(size.x);
    return NPRect(w, 0, w + kTextWidth, static_cast<int>(size.y));
}

// ---------------------------------------------------------------- files

void NPGUICheckBox::LoadXmlProperty(TiXmlElement* node)
{
    NPGUIButton::LoadXmlProperty(node);
    if (node == nullptr || m_bTemplateLink)
        return;
    NPXmlHelper::ImportValue(node, NPGUIKey::Checked, m_bChecked);
    NPGUIValueIO::ImportXml(node, NPGUIKey::CheckFrame, m_CheckFrame);
}

void NPGUICheckBox::SaveXmlProperty(TiXmlElement* node)
{
    NPGUIButton::SaveXmlProperty(node);
    if (node == nullptr || m_bTemplateLink)
        return;
    NPXmlHelper::ExportValue(node, NPGUIKey::Checked, m_bChecked);
    NPXmlHelper::ExportValue(node, NPGUIKey::CheckFrame, NPGUIValueIO::ToForm(m_CheckFrame));
}

bool NPGUICheckBox::LoadBinProperty(NPStream& stream)
{
    if (!NPGUIButton::LoadBinProperty(stream))
        return false;
    if (m_bTemplateLink)
        return true;
    NPGUIFrameRefForm frame;
    if (!NPBinHelper::ImportValue(stream, m_bChecked) || !NPBinHelper::ImportValue(stream, frame))
        return false;
    m_CheckFrame = NPGUIValueIO::FromForm(frame);
    return true;
}

void NPGUICheckBox::SaveBinProperty(NPStream& stream)
{
    NPGUIButton::SaveBinProperty(stream);
    if (m_bTemplateLink)
        return;
    NPBinHelper::ExportValue(stream, m_bChecked);
    NPBinHelper::ExportValue(stream, NPGUIValueIO::ToForm(m_CheckFrame));
}

void NPGUICheckBox::CloningProperty(NPGUIControl* source)
{
    NPGUIButton::CloningProperty(source);
    const NPGUICheckBox* s = NPObjectRef::DynamicCast<NPGUICheckBox>(source);
    if (s == nullptr)
        return;
    m_bChecked = s->m_bChecked;
    m_CheckFrame = s->m_CheckFrame;
}

// ---------------------------------------------------------------- templates

NPGUITemplateList& NPGUICheckBox::sTemplates()
{
    static NPGUITemplateList list("NPGUICheckBox", &NPGUICheckBox::NewControl);
    return list;
}

NPGUITemplateList* NPGUICheckBox::GetTemplates()
{
    return &sTemplates();
}

NPGUIControl* NPGUICheckBox::sGetTemplate(const std::string& name)
{
    return sTemplates().Find(name);
}

void NPGUICheckBox::sDelTemplateList()
{
    sTemplates().Clear();
}

void NPGUICheckBox::sAllTemplateLoad()
{
    sTemplates().LoadAll(NPConfig::mGUITemplatePath);
}

bool NPGUICheckBox::sBinTemplateLoad(NPStream& stream)
{
    return sTemplates().LoadBin(stream);
}
