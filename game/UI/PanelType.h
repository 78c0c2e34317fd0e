#pragma once

namespace Lumora {

// The page types of the registry. Types 1 and 3 to 31 have a page; 0, 2 and
// any other value have none.
enum LumoraPanelType : int
{
    PT_NONE = 0,
    PT_LINE = 1,
    PT_SPLASH = 3,
    PT_QUICK_GAME = 4,
    PT_ENDLESS_GAME = 5,
    PT_FRIEND_INVITATION = 6,
    PT_OPTION = 7,
    PT_SHOP = 8,
    PT_ITEM_SELECT = 9,
    PT_RESULT_SCORE = 10,
    PT_LEVEL_UP = 11,
    PT_RANK_CHANGE = 12,
    PT_SHOW_SCORE = 13,
    PT_SERVER_SELECT = 14,
    PT_WAITING = 15,
    PT_GM = 16,
    PT_BOARD = 17,
    PT_MAIL_FEEDBACK = 18,
    PT_TUTORIAL = 19,
    PT_QA = 20,
    PT_FLOW = 21,
    PT_MAIL_HEART = 22,
    PT_INFORMATION = 23,
    PT_LOGIN_REWARD = 24,
    PT_TOP_TEN = 25,
    PT_LBS = 26,
    PT_LBS_INFORMATION = 27,
    PT_LBS_PAPER = 28,
    PT_ACHIEVE_RANK = 29,
    PT_ABOUT = 30,
    PT_FOCUS_EDIT = 31,
};

} // namespace Lumora
