#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// What one game can reach for the score it claims, from the game's own
// scoring tables in the bundle. Each link of a game scores at least the
// points its combo step has in the mode's combo table (bonuses only add),
// so a best combo of c needs at least the points of steps 0 to c; a quick
// game moves to its next stage by clearing its board, every pair of it a
// scored link, so each stage past the first needs at least the pairs of the
// smallest board (of every board the quick mode and its tutorial deal)
// times the fewest points of a link.
class ResultBounds
{
public:
    // The tables as the game reads them (enciphered) under the bundle
    // folder; false, with the file and the fault in error, when one cannot
    // be read or holds no number where the game reads one.
    bool Load(const std::string& bundleDir, std::string* error);

    // The best combo a game of the mode (0 quick, 1 endless) reaches with
    // this score.
    uint32_t MostCombo(int mode, uint32_t score) const;
    // The stages a quick game reaches with this score (the first is dealt
    // at the start).
    uint32_t MostStages(uint32_t score) const;

private:
    std::array<std::vector<uint32_t>, 2> m_comboPoints; // by combo step; the last for every step past it
    uint32_t m_leastLink = 0;   // the fewest points of a quick link
    uint32_t m_fewestPairs = 0; // of the smallest quick board
};
