#include "PageTable.h"

#include "AboutUIDesign.h"
#include "AchieveRankUIDesign.h"
#include "BoardUIDesign.h"
#include "FlowUIDesign.h"
#include "FocusEditUIDesign.h"
#include "FriendInvitationUIDesign.h"
#include "GMUIDesign.h"
#include "InformationUIDesign.h"
#include "LBSInformationUIDesign.h"
#include "LBSPaperUIDesign.h"
#include "LBSUIDesign.h"
#include "LineUIImp.h"
#include "LoginRewardUIDesign.h"
#include "MailFeedbackUIDesign.h"
#include "MailHeartUIDesign.h"
#include "OptionUIDesign.h"
#include "QAUIDesign.h"
#include "ScreenMetrics.h"
#include "ServerSelectUIDesign.h"
#include "ShopUIDesign.h"
#include "SplashUIDesign.h"
#include "TopTenUIDesign.h"
#include "TutorialUIDesign.h"
#include "WaitingUIDesign.h"

namespace Lumora {

namespace {
// The layouts of the pages, by type. Every type with a page has its row, so
// that the paths are written here once; the creator column is filled as
// each page's classes land.
const PageTableRow kRows[] = {
    {PT_LINE, nullptr, nullptr, &LineUIImp::CreateInstance},
    {PT_SPLASH, "Art/Pairlink/Layout/MainMenu.npLayout", nullptr, &SplashUIDesign::CreateInstance},
    {PT_QUICK_GAME, "Art/Pairlink/Layout/QuickGameStage.npLayout", "Art/Pairlink/Layout/QuickGame_2.npLayout", nullptr},
    {PT_ENDLESS_GAME, "Art/Pairlink/Layout/EndlessStage.npLayout", nullptr, nullptr},
    {PT_FRIEND_INVITATION, "Art/Pairlink/Layout/FriendInvitation.npLayout", nullptr,
     &FriendInvitationUIDesign::CreateInstance},
    {PT_OPTION, "Art/Pairlink/Layout/Option.npLayout", nullptr, &OptionUIDesign::CreateInstance},
    {PT_SHOP, "Art/Pairlink/Layout/Shop.npLayout", nullptr, &ShopUIDesign::CreateInstance},
    {PT_ITEM_SELECT, "Art/Pairlink/Layout/ItemSelection.npLayout", nullptr, nullptr},
    {PT_RESULT_SCORE, "Art/Pairlink/Layout/ResultScore.npLayout", nullptr, nullptr},
    {PT_LEVEL_UP, "Art/Pairlink/Layout/LevelUp.npLayout", nullptr, nullptr},
    {PT_RANK_CHANGE, "Art/Pairlink/Layout/RankChange.npLayout", nullptr, nullptr},
    {PT_SHOW_SCORE, "Art/Pairlink/Layout/ShowScore.npLayout", nullptr, nullptr},
    {PT_SERVER_SELECT, "Art/Pairlink/Layout/server.npLayout", nullptr, &ServerSelectUIDesign::CreateInstance},
    {PT_WAITING, "Art/Pairlink/Layout/waiting.npLayout", nullptr, &WaitingUIDesign::CreateInstance},
    {PT_GM, "Art/Pairlink/Layout/GM.npLayout", nullptr, &GMUIDesign::CreateInstance},
    {PT_BOARD, "Art/Pairlink/Layout/Tips.npLayout", nullptr, &BoardUIDesign::CreateInstance},
    {PT_MAIL_FEEDBACK, "Art/Pairlink/Layout/feedback.npLayout", nullptr, &MailFeedbackUIDesign::CreateInstance},
    {PT_TUTORIAL, "Art/Tutorial/Layout/Tutorial.npLayout", nullptr, &TutorialUIDesign::CreateInstance},
    {PT_QA, "Art/Pairlink/Layout/Q&A.npLayout", nullptr, &QAUIDesign::CreateInstance},
    {PT_FLOW, "Art/Pairlink/Layout/flow.npLayout", nullptr, &FlowUIDesign::CreateInstance},
    {PT_MAIL_HEART, "Art/Pairlink/Layout/mail.npLayout", nullptr, &MailHeartUIDesign::CreateInstance},
    {PT_INFORMATION, "Art/Pairlink/Layout/information.npLayout", nullptr, &InformationUIDesign::CreateInstance},
    {PT_LOGIN_REWARD, "Art/Pairlink/Layout/Loginreward.npLayout", nullptr, &LoginRewardUIDesign::CreateInstance},
    {PT_TOP_TEN, "Art/Pairlink/Layout/medal.npLayout", nullptr, &TopTenUIDesign::CreateInstance},
    {PT_LBS, "Art/Pairlink/Layout/LBS.npLayout", nullptr, &LBSUIDesign::CreateInstance},
    {PT_LBS_INFORMATION, "Art/Pairlink/Layout/LBS_information.npLayout", nullptr,
     &LBSInformationUIDesign::CreateInstance},
    {PT_LBS_PAPER, "Art/Pairlink/Layout/Paper.npLayout", nullptr, &LBSPaperUIDesign::CreateInstance},
    {PT_ACHIEVE_RANK, "Art/Pairlink/Layout/Achivement.npLayout", nullptr, &AchieveRankUIDesign::CreateInstance},
    {PT_ABOUT, "Art/Pairlink/Layout/About.npLayout", nullptr, &AboutUIDesign::CreateInstance},
    {PT_FOCUS_EDIT, "Art/Pairlink/Layout/ConcernEdit.npLayout", nullptr, &FocusEditUIDesign::CreateInstance},
};
} // namespace

const PageTableRow* PageTable::Find(int type) const
{
    for (size_t i = 0; i < count; ++i)
        if (rows[i].type == type)
            return &rows[i];
    return nullptr;
}

const PageTable& GamePageTable()
{
    static const PageTable table = {kRows, sizeof(kRows) / sizeof(kRows[0])};
    return table;
}

const char* PageLayoutPath(const PageTable& table, int type)
{
    const PageTableRow* row = table.Find(type);
    if (row == nullptr)
        return nullptr;
    return !g_LANDSCAPE && row->portraitLayout != nullptr ? row->portraitLayout : row->layout;
}

} // namespace Lumora
