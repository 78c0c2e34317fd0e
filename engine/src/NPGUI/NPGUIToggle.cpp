#include "NPGUIToggle.h"

#include "NPBinHelper.h"
#include "NPConfig.h"
#include "NPGUIKey.h"
#include "NPGUITemplateList.h"
#include "NPGUIValueIO.h"
#include "NPStream.h"
#include "NPXmlHelper.h"

NP_IMPLEMENT_RTTI(NPGUIToggle, NPGUIButton)

NPGUIControlOwned NPGUIToggle::NewControl()
{
    return NPGUIControlOwned(new NPGUIToggle());
}

void NPGUIToggle::SetPushed(bool pushed, bool notify)
{
    const bool changed = pushed != m_bPushed;
    m_bPushed = pushed;
    if (changed)
        Redraw();
    // The group is settled before the event: its handlers may change the
    // tree or this toggle, so nothing of them is touched afterwards.
    NPGUIControl* parent = GetParent();
    if (pushed && parent != nullptr && m_uGroup != kNoGroup)
        for (size_t i = 0; i < parent->GetChildCount(); ++i) {
            NPGUIToggle* other = NPObjectRef::DynamicCast<NPGUIToggle>(parent->GetChild(i));
            if (other != nullptr && other != this && other->m_uGroup == m_uGroup)
                other->SetPushed(false, false);
        }
    if (changed && notify) {
        NPGUIEventArgs args(this);
        HandleEvent(NPGUIEvent::ToggleClick, args);
    }
}

void NPGUIToggle::OnMouseClick(NPGUIEventArgs& args)
{
    NPGUIControl::OnMouseClick(args);
    if (m_uGroup != kNoGroup && m_bPushed)
        return;
    SetPushed(!m_bPushed, true);
}

void NPGUIToggle::RenderBack()
{
    if (!WasCaught() && !m_bPushed)
        NPGUIControl::RenderBack();
    else
        RenderDownFrames();
}

NPFontInfo NPGUIToggle::GetRealFontInfo() const
{
    return RealFontInfoFor(m_bPushed ? GetTextDownDraw() : GetTextBackDraw());
}

NPFontDraw NPGUIToggle::GetRealFontDraw()
{
    return TintedDraw(m_bPushed ? GetTextDownDraw() : GetTextBackDraw());
}

// ---------------------------------------------------------------- files

void NPGUIToggle::LoadXmlProperty(TiXmlElement* node)
{
    NPGUIButton::LoadXmlProperty(node);
    if (node != nullptr)
        NPXmlHelper::ImportValue(node, NPGUIKey::Group, m_uGroup);
}

void NPGUIToggle::SaveXmlProperty(TiXmlElement* node)
{
    NPGUIButton::SaveXmlProperty(node);
    if (node != nullptr)
        NPXmlHelper::ExportValue(node, NPGUIKey::Group, m_uGroup);
}

bool NPGUIToggle::LoadBinProperty(NPStream& stream)
{
    return NPGUIButton::LoadBinProperty(stream) && NPBinHelper::ImportValue(stream, m_uGroup);
}

void NPGUIToggle::SaveBinProperty(NPStream& stream)
{
    NPGUIButton::SaveBinProperty(stream);
    NPBinHelper::ExportValue(stream, m_uGroup);
}

void NPGUIToggle::CloningProperty(NPGUIControl* source)
{
    NPGUIButton::CloningProperty(source);
    if (const NPGUIToggle* s = NPObjectRef::DynamicCast<NPGUIToggle>(source)) {
        m_bPushed = s->m_bPushed;
        m_uGroup = s->m_uGroup;
    }
}

// ---------------------------------------------------------------- templates

NPGUITemplateList& NPGUIToggle::sTemplates()
{
    static NPGUITemplateList list("NPGUIToggle", &NPGUIToggle::NewControl);
    return list;
}

NPGUITemplateList* NPGUIToggle::GetTemplates()
{
    return &sTemplates();
}

NPGUIControl* NPGUIToggle::sGetTemplate(const std::string& name)
{
    return sTemplates().Find(name);
}

void NPGUIToggle::sDelTemplateList()
{
    sTemplates().Clear();
}

void NPGUIToggle::sAllTemplateLoad()
{
    sTemplates().LoadAll(NPConfig::mGUITemplatePath);
}

bool NPGUIToggle::sBinTemplateLoad(NPStream& stream)
{
    return sTemplates().LoadBin(stream);
}
