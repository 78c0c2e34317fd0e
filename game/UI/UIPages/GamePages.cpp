#include "GamePages.h"

#include "AboutUIImp.h"
#include "AchieveRankUIImp.h"
#include "BoardUIImp.h"
#include "FlowUIImp.h"
#include "FocusEditUIImp.h"
#include "FriendInvitationUIImp.h"
#include "GMUIImp.h"
#include "InformationUIImp.h"
#include "ItemSelectUIImp.h"
#include "LBSInformationUIImp.h"
#include "LBSPaperUIImp.h"
#include "LBSUIImp.h"
#include "LoginRewardUIImp.h"
#include "MailHeartUIImp.h"
#include "MailFeedbackUIImp.h"
#include "OptionUIImp.h"
#include "PairlinkUILevelUpImp.h"
#include "PairlinkUIResultScoreImp.h"
#include "PairlinkUIEImp.h"
#include "PairlinkUIImp.h"
#include "PairlinkUIShowScoreImp.h"
#include "PanelCenter.h"
#include "QAUIImp.h"
#include "RankChangeUIImp.h"
#include "ServerSelectUIImp.h"
#include "ShopUIImp.h"
#include "SplashUIImp.h"
#include "TopTenUIImp.h"
#include "TutorialUIImp.h"

namespace Lumora {

void InstallGamePages(PanelCenter& registry)
{
    registry.SetCreator(PT_QUICK_GAME, &PairlinkUIImp::CreateInstance);
    registry.SetCreator(PT_ENDLESS_GAME, &PairlinkUIEImp::CreateInstance);
    registry.SetCreator(PT_SPLASH, &SplashUIImp::CreateInstance);
    registry.SetCreator(PT_LOGIN_REWARD, &LoginRewardUIImp::CreateInstance);
    registry.SetCreator(PT_RESULT_SCORE, &PairlinkUIResultScoreImp::CreateInstance);
    registry.SetCreator(PT_LEVEL_UP, &PairlinkUILevelUpImp::CreateInstance);
    registry.SetCreator(PT_ITEM_SELECT, &ItemSelectUIImp::CreateInstance);
    registry.SetCreator(PT_RANK_CHANGE, &RankChangeUIImp::CreateInstance);
    registry.SetCreator(PT_SHOW_SCORE, &PairlinkUIShowScoreImp::CreateInstance);
    registry.SetCreator(PT_GM, &GMUIImp::CreateInstance);
    registry.SetCreator(PT_FLOW, &FlowUIImp::CreateInstance);
    registry.SetCreator(PT_ABOUT, &AboutUIImp::CreateInstance);
    registry.SetCreator(PT_BOARD, &BoardUIImp::CreateInstance);
    registry.SetCreator(PT_FRIEND_INVITATION, &FriendInvitationUIImp::CreateInstance);
    registry.SetCreator(PT_TUTORIAL, &TutorialUIImp::CreateInstance);
    registry.SetCreator(PT_LBS_INFORMATION, &LBSInformationUIImp::CreateInstance);
    registry.SetCreator(PT_SHOP, &ShopUIImp::CreateInstance);
    registry.SetCreator(PT_INFORMATION, &InformationUIImp::CreateInstance);
    registry.SetCreator(PT_ACHIEVE_RANK, &AchieveRankUIImp::CreateInstance);
    registry.SetCreator(PT_LBS, &LBSUIImp::CreateInstance);
    registry.SetCreator(PT_LBS_PAPER, &LBSPaperUIImp::CreateInstance);
    registry.SetCreator(PT_MAIL_HEART, &MailHeartUIImp::CreateInstance);
    registry.SetCreator(PT_OPTION, &OptionUIImp::CreateInstance);
    registry.SetCreator(PT_QA, &QAUIImp::CreateInstance);
    registry.SetCreator(PT_MAIL_FEEDBACK, &MailFeedbackUIImp::CreateInstance);
    registry.SetCreator(PT_SERVER_SELECT, &ServerSelectUIImp::CreateInstance);
    registry.SetCreator(PT_TOP_TEN, &TopTenUIImp::CreateInstance);
    registry.SetCreator(PT_FOCUS_EDIT, &FocusEditUIImp::CreateInstance);
}

} // namespace Lumora
