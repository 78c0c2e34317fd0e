#pragma once

#include <string>

#include "GameEvents.h"
#include "NPGUIListBoxAdvItem.h"

class NPGUIButton;
class NPGUILabel;
class NPGUILabelCondition;
class NPGUIPanel;
class NPGUIPictureCondition;
class NPGUIRemotePicture;

namespace Lumora {

// One row of the achievement ranking: the achievement of row m_iIndex in
// mode m_eMode and the friend (or the player) who holds its best value.
class AchieveRankVisual : public NPGUIListBoxAdvItem
{
    NP_DECLARE_RTTI
public:
    // A row posts, category 9, EVENT_INFO_PLAYER for a holder's card (data:
    // the id string) or EVENT_INFO_ACHIEVE for an unheld achievement (data:
    // an index row + (mode-1)*6).

    static NPOwned<NPGUIListBoxAdvItem> CreateItem();

    void OnLoadChildren(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;
    void Flush(int row);
    void ShowDetailAchievePicCond(int panel, int index);
    void SetAchieveName(int achievement);
    void ShowPlayerIcon(const std::string& id);

    NPGUIButton* m_pImfo_Button = nullptr;
    int m_iIndex = -1;
    int m_eMode = 1;
    std::string m_ID;
    NPGUIPictureCondition* m_pMode_PictureCondition = nullptr;
    NPGUIPictureCondition* m_pName_PictureCondition = nullptr;
    NPGUILabelCondition* m_pAchiveName1_LabelCondition = nullptr;
    NPGUIPictureCondition* m_pAchive_PictureCondition = nullptr;
    NPGUIPictureCondition* m_pLv_PictureCondition = nullptr;
    NPGUILabel* m_pInfo_Label = nullptr;
    NPGUILabel* m_pScore_Label = nullptr;
    NPGUIRemotePicture* m_pNPGUIRemotePicture = nullptr;
    NPGUILabel* m_pName_Label = nullptr;
    NPGUILabel* m_pNumber_Label = nullptr;
    NPGUIPictureCondition* m_pAchives_PictureCondition[5] = {};
    NPGUIPictureCondition* m_pAchives1_PictureCondition[5] = {};
    NPGUIPanel* m_pAchives_Panel[5] = {};
    NPGUILabel* m_pUnpublished_Label = nullptr;

private:
    int m_iEventIndex = 0; // the data of the last unheld-row event
};

} // namespace Lumora
