#pragma once

#include "NPGUIControlOf.h"
#include "NPGUIListBoxCol.h"

// The choices of a combo box: a column list, drawn unclipped by the combo
// box, that lights only the touched item. A click on an item selects it and
// then takes the focus away from the combo box, which closes the list.
class NPGUIComboBoxDropList : public NPGUIControlOf<NPGUIComboBoxDropList, NPGUIListBoxCol>
{
    NP_DECLARE_RTTI
public:
    explicit NPGUIComboBoxDropList(NPGUIWindow* window = nullptr);

    uint32_t m_uMaxDropItem = 8; // kept in the files; steers nothing

    template <class V>
    static void Properties(V& v)
    {
        v(NPGUIKey::MaxDropItem, &NPGUIComboBoxDropList::m_uMaxDropItem);
    }

    void OnEventMouseClick(NPGUIEventArgs& args) override;

protected:
    bool IsItemLit(const NPGUIListBoxAdvItem& item, const NPGUIControl* capture) const override;
};
