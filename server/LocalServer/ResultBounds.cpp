#include "ResultBounds.h"

#include "EncryptFile.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

namespace {

// The tables of the game that bound a result, under the bundle folder, in
// their plain names (the bundle holds them enciphered).
const char* const kComboTables[2] = {"Config/Game/Pairlink/Quick/ComboScore.csv",
                                     "Config/Game/Pairlink/Endless/ComboScore.csv"};
const char* const kBoardTables[] = {"Config/Game/Pairlink/Quick/MapConfig.txt",
                                    "Config/Game/Pairlink/Quick/TutorialMapConfig.txt"};
// A board table ends at the line that holds this.
const char* const kEndOfBoards = "#DuplicateBlockInfo";
// The most bytes a table of a few rows may have.
constexpr std::streamsize kMostTableBytes = 1 << 20;

bool ReadTable(const std::string& bundleDir, const char* plainName, std::vector<std::string>* lines,
               std::string* error)
{
    const std::string path = bundleDir + "/" + Lumora::GetEncryptFileName(plainName);
    std::ifstream in(path, std::ios::binary);
    std::string image, plain, digest;
    if (in) {
        image.resize(size_t(kMostTableBytes) + 1);
        in.read(image.data(), kMostTableBytes + 1);
        image.resize(size_t(in.gcount()));
    }
    if (!in.eof() || !Lumora::DecodeEncryptedFile(image, plain, digest)) {
        *error = "cannot read the game's table " + path;
        return false;
    }
    std::istringstream text(plain);
    std::string line;
    while (std::getline(text, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines->push_back(line);
    }
    return true;
}

// A whole non-negative number of 32 bits.
bool ReadNumber(const std::string& text, uint32_t* out)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 10)
        return false;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (value > std::numeric_limits<uint32_t>::max())
        return false;
    *out = uint32_t(value);
    return true;
}

} // namespace

bool ResultBounds::Load(const std::string& bundleDir, std::string* error)
{
    std::string ignored;
    if (!error)
        error = &ignored;
    std::array<std::vector<uint32_t>, 2> comboPoints;
    for (size_t mode = 0; mode < comboPoints.size(); ++mode) {
        std::vector<std::string> lines;
        if (!ReadTable(bundleDir, kComboTables[mode], &lines, error))
            return false;
        // "Combo,Score" under a heading: the second column is a step's points.
        for (size_t i = 1; i < lines.size(); ++i) {
            if (lines[i].empty())
                continue;
            const size_t comma = lines[i].find(',');
            uint32_t points = 0;
            if (comma == std::string::npos || !ReadNumber(lines[i].substr(comma + 1), &points)) {
                *error = std::string("the game's table ") + kComboTables[mode] + " line " + std::to_string(i + 1) +
                         " holds no points";
                return false;
            }
            comboPoints[mode].push_back(points);
        }
        if (comboPoints[mode].empty()) {
            *error = std::string("the game's table ") + kComboTables[mode] + " has no step";
            return false;
        }
    }
    uint32_t fewestPairs = std::numeric_limits<uint32_t>::max();
    for (const char* table : kBoardTables) {
        std::vector<std::string> lines;
        if (!ReadTable(bundleDir, table, &lines, error))
            return false;
        // "MapId PairsOfEachKind" under a heading: a board's number, then
        // the pairs of each of its kinds.
        for (size_t i = 1; i < lines.size() && lines[i].find(kEndOfBoards) == std::string::npos; ++i) {
            std::istringstream tokens(lines[i]);
            std::string token;
            uint64_t pairs = 0;
            bool numbered = false, read = true;
            while (tokens >> token) {
                uint32_t value = 0;
                read = read && ReadNumber(token, &value);
                if (numbered)
                    pairs += value;
                numbered = true;
            }
            if (!numbered)
                continue;
            if (!read) {
                *error = std::string("the game's table ") + table + " line " + std::to_string(i + 1) +
                         " holds no pairs";
                return false;
            }
            if (pairs > 0)
                fewestPairs = uint32_t(std::min<uint64_t>(fewestPairs, pairs));
        }
    }
    if (fewestPairs == std::numeric_limits<uint32_t>::max()) {
        *error = "the game's board tables hold no board";
        return false;
    }
    m_comboPoints = std::move(comboPoints);
    m_leastLink = *std::min_element(m_comboPoints[0].begin(), m_comboPoints[0].end());
    m_fewestPairs = fewestPairs;
    return true;
}

uint32_t ResultBounds::MostCombo(int mode, uint32_t score) const
{
    const std::vector<uint32_t>& points = m_comboPoints[mode == 1 ? 1 : 0];
    // A game with no link, or one, has a best combo of 0; a best combo of c
    // took links at steps 0 to c.
    uint64_t spent = 0;
    uint64_t best = 0;
    for (size_t step = 0; step < points.size(); ++step) {
        spent += points[step];
        if (spent > score)
            return uint32_t(best);
        best = step;
    }
    // Every further step costs the last step's points.
    const uint64_t last = points.empty() ? 1 : std::max<uint32_t>(points.back(), 1);
    best += (score - spent) / last;
    return uint32_t(std::min<uint64_t>(best, std::numeric_limits<uint32_t>::max()));
}

uint32_t ResultBounds::MostStages(uint32_t score) const
{
    const uint64_t perStage = std::max<uint64_t>(uint64_t(m_leastLink) * m_fewestPairs, 1);
    return uint32_t(std::min<uint64_t>(1 + score / perStage, std::numeric_limits<uint32_t>::max()));
}
