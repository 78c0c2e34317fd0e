#pragma once

#include "GameEvents.h"
#include "NPGUIListBoxAdvItem.h"

class NPGUIButton;
class NPGUILabel;
class NPGUIListBoxBase;
class NPGUIPanel;
class NPGUIPicture;
class NPGUIPictureCondition;

namespace Lumora {

class AchieveItemVisual;

// One achievement row the card shows: its row type (0, 1, 2).
struct AchieveRowData
{
    int id = 0;
};

// One row of the information page's achievement list: which row type
// (0, 1, 2: slots 2r and 2r + 1) it shows and where.
struct AchiveItem
{
    const int* m_pRowType = nullptr; // in the wrapper's row list
    NPGUIListBoxBase* m_pListBox = nullptr;
    int m_Row = -1;

    // Fills the list item of m_Row with the two slots of the row type.
    void FlushAchieveItems(int rowType);
    static void SetAchieveItemUI(AchieveItemVisual* item, int slot);
};

// Names what an achievement cell counts over its number: the caption of
// slot 0 to 5 in the mode (1 quick, 2 endless), as a language key so that
// it follows the player's language. A friend's card and a nearby player's
// card caption their cells alike.
void SetAchieveCellCaption(NPGUILabel* caption, int slot, int mode);

// The list item of one achievement row: two cells, each a button over the
// six slot looks (panels "AchieveItem1_Panel" to "AchieveItem6_Panel").
class AchieveItemVisual : public NPGUIListBoxAdvItem
{
    NP_DECLARE_RTTI
public:
    // A cell raises EVENT_ACHIEVE_CELL (category 9), data a pointer to the
    // slot number.

    static NPOwned<NPGUIListBoxAdvItem> CreateItem();

    void OnLoadChildren(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;

    NPGUIPanel* m_pAchive1_Panel = nullptr;
    NPGUIPanel* m_pAchive2_Panel = nullptr;
    NPGUIButton* m_pAchive1_Button = nullptr;
    NPGUIButton* m_pAchive2_Button = nullptr;
    NPGUILabel* m_pNumber1_Label = nullptr;
    NPGUILabel* m_pNumber2_Label = nullptr;
    NPGUILabel* m_pCaption1_Label = nullptr;
    NPGUILabel* m_pCaption2_Label = nullptr;
    NPGUIPicture* m_pAchive1_Picture = nullptr;
    NPGUIPicture* m_pAchive11_Picture = nullptr;
    NPGUIPicture* m_pAchive2_1_Picture = nullptr;
    NPGUIPicture* m_pAchive2_11_Picture = nullptr;
    NPGUIPicture* m_pAchive2_2_Picture = nullptr;
    NPGUIPicture* m_pAchive2_21_Picture = nullptr;
    NPGUIPicture* m_pAchive3_Picture = nullptr;
    NPGUIPicture* m_pAchive31_Picture = nullptr;
    NPGUIPictureCondition* m_pAchive4_1_PictureCondition = nullptr;
    NPGUIPictureCondition* m_pAchive4_11_PictureCondition = nullptr;
    NPGUIPictureCondition* m_pAchive4_2_PictureCondition = nullptr;
    NPGUIPictureCondition* m_pAchive4_21_PictureCondition = nullptr;
    NPGUIPictureCondition* m_pAchive5_PictureCondition = nullptr;
    NPGUIPictureCondition* m_pAchive51_PictureCondition = nullptr;
    NPGUIPictureCondition* m_pAchive6_PictureCondition = nullptr;
    NPGUIPictureCondition* m_pAchive61_PictureCondition = nullptr;
    NPGUIPanel* m_pAchieveItems_Panel[6] = {};

    AchiveItem* m_pAchiveItem = nullptr; // the page's, not owned
    int m_iEventSlot = 0;                 // the data of the last cell event
};

} // namespace Lumora
