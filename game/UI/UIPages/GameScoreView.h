/*
 * Gives readable names to the numbered fields of a game score record, so that readers need not
 * know that slot 1 of value is the score. It holds a reference and reads the record on each call,
 * so later changes to the record show through.
 */
#pragma once

#include <string>

#include "GameData.h"

namespace Lumora {

// The post-game pages' names for the fields of the last game's record, in
// the record's order.
struct GameScoreView
{
    // Nothing is copied: the record must outlive the view.
    explicit GameScoreView(const GameData::GameScoreData& r) : record(r) {}

    bool LevelUp() const { return record.valid; }
    bool FriendOvertaken() const { return record.flag1; }
    bool ScoreImproved() const { return record.flag2; }
    bool BestImproved() const { return record.flag3; }
    int Mode() const { return record.mode; }
    int Experience() const { return record.value[0]; }
    int Score() const { return record.value[1]; }
    int BonusScore() const { return record.value[2]; }
    int ScoreRise() const { return record.value[3]; }
    int CoinRise() const { return record.value[4]; }
    int LevelUpDiamonds() const { return record.value[5]; }
    int BestCombo() const { return record.value[6]; }
    int CoinsWon() const { return record.value[7]; }
    int ExtraCoins() const { return record.value[8]; }
    int AdditionalCoins() const { return record.value[9]; }
    int ExtraCoinTimes() const { return record.value[10]; }
    int OldScore() const { return record.value12; }
    int OldBest() const { return record.value13; }
    const std::string& FriendId() const { return record.playerId; }
    // Any nonzero byte counts as true, while VipPercent returns its byte as a number.
    bool Vip() const { return record.byte1 != 0; }
    int VipPercent() const { return record.byte2; }

    // The reference member lets a view be copied but not assigned.
    const GameData::GameScoreData& record;
};

} // namespace Lumora
