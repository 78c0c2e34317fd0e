/*
 * Turns three lists of id and name rows into integer constants, so that a row is the only place
 * where an event's number is written. Each table is a macro that takes another macro, X, and
 * applies it to every row; the namespace at the end passes in one that defines a constant. The
 * tables stay defined afterwards, so an including file can expand them again with an X of its own.
 * Numbers repeat between tables: EVENT_RESUME and EVENT_OPEN_INFORMATION are both 6, and
 * EVENT_BONUS_ENDED and EVENT_ENTERED_GAME are both 46. A number therefore identifies an event
 * only together with its category.
 */
#pragma once

// The game's events, one table per category: id, name. Each row gives the
// constant Lumora::EVENT_<name>, which the sender and every receiver use, so
// that a number has one name at both ends. A name says what happened, or for
// a request what is asked.

// Category 6 (Vezaz::EVENT_CATEGORY_GAME): the game flow's commands, the
// rules' own steps and what the tiles, the in-game pages and the sprite
// visuals tell the rules. EVENT_START_GAME to EVENT_CLOSE_GATE are the flow
// commands GameAIComponent handles, in this order.
#define LUMORA_GAME_EVENT_TABLE(X)                                                                                     \
    X(3, START_GAME)                                                                                                   \
    X(4, RESTART)                                                                                                      \
    X(5, PAUSE)                                                                                                        \
    X(6, RESUME)                                                                                                       \
    X(7, QUIT_TO_RESULT)                                                                                               \
    X(8, EXIT_TO_SPLASH)                                                                                               \
    X(9, QUIT_TO_ITEM_SELECT)                                                                                          \
    X(10, EXIT_TO_SPLASH_2)                                                                                            \
    X(11, RESULT_CONFIRMED)                                                                                            \
    X(12, OPEN_GATE)                                                                                                   \
    X(13, CLOSE_GATE)                                                                                                  \
    X(14, SELECT)                                                                                                      \
    X(15, VISUAL_RESUMED)                                                                                              \
    X(16, VISUAL_PAUSED)                                                                                               \
    X(17, COMBO_FULL)                                                                                                  \
    X(18, SELECT_ENDED)                                                                                                \
    X(19, REMOVE_ENDED)                                                                                                \
    X(20, REMOVE_ENDED_SHAKE)                                                                                          \
    X(21, SHAKE_ENDED)                                                                                                 \
    X(23, APPEARED)                                                                                                    \
    X(24, REAPPEARED)                                                                                                  \
    X(27, TIME_ATTACH_REMOVED)                                                                                         \
    X(28, SUPER_ATTACH_REMOVED)                                                                                        \
    X(29, BOMB_ATTACH_REMOVED)                                                                                         \
    X(30, BOMB_BONUS_START)                                                                                            \
    X(31, SHOW_RESULT_LATER)                                                                                           \
    X(32, WIN)                                                                                                         \
    X(33, LOSE)                                                                                                        \
    X(35, REFRESH_SHAKE)                                                                                               \
    X(36, SHOW_RESULT)                                                                                                 \
    X(37, RESULT_LEFT)                                                                                                 \
    X(38, RANK_CHANGE_LEFT)                                                                                            \
    X(39, SHOW_SCORE_LEFT)                                                                                             \
    X(40, TO_SHOW_SCORE)                                                                                               \
    X(46, BONUS_ENDED)                                                                                                 \
    X(47, TIME_OVER_SHOWN)                                                                                             \
    X(48, SCORE_PLUS_SHOWN)                                                                                            \
    X(49, SCORE_PLUS_ENDED)                                                                                            \
    X(50, BONUS_EXPLODED)                                                                                              \
    X(51, SCORE_CHANGED)                                                                                               \
    X(52, BOMBING_ENDED)                                                                                               \
    X(53, BOMBING_ENDED_SHAKE)

// Category 9 (Vezaz::EVENT_CATEGORY_PAGE): the menu pages' data and their
// rows.
#define LUMORA_PAGE_EVENT_TABLE(X)                                                                                     \
    X(4, ROW_CHANGED)                                                                                                  \
    X(5, SELF_HEART_CHANGED)                                                                                           \
    X(6, OPEN_INFORMATION)                                                                                             \
    X(7, PAGE_ARRIVED)                                                                                                 \
    X(8, PAGE_FAILED)                                                                                                  \
    X(9, PREV_PAGE)                                                                                                    \
    X(10, NEXT_PAGE)                                                                                                   \
    X(11, ACHIEVE_CELL)                                                                                                \
    X(12, INFO_PLAYER)                                                                                                 \
    X(13, INFO_ACHIEVE)                                                                                                \
    X(14, REOPEN_ITEM_SELECT)                                                                                          \
    X(15, CURRENCY_CHANGED)

// Category 10 (Vezaz::EVENT_CATEGORY_ENTITY): the game's rows beside the
// framework's (VEZAZ_ENTITY_EVENT_TABLE), whose numbers they never take.
// The data of the audio play and stop events is a std::string holding the
// sound's file path; the share results come from the platform bridge; the
// entered game is posted to every entity once the game server's login is
// through, before the held requests go out.
#define LUMORA_ENTITY_EVENT_TABLE(X)                                                                                   \
    X(24, AUDIO_PLAY_BGM)                                                                                              \
    X(25, AUDIO_STOP_BGM)                                                                                              \
    X(26, AUDIO_PAUSE_BGM)                                                                                             \
    X(27, AUDIO_RESUME_BGM)                                                                                            \
    X(28, AUDIO_PLAY_SFX)                                                                                              \
    X(29, AUDIO_PLAY_SFX_LOOP)                                                                                         \
    X(30, AUDIO_PLAY_SFX_MODE2)                                                                                        \
    X(31, AUDIO_PLAY_SFX_LOOP_MODE2)                                                                                   \
    X(32, AUDIO_STOP_SFX)                                                                                              \
    X(33, AUDIO_FORGET_ALL)                                                                                            \
    X(44, SHARE_SUCCEEDED)                                                                                             \
    X(45, SHARE_FAILED)                                                                                                \
    X(46, ENTERED_GAME)

namespace Lumora {
// X(32, WIN) becomes constexpr int EVENT_WIN = 32; with the semicolon supplied here, which is why
// neither the rows nor the expansions below carry one. The ## joins the name as it is spelled in
// the row, so a macro that happens to be called WIN or PAUSE would not be substituted first. The
// constants are compile-time ints, usable as case labels, and constexpr gives them internal
// linkage at namespace scope, so many source files can include them without clashing at link time.
// The helper is undefined again after the last table, so it does not leak into including files.
#define LUMORA_EVENT_CONSTANT(id, name) constexpr int EVENT_##name = id;
// All three tables expand into the same namespace, so a name must be unique across them, not just
// within its own: a second SHOW_RESULT row in the page table would define EVENT_SHOW_RESULT twice
// and stop the build. Ids get no such check. Two rows of one table with the same number compile,
// and a receiver comparing ids could not tell them apart, so look through the table before adding
// a row. The numbers have gaps, such as 22, 25 and 26 in the game table, and the ids are explicit,
// so inserting or reordering rows does not renumber the others. Every row except a table's last
// needs its trailing backslash.
LUMORA_GAME_EVENT_TABLE(LUMORA_EVENT_CONSTANT)
LUMORA_PAGE_EVENT_TABLE(LUMORA_EVENT_CONSTANT)
LUMORA_ENTITY_EVENT_TABLE(LUMORA_EVENT_CONSTANT)
#undef LUMORA_EVENT_CONSTANT
} // namespace Lumora
