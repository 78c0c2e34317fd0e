/*
 * Fills one row of the achievement ranking and turns a click on it into a page event. After
 * OnLoadChildren has bound the controls, Flush asks AchieveManager who holds the given row and
 * writes name, icon, badge and value. The holder's id stays in m_ID, and an empty id marks the row
 * as unheld: the click handler chooses its event by it, and ShowPlayerIcon ignores calls for
 * another id. Nothing here sets m_eMode or m_iIndex, so the mode must be set before Flush and the
 * index before a click.
 */
#include "AchieveRankVisual.h"

#include <cstdio>

#include "AchieveManager.h"
#include "DesignMembers.h"
#include "Event.h"
#include "EventDefs.h"
#include "GUIManager.h"
#include "GameData.h"
#include "GameHelper.h"
#include "InformationUIImp.h"
#include "NPConfig.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUILabelCondition.h"
#include "NPGUIPanel.h"
#include "NPGUIPictureCondition.h"
#include "NPGUIRemotePicture.h"
#include "NPStringUtil.h"
#include "PageSteps.h"
#include "PlayerData.h"
#include "StringHelper.h"
#include "TextFit.h"
#include "UIFunction.h"

NP_IMPLEMENT_RTTI(Lumora::AchieveRankVisual, NPGUIListBoxAdvItem)

namespace Lumora {

namespace {
// Row to achievement number, which picks the name and the info text: row 1 is achievement 1 in
// mode 1 and 2 in mode 2.
const int kRankArrQuick[6] = {0, 1, 3, 4, 6, 7};
const int kRankArrEndless[6] = {0, 2, 3, 5, 6, 7};
// Picture index on panel 0 for rows 0-2; it equals the achievement number of the same row above.
const int kRankDetQuick[3] = {0, 1, 3};
const int kRankDetEndless[3] = {0, 2, 3};
// For rows 3-5, indexed by row - 3. The badge panel is this value plus one, since panel 0 belongs
// to rows 0-2.
const int kRankAddQuick[3] = {0, 2, 3};
const int kRankAddEndless[3] = {1, 2, 3};
constexpr int kRankTextUnheld = 293;
constexpr int kRankTextInfoBase = 285;
constexpr int kRankLevelPictures = 5;
constexpr int kRankNameDots = 3;
} // namespace

NPOwned<NPGUIListBoxAdvItem> AchieveRankVisual::CreateItem()
{
    return NPOwned<NPGUIListBoxAdvItem>(new AchieveRankVisual());
}

void AchieveRankVisual::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIListBoxAdvItem::OnLoadChildren(args);
    DesignBinder v(this);
    v.Bind(m_pImfo_Button, "Imfo_Button");
    v.Bind(m_pMode_PictureCondition, "Mode_PictureCondition");
    v.Bind(m_pName_PictureCondition, "Name_PictureCondition");
    v.Bind(m_pAchiveName1_LabelCondition, "AchiveName1_LabelCondition");
    v.Bind(m_pAchive_PictureCondition, "Achive_PictureCondition");
    v.Bind(m_pLv_PictureCondition, "Lv_PictureCondition");
    v.Bind(m_pInfo_Label, "Info_Label");
    v.Bind(m_pScore_Label, "Score_Label");
    v.Bind(m_pNPGUIRemotePicture, "NPGUIRemotePicture");
    v.Bind(m_pName_Label, "Name_Label");
    v.Bind(m_pNumber_Label, "Number_Label");
    v.Array(m_pAchives_PictureCondition, "Achive%d_PictureCondition");
    v.Array(m_pAchives1_PictureCondition, "Achive%d1_PictureCondition");
    v.Array(m_pAchives_Panel, "Achive%d_Panel");
    v.Bind(m_pUnpublished_Label, "Unpublished_Label");
}

