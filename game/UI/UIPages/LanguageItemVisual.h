#pragma once

#include <cstdint>

#include "NPGUIListBoxAdvItem.h"

class NPGUIButton;
class NPGUILabel;
class NPGUIToggle;

namespace Lumora {

// The one row of the options page's language chooser: a toggle per
// language (language 0 with the controls numbered 1, language 1 with 2),
// its name and a button that picks it.
class LanguageItemVisual : public NPGUIListBoxAdvItem
{
    NP_DECLARE_RTTI
public:
    static constexpr int LANGUAGE_COUNT = 2;
    // Text ids of the languages' names: language n is NAME_TEXT + n.
    static constexpr int NAME_TEXT = 490;

    static NPOwned<NPGUIListBoxAdvItem> CreateItem();

    void OnLoadChildren(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;
    void Retext() override;

    // Names both languages and pushes the current language's toggle.
    void Flush();
    // Pushes language's toggle and releases the other; nothing when it is
    // already pushed.
    void Pick(int language);
    // Picks the language whose button is the sender; false for any other
    // control. Clicks inside the row reach its page's window, which hands
    // them on here.
    bool HandleClick(const NPGUIControl* sender);
    // The language whose toggle is pushed; -1 when none is.
    int PushedLanguage() const;

    int32_t m_iRowIndex = -1;
    NPGUIToggle* m_pClick_Toggle[LANGUAGE_COUNT] = {};
    NPGUILabel* m_pLanguage_Label[LANGUAGE_COUNT] = {};
    NPGUIButton* m_pChange_Button[LANGUAGE_COUNT] = {};
};

} // namespace Lumora
