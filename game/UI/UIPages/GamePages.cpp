/*
 * Registers page factories by expanding the page list as an X-macro. The floor column of a row
 * picks one of two helper macros by token pasting: a PAGES row registers its class's
 * CreateInstance under the row's type, a UI row expands to nothing.
 */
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
#include "PageList.h"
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
#define LUMORA_PAGE_CREATOR_UI(type, pageClass)
// The class must be known here, so a new PAGES row also needs its header among the includes above.
#define LUMORA_PAGE_CREATOR_PAGES(type, pageClass) registry.SetCreator(type, &pageClass::CreateInstance);
// A floor name without a helper macro of its own does not compile.
#define LUMORA_PAGE_CREATOR(type, number, pageClass, floor, layout, portrait)                                        \
    LUMORA_PAGE_CREATOR_##floor(type, pageClass)
    LUMORA_PAGE_LIST(LUMORA_PAGE_CREATOR)
#undef LUMORA_PAGE_CREATOR
#undef LUMORA_PAGE_CREATOR_PAGES
#undef LUMORA_PAGE_CREATOR_UI
}

} // namespace Lumora
