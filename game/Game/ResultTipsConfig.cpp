/*
 * Loads tip rows and picks one tip for a score measured against two references. The first row
 * whose bound lies above the score decides alone, so rows must be in increasing order of bound.
 * Reference 1 is tested before reference 2.
 */
#include "ResultTipsConfig.h"

#include <climits>
#include <cstdlib>

#include "ConfigTable.h"
#include "GameHelper.h"

namespace Lumora {

namespace {
constexpr size_t kTipColumnBound = 1;
constexpr size_t kTipColumnPercent1 = 2;
constexpr size_t kTipColumnPercent2 = 3;
constexpr size_t kTipColumnFirstKey = 4;
constexpr int kTipNoPercent = 100;

int TipBound(const std::string& text)
{
    return text.empty() || text == "MAX" ? INT_MAX : std::atoi(text.c_str());
}

// "NONE" gives 100, which makes the share equal to the reference and leaves no score that counts
// as near.
int TipPercent(const std::string& text)
{
    return text == "NONE" ? kTipNoPercent : std::atoi(text.c_str());
}

// The reference scaled by a percentage, as a float product cut to an int.
int TipShare(int reference, int percent)
{
    // For example, 90 percent of 999 is 899.1, cut to 899.
    return int(float(reference) * float(percent) / 100.0f);
}
} // namespace

void ResultTipsConfig::LoadCfg(const std::string& path)
{
    const ConfigTable table = ConfigTable::ReadRows(path);
    for (size_t row = 0; row < table.RowCount(); ++row) {
        const ConfigTable::Row& columns = table.GetRow(row);
        auto column = [&columns](size_t index) { return index < columns.size() ? columns[index] : std::string(); };
        ResultTip tip;
        tip.bound = TipBound(column(kTipColumnBound));
        tip.percent1 = TipPercent(column(kTipColumnPercent1));
        tip.percent2 = TipPercent(column(kTipColumnPercent2));
        for (size_t k = 0; k < std::size(tip.keys); ++k)
            tip.keys[k] = column(kTipColumnFirstKey + k);
        m_Tips.push_back(std::move(tip));
    }
}

const std::string* ResultTipsConfig::GetTipKeyByScore(int score, int reference2, int reference1) const
{
    for (const ResultTip& tip : m_Tips) {
        // A bound is exclusive: a score of 500 passes over a row with bound 500.
        if (tip.bound <= score)
            continue;
        // A game without points beats and nears nothing.
        if (score <= 0)
            return nullptr;
        // With reference 1 at 1000 and 90 percent, 1001 takes the first key, 950 the second, and
        // 1000 or 899 goes on to reference 2.
        if (score > reference1)
            return &tip.keys[0];
        // Near is short of the reference: a score equal to it is not near.
        if (score < reference1 && score >= TipShare(reference1, tip.percent1))
            return &tip.keys[1];
        if (score > reference2)
            return &tip.keys[2];
        if (score < reference2 && score >= TipShare(reference2, tip.percent2))
            return &tip.keys[3];
        return nullptr;
    }
    // The pointers returned above lead into m_Tips, so a later LoadCfg can invalidate them.
    return nullptr;
}

std::string ResultTipsConfig::GetTipByScore(int score, int reference2, int reference1) const
{
    const std::string* key = GetTipKeyByScore(score, reference2, reference1);
    return key != nullptr && !key->empty() ? GetTranslation(*key) : std::string();
}

} // namespace Lumora
