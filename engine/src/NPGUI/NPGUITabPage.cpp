#include "NPGUITabPage.h"

#include "NPBinHelper.h"
#include "NPGUIKey.h"
#include "NPGUILanguage.h"
#include "NPGUITab.h"
#include "NPGUIToggle.h"
#include "NPXmlHelper.h"

NP_IMPLEMENT_RTTI(NPGUITabPage, NPGUIPanel)

namespace {
constexpr const char* kToggleName = "ToggleName";
} // namespace

NPGUIControlOwned NPGUITabPage::NewControl()
{
    return NPGUIControlOwned(new NPGUITabPage());
}

NPGUIToggle* NPGUITabPage::GetToggleTemplate() const
{
    return m_strToggleTemplate.empty() ? nullptr
                                       : dynamic_cast<NPGUIToggle*>(NPGUIToggle::sGetTemplate(m_strToggleTemplate));
}

void NPGUITabPage::Retext()
{
    NPGUIPanel::Retext();
    if (!m_strToggleTextKey.empty())
        if (const NPGUILanguage* language = NPGUILanguage::GetInstance())
            m_strToggleText = language->GetText(m_strToggleTextKey);
    if (NPGUIControl* parent = GetParent())
        parent->Redraw();
    Redraw();
}

void NPGUITabPage::OnShow(NPGUIEventArgs& args)
{
    NPGUIPanel::OnShow(args);
    NPGUITab* tab = dynamic_cast<NPGUITab*>(GetParent());
    if (tab == nullptr)
        return;
    // The tab redraws its strip: this page's button now looks pressed.
    tab->Redraw();
    for (size_t i = 0; i < tab->GetChildCount(); ++i) {
        NPGUIControl* other = tab->GetChild(i);
        if (other != this)
            other->Hide(true);
    }
}

void NPGUITabPage::CloningProperty(NPGUIControl* source)
{
    NPGUIPanel::CloningProperty(source);
    const NPGUITabPage* s = dynamic_cast<const NPGUITabPage*>(source);
    if (s == nullptr)
        return;
    m_strToggleText = s->m_strToggleText;
    m_strToggleTextKey = s->m_strToggleTextKey;
    m_strToggleTemplate = s->m_strToggleTemplate;
}

void NPGUITabPage::LoadXmlProperty(TiXmlElement* node)
{
    NPGUIPanel::LoadXmlProperty(node);
    if (node == nullptr)
        return;
    NPXmlHelper::ImportValue(node, NPGUIKey::ToggleText, m_strToggleText);
    NPXmlHelper::ImportValue(node, NPGUIKey::ToggleTextKey, m_strToggleTextKey);
    NPXmlHelper::ImportValue(node, NPGUIKey::ToggleTemplate, m_strToggleTemplate);
    NPXmlHelper::ImportValue(node, kToggleName, m_strToggleName);
}

void NPGUITabPage::SaveXmlProperty(TiXmlElement* node)
{
    NPGUIPanel::SaveXmlProperty(node);
    if (node == nullptr)
        return;
    NPXmlHelper::ExportValue(node, NPGUIKey::ToggleText, m_strToggleText);
    NPXmlHelper::ExportValue(node, NPGUIKey::ToggleTextKey, m_strToggleTextKey);
    NPXmlHelper::ExportValue(node, NPGUIKey::ToggleTemplate, m_strToggleTemplate);
}

bool NPGUITabPage::LoadBinProperty(NPStream& stream)
{
    if (!NPGUIPanel::LoadBinProperty(stream))
        return false;
    std::wstring text;
    std::string key;
    std::string name;
    if (!NPBinHelper::ImportValue(stream, text) || !NPBinHelper::ImportValue(stream, key) ||
        !NPBinHelper::ImportValue(stream, name))
        return false;
    m_strToggleText = std::move(text);
    m_strToggleTextKey = std::move(key);
    m_strToggleTemplate = std::move(name);
    return true;
}

void NPGUITabPage::SaveBinProperty(NPStream& stream)
{
    NPGUIPanel::SaveBinProperty(stream);
    NPBinHelper::ExportValue(stream, m_strToggleText);
    NPBinHelper::ExportValue(stream, m_strToggleTextKey);
    NPBinHelper::ExportValue(stream, m_strToggleTemplate);
}