void AchieveRankVisual::Flush(int r)
{
    // The range check comes first because r indexes the six-entry arrays and r - 3 the three-entry
    // ones.
    if ((m_eMode != 1 && m_eMode != 2) || r < 0 || r >= 6)
        return;
    const bool endless = m_eMode == 2;
    const int* arr = endless ? kRankArrEndless : kRankArrQuick;
    const int* det = endless ? kRankDetEndless : kRankDetQuick;
    const int* add = endless ? kRankAddEndless : kRankAddQuick;
    AchieveManager* achieves = AchieveManager::self;
    const AchieveTopData* holder = achieves != nullptr ? achieves->GetAchieveTopData(m_eMode, r) : nullptr;
    // A record of nothing (the player's own first record holds every row,
    // with 0 where he reached nothing) is no record: the row stays unheld
    // rather than list "0" or "0%".
    const bool held = holder != nullptr && holder->value > 0;
    m_ID = held ? holder->playerId : std::string();
    // The list reuses its rows: a row keeps no picture of an earlier holder,
    // only its holder's when the avatar manager has it (ShowPlayerIcon).
    if (m_pNPGUIRemotePicture != nullptr)
        m_pNPGUIRemotePicture->DeleteTexture();
    // Tests the id rather than held, so a record with a value but no player id also counts as
    // unheld.
    if (m_ID.empty()) {
        PageSteps::ShowAtOnce(m_pNPGUIRemotePicture, false);
        PageSteps::ShowAtOnce(m_pScore_Label, false);
        PageSteps::ShowAtOnce(m_pNumber_Label, false);
        // An unheld row 3-5 gets picture 4, the same one that level 0 gives in the held branch (4
        // - 0).
        if (r >= 3)
            ShowDetailAchievePicCond(add[r - 3] + 1, 4);
        else
            ShowDetailAchievePicCond(0, det[r]);
        PageSteps::SetText(m_pName_Label, GetTranslation(kRankTextUnheld, 0));
    } else {
        const PlayerData* player = PlayerData::self;
        // The player's own name and level come from local data instead of the ranking record.
        const bool own = player != nullptr && m_ID == player->GetPlayerID();
        const std::string name = own ? player->GetPlayerName() : holder->name;
        if (m_pName_Label != nullptr) {
            // The name is shortened to the label's drawn width, and the text is set only if it
            // differs from what the label already holds.
            const NPRect rect = m_pName_Label->GetRenderTextRTAbs();
            const std::wstring shortened = AddDotStringSet(*m_pName_Label, name, rect.right - rect.left, kRankNameDots);
            if (shortened != m_pName_Label->m_strText)
                m_pName_Label->SetTextA(NPStringUtil::UnicodeToUTF8(shortened));
        }
        ShowPlayerIcon(m_ID);
        if (r < 3) {
            ShowDetailAchievePicCond(0, det[r]);
        } else {
            // Levels 0-2 serve mode 1 and 3-5 serve mode 2: row 4 reads entry 1 or entry 4, and
            // both modes show it on panel 3 (add[1] + 1). The pictures run from the highest level
            // down, so level 3 gives picture 1.
            const int i = endless ? r : r - 3;
            const int level = own && achieves != nullptr ? achieves->GetMyselfAchieveAdditionByInex(i)
                                                         : holder->achievements[i];
            ShowDetailAchievePicCond(add[r - 3] + 1, 4 - level);
        }
        PageSteps::ShowAtOnce(m_pNumber_Label, true);
        // The value can be withheld only in row 0 and only for another player. The mode's bit in
        // the holder's settings (2 or 4) must then equal the same bit of TOGGLE_SETTING.
        const uint32_t bit = endless ? 4u : 2u;
        const bool privateScore = r == 0 && !own && ((holder->common.dwToggleSetting & bit) == (TOGGLE_SETTING & bit));
        if (privateScore) {
            PageSteps::ShowAtOnce(m_pUnpublished_Label, true);
            PageSteps::ShowAtOnce(m_pScore_Label, false);
        } else {
            PageSteps::ShowAtOnce(m_pUnpublished_Label, false);
            PageSteps::ShowAtOnce(m_pScore_Label, true);
            PageSteps::SetText(m_pScore_Label,
                               r == 5 ? NumberFormat(holder->value) + "%" : NumberFormat(holder->value));
        }
    }
    if (m_pMode_PictureCondition != nullptr)
        m_pMode_PictureCondition->SetIndex(endless ? 1 : 0);
    SetAchieveName(arr[r]);
    // Achievements 0-7 use texts 285-292, so row 3 in mode 2 (achievement 5) gets text 290.
    PageSteps::SetText(m_pInfo_Label, GetTranslation(static_cast<unsigned long>(kRankTextInfoBase + arr[r])));
}

