/*
 * Maps each sound id to a file name through its position in one constant array. SoundManager
 * checks ids against the count and walks the array in order when it preloads, so order and count
 * are part of the contract, not just the names.
 */
#pragma once

// The game's sound files under "Sound/", indexed by sound id: ids 0-2 are
// music, the rest effects. One name per line, its id in the comment: tools/soundgen/CMakeLists.txt
// reads the names from this file to list what the generator writes.
namespace Lumora {

// Has to match the number of names below. Too many names do not compile, but too few do, and leave
// null pointers at the end.
constexpr int SOUND_FILE_COUNT = 62;
// Music comes first, so adding a track means inserting it before id 3 and shifting every effect
// id.
constexpr int SOUND_MUSIC_COUNT = 3;

// SoundManager::IsSkippedOnLowMemory names ids from this table as plain numbers, so moving entries
// means adjusting its ranges too.
constexpr const char* const SOUND_FILE_TABLE[SOUND_FILE_COUNT] = {
    "main.ogg",          // 0
    "play.ogg",          // 1
    "endless.ogg",       // 2
    "levelup.ogg",       // 3
    "rankchange.ogg",    // 4
    "timi.ogg",          // 5
    "click.ogg",         // 6
    "coin.ogg",          // 7
    "wind.ogg",          // 8
    "double.ogg",        // 9
    "fever.ogg",         // 10
    "count.ogg",         // 11
    "count1.ogg",        // 12
    "start.ogg",         // 13
    "pick.ogg",          // 14
    "erase.ogg",         // 15
    "energy.ogg",        // 16
    "combo1.ogg",        // 17
    "combo2.ogg",        // 18
    "combo3.ogg",        // 19
    "combo4.ogg",        // 20
    "combo5.ogg",        // 21
    "combo6.ogg",        // 22
    "combo7.ogg",        // 23
    "combo8.ogg",        // 24
    "combo9.ogg",        // 25
    "combo10.ogg",       // 26
    "combo_voice1.ogg",  // 27
    "combo_voice2.ogg",  // 28
    "combo_voice3.ogg",  // 29
    "combo_voice4.ogg",  // 30
    "combo_voice5.ogg",  // 31
    "combo_voice6.ogg",  // 32
    "combo_voice7.ogg",  // 33
    "combo_voice8.ogg",  // 34
    "combo_voice9.ogg",  // 35
    "A_combo1.ogg",      // 36
    "A_combo2.ogg",      // 37
    "A_combo3.ogg",      // 38
    "A_combo4.ogg",      // 39
    "A_combo5.ogg",      // 40
    "addcoin.ogg",       // 41
    "refresh.ogg",       // 42
    "timeup.ogg",        // 43
    "gameover.ogg",      // 44
    "hint.ogg",          // 45
    "ice.ogg",           // 46
    "bomb.ogg",          // 47
    "bombuse.ogg",       // 48
    "star.ogg",          // 49
    "staruse.ogg",       // 50
    "feverpick.ogg",     // 51
    "UI_scoreinc.ogg",   // 52
    "UI_buyitem.ogg",    // 53
    "UI_cancelitem.ogg", // 54
    "aim.ogg",           // 55
    "bombpang.ogg",      // 56
    "score.ogg",         // 57
    "bonustime.ogg",     // 58
    "cloudon.ogg",       // 59
    "bellloop.ogg",      // 60
    "cloudoff.ogg",      // 61
};

} // namespace Lumora
