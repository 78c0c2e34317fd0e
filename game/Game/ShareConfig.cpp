/*
 * Reads the share messages into a map keyed by row number and hands out copies, so callers keep
 * nothing that a later load could change.
 */
#include "ShareConfig.h"

#include "ConfigTable.h"

namespace Lumora {

namespace {
constexpr size_t kShareColumnPicture = 1;
constexpr size_t kShareColumnText = 2;
constexpr size_t kShareColumnChatLink = 3;
constexpr size_t kShareColumnOtherLink = 4;
} // namespace

void ShareConfig::LoadCfg(const std::string& path, int platform)
{
    const ConfigTable table = ConfigTable::ReadRows(path);
    for (size_t row = 0; row < table.RowCount(); ++row) {
        const ConfigTable::Row& columns = table.GetRow(row);
        auto column = [&columns](size_t index) { return index < columns.size() ? columns[index] : std::string(); };
        // Creates the entry or reuses it, so a second load overwrites matching rows, while rows
        // beyond the new file's end keep their old texts.
        ShareMsg& message = m_Messages[int(row)];
        message.picture = column(kShareColumnPicture);
        message.text = column(kShareColumnText);
        message.link = column(platform == PLATFORM_CHAT_APP ? kShareColumnChatLink : kShareColumnOtherLink);
    }
}

ShareMsg ShareConfig::GetShareMsg(int row) const
{
    auto found = m_Messages.find(row);
    return found != m_Messages.end() ? found->second : ShareMsg();
}

} // namespace Lumora
