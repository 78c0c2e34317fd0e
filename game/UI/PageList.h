#pragma once

// Every page of the game, one row a page, in ascending type order:
//
//     PAGE(type, number, class, floor, layout, portrait layout)
//
// type and number: the page type's enumerator and value (PanelType.h);
// class: the class whose CreateInstance makes the page; floor: UI for a
// class of the page framework's own library, which the page table names,
// PAGES for a behaviour class above it, which the game's pages register
// (GamePages.cpp); layout: relative to the resource root, null for a page
// built in code; portrait layout: used instead when the game is not
// landscape, null when the same. Types 0, 2 and any other value have no
// page. Adding a page is one row here and its class's header in the file
// of its floor (PageTable.cpp or GamePages.cpp).
#define LUMORA_PAGE_LIST(PAGE)                                                                                      \
    PAGE(PT_LINE, 1, LineUIImp, UI, nullptr, nullptr)                                                               \
    PAGE(PT_SPLASH, 3, SplashUIImp, PAGES, "Art/Pairlink/Layout/MainMenu.npLayout", nullptr)                         \
    PAGE(PT_QUICK_GAME, 4, PairlinkUIImp, PAGES, "Art/Pairlink/Layout/QuickGameStage.npLayout",                      \
         "Art/Pairlink/Layout/QuickGame_2.npLayout")                                                                \
    PAGE(PT_ENDLESS_GAME, 5, PairlinkUIEImp, PAGES, "Art/Pairlink/Layout/EndlessStage.npLayout", nullptr)            \
    PAGE(PT_FRIEND_INVITATION, 6, FriendInvitationUIImp, PAGES, "Art/Pairlink/Layout/FriendInvitation.npLayout",     \
         nullptr)                                                                                                   \
    PAGE(PT_OPTION, 7, OptionUIImp, PAGES, "Art/Pairlink/Layout/Option.npLayout", nullptr)                           \
    PAGE(PT_SHOP, 8, ShopUIImp, PAGES, "Art/Pairlink/Layout/Shop.npLayout", nullptr)                                 \
    PAGE(PT_ITEM_SELECT, 9, ItemSelectUIImp, PAGES, "Art/Pairlink/Layout/ItemSelection.npLayout", nullptr)           \
    PAGE(PT_RESULT_SCORE, 10, PairlinkUIResultScoreImp, PAGES, "Art/Pairlink/Layout/ResultScore.npLayout", nullptr)  \
    PAGE(PT_LEVEL_UP, 11, PairlinkUILevelUpImp, PAGES, "Art/Pairlink/Layout/LevelUp.npLayout", nullptr)              \
    PAGE(PT_RANK_CHANGE, 12, RankChangeUIImp, PAGES, "Art/Pairlink/Layout/RankChange.npLayout", nullptr)             \
    PAGE(PT_SHOW_SCORE, 13, PairlinkUIShowScoreImp, PAGES, "Art/Pairlink/Layout/ShowScore.npLayout", nullptr)        \
    PAGE(PT_SERVER_SELECT, 14, ServerSelectUIImp, PAGES, "Art/Pairlink/Layout/server.npLayout", nullptr)             \
    PAGE(PT_WAITING, 15, WaitingUIDesign, UI, "Art/Pairlink/Layout/waiting.npLayout", nullptr)                       \
    PAGE(PT_GM, 16, GMUIImp, PAGES, "Art/Pairlink/Layout/GM.npLayout", nullptr)                                      \
    PAGE(PT_BOARD, 17, BoardUIImp, PAGES, "Art/Pairlink/Layout/Tips.npLayout", nullptr)                              \
    PAGE(PT_MAIL_FEEDBACK, 18, MailFeedbackUIImp, PAGES, "Art/Pairlink/Layout/feedback.npLayout", nullptr)           \
    PAGE(PT_TUTORIAL, 19, TutorialUIImp, PAGES, "Art/Tutorial/Layout/Tutorial.npLayout", nullptr)                    \
    PAGE(PT_QA, 20, QAUIImp, PAGES, "Art/Pairlink/Layout/Q&A.npLayout", nullptr)                                     \
    PAGE(PT_FLOW, 21, FlowUIImp, PAGES, "Art/Pairlink/Layout/flow.npLayout", nullptr)                                \
    PAGE(PT_MAIL_HEART, 22, MailHeartUIImp, PAGES, "Art/Pairlink/Layout/mail.npLayout", nullptr)                     \
    PAGE(PT_INFORMATION, 23, InformationUIImp, PAGES, "Art/Pairlink/Layout/information.npLayout", nullptr)           \
    PAGE(PT_LOGIN_REWARD, 24, LoginRewardUIImp, PAGES, "Art/Pairlink/Layout/Loginreward.npLayout", nullptr)          \
    PAGE(PT_TOP_TEN, 25, TopTenUIImp, PAGES, "Art/Pairlink/Layout/medal.npLayout", nullptr)                          \
    PAGE(PT_LBS, 26, LBSUIImp, PAGES, "Art/Pairlink/Layout/LBS.npLayout", nullptr)                                   \
    PAGE(PT_LBS_INFORMATION, 27, LBSInformationUIImp, PAGES, "Art/Pairlink/Layout/LBS_information.npLayout",         \
         nullptr)                                                                                                   \
    PAGE(PT_LBS_PAPER, 28, LBSPaperUIImp, PAGES, "Art/Pairlink/Layout/Paper.npLayout", nullptr)                      \
    PAGE(PT_ACHIEVE_RANK, 29, AchieveRankUIImp, PAGES, "Art/Pairlink/Layout/Achivement.npLayout", nullptr)           \
    PAGE(PT_ABOUT, 30, AboutUIImp, PAGES, "Art/Pairlink/Layout/About.npLayout", nullptr)                             \
    PAGE(PT_FOCUS_EDIT, 31, FocusEditUIImp, PAGES, "Art/Pairlink/Layout/ConcernEdit.npLayout", nullptr)