void AchieveRankVisual::ShowDetailAchievePicCond(int panel, int index)
{
    // At most one panel is visible; a panel number outside 0-4 hides all five and returns before
    // the arrays are indexed.
    for (int n = 0; n < 5; ++n)
        PageSteps::ShowAtOnce(m_pAchives_Panel[n], n == panel);
    if (panel < 0 || panel >= 5)
        return;
    // A level byte outside 0-4 from the server shows no badge.
    InformationUIImp::SetPictureIndex(m_pAchives_PictureCondition[panel], index, kRankLevelPictures);
    InformationUIImp::SetPictureIndex(m_pAchives1_PictureCondition[panel], index, kRankLevelPictures);
}

// Language 0 shows a picture and language 1 a label, both indexed by achievement number, not by
// row. Other languages leave both controls unchanged.
void AchieveRankVisual::SetAchieveName(int achievement)
{
    if (NPConfig::mGlobalLang == 0) {
        PageSteps::ShowAtOnce(m_pName_PictureCondition, true);
        if (m_pName_PictureCondition != nullptr)
            m_pName_PictureCondition->SetIndex(static_cast<unsigned long>(achievement));
        PageSteps::ShowAtOnce(m_pAchiveName1_LabelCondition, false);
    } else if (NPConfig::mGlobalLang == 1) {
        PageSteps::ShowAtOnce(m_pName_PictureCondition, false);
        PageSteps::ShowAtOnce(m_pAchiveName1_LabelCondition, true);
        if (m_pAchiveName1_LabelCondition != nullptr)
            m_pAchiveName1_LabelCondition->SetIndex(static_cast<unsigned long>(achievement));
    }
}

// Flush stores m_ID before it calls this, so its own call passes the check, while a call with
// another id cannot put a wrong icon on a reused row.
void AchieveRankVisual::ShowPlayerIcon(const std::string& id)
{
    if (id != m_ID || m_pNPGUIRemotePicture == nullptr)
        return;
    if (UIFunction::SetIcon(m_pNPGUIRemotePicture, id.c_str()))
        m_pNPGUIRemotePicture->Show(true);
}

void AchieveRankVisual::OnEventButtonClick(NPGUIEventArgs& args)
{
    NPGUIListBoxAdvItem::OnEventButtonClick(args);
    if (args.sender == nullptr || args.sender != m_pImfo_Button || Vezaz::GUIManager::self == nullptr)
        return;
    if (!m_ID.empty()) {
        if (GameData::self != nullptr)
            GameData::self->SetGameMode(m_eMode);
        Vezaz::Event event(Vezaz::EVENT_CATEGORY_PAGE, EVENT_INFO_PLAYER, &m_ID);
        Vezaz::GUIManager::self->OnEvent(&event);
    } else {
        // The numbering runs on across the modes: row 4 gives 4 + 6 - 6 = 4 in mode 1 and 4 + 12 -
        // 6 = 10 in mode 2. The event carries an address, so the number is kept in a member, not
        // in a local.
        m_iEventIndex = m_iIndex + m_eMode * 6 - 6;
        Vezaz::Event event(Vezaz::EVENT_CATEGORY_PAGE, EVENT_INFO_ACHIEVE, &m_iEventIndex);
        Vezaz::GUIManager::self->OnEvent(&event);
    }
}

} // namespace Lumora
