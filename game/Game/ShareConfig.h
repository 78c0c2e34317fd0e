#pragma once

#include <map>
#include <string>

namespace Lumora {

// One share message: the picture sent with it (a bundle path), a text the
// callers keep, and the link of the signed-in platform.
struct ShareMsg
{
    std::string picture;
    std::string text;
    std::string link;
};

// The share messages of "Config/shareConfig.csv" by data row, counted from
// 0 in file order: 0 invitation, 1 top-ten share, 2 high score, 3 best
// score. Columns: label, picture, text, link for the chat product, link for
// any other platform.
class ShareConfig
{
public:
    enum Row
    {
        ROW_INVITE = 0,
        ROW_TOP_TEN = 1,
        ROW_HIGH_SCORE = 2,
        ROW_BEST_SCORE = 3,
    };
    // The platform whose links are in the fourth column.
    static constexpr int PLATFORM_CHAT_APP = 1;

    // Reads the table; rows already present get the file's texts. A file
    // that does not open reads as empty; missing columns read as empty.
    void LoadCfg(const std::string& path, int platform);
    // The row's message, or three empty texts.
    ShareMsg GetShareMsg(int row) const;
    size_t GetCount() const { return m_Messages.size(); }

private:
    std::map<int, ShareMsg> m_Messages;
};

} // namespace Lumora
