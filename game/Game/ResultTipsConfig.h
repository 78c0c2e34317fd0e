#pragma once

#include <string>
#include <vector>

namespace Lumora {

// One row of "Config/resultTip.csv": the tips of the scores below a bound.
struct ResultTip
{
    int bound = 0;       // scores below it use this row
    int percent1 = 100;  // of reference 1
    int percent2 = 100;  // of reference 2
    std::string keys[4]; // language-table keys
};

// The result page's tips under the score, in file order (increasing
// bounds). Columns: label, bound ("MAX" or empty for none), first and
// second percentage ("NONE" for 100), four tip keys.
class ResultTipsConfig
{
public:
    // Appends the file's rows; a file that does not open adds none.
    void LoadCfg(const std::string& path);
    // The translated tip of the first row whose bound exceeds the score:
    // key 1 above reference 1, key 2 from its first percentage of it on
    // but below it, key 3 above reference 2, key 4 from its second
    // percentage of it on but below it; "" for a score of 0 or less, and
    // when no row or case applies.
    std::string GetTipByScore(int score, int reference2, int reference1) const;
    // The key GetTipByScore translates, or null.
    const std::string* GetTipKeyByScore(int score, int reference2, int reference1) const;
    const std::vector<ResultTip>& GetTips() const { return m_Tips; }

private:
    std::vector<ResultTip> m_Tips;
};

} // namespace Lumora
