/*
 * Runs the list row that offers two languages. Loading finds each language's toggle, label and
 * button by numbered names, Flush writes the names and pushes the current language's toggle, and a
 * button click goes through HandleClick to Pick. The pushed toggle holds the choice, which
 * PushedLanguage reads back; nothing here writes NPConfig::mGlobalLang.
 */
#include "LanguageItemVisual.h"

#include "DesignMembers.h"
#include "GameHelper.h"
#include "NPConfig.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIToggle.h"
#include "PageSteps.h"

NP_IMPLEMENT_RTTI(Lumora::LanguageItemVisual, NPGUIListBoxAdvItem)

namespace Lumora {

NPOwned<NPGUIListBoxAdvItem> LanguageItemVisual::CreateItem()
{
    return NPOwned<NPGUIListBoxAdvItem>(new LanguageItemVisual());
}

void LanguageItemVisual::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIListBoxAdvItem::OnLoadChildren(args);
    for (int i = 0; i < LANGUAGE_COUNT; ++i) {
        const std::string n = std::to_string(i + 1);
        m_pClick_Toggle[i] = DesignBinder::Find<NPGUIToggle>(this, ("Click" + n + "_Toggle").c_str());
        m_pLanguage_Label[i] = DesignBinder::Find<NPGUILabel>(this, ("Language" + n + "_Label").c_str());
        m_pChange_Button[i] = DesignBinder::Find<NPGUIButton>(this, ("Change" + n + "_Button").c_str());
    }
}

void LanguageItemVisual::Retext()
{
    NPGUIListBoxAdvItem::Retext();
    for (int i = 0; i < LANGUAGE_COUNT; ++i)
        PageSteps::SetText(m_pLanguage_Label[i], GetTranslation(NAME_TEXT + i));
}

void LanguageItemVisual::Flush()
{
    for (int i = 0; i < LANGUAGE_COUNT; ++i)
        PageSteps::SetText(m_pLanguage_Label[i], GetTranslation(NAME_TEXT + i));
    const int current = int(NPConfig::mGlobalLang);
    // A global language other than 0 or 1 has no toggle here, so the toggles stay as they were.
    if (current >= 0 && current < LANGUAGE_COUNT && m_pClick_Toggle[current] != nullptr)
        m_pClick_Toggle[current]->SetPushed(true, true);
}

void LanguageItemVisual::Pick(int language)
{
    // The range test comes first because it guards the array index in the tests after it.
    if (language < 0 || language >= LANGUAGE_COUNT || m_pClick_Toggle[language] == nullptr ||
        m_pClick_Toggle[language]->WasPushed())
        return;
    m_pClick_Toggle[language]->SetPushed(true, true);
    // 1 - language turns 0 into 1 and 1 into 0, which works only while LANGUAGE_COUNT is 2.
    if (NPGUIToggle* other = m_pClick_Toggle[1 - language])
        other->SetPushed(false, true);
}

int LanguageItemVisual::PushedLanguage() const
{
    for (int i = 0; i < LANGUAGE_COUNT; ++i)
        if (m_pClick_Toggle[i] != nullptr && m_pClick_Toggle[i]->WasPushed())
            return i;
    return -1;
}

void LanguageItemVisual::OnEventButtonClick(NPGUIEventArgs& args)
{
    NPGUIListBoxAdvItem::OnEventButtonClick(args);
    HandleClick(args.sender);
}

bool LanguageItemVisual::HandleClick(const NPGUIControl* sender)
{
    // A button that was not found is null as well, so without the sender test a null sender would
    // match it.
    for (int i = 0; i < LANGUAGE_COUNT; ++i)
        if (sender != nullptr && sender == m_pChange_Button[i]) {
            Pick(i);
            return true;
        }
    return false;
}

} // namespace Lumora
