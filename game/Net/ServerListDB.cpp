/*
 * Turns the enciphered CSV list into ServerConfigData entries and picks out the ones the game
 * connects to. LoadServerList reads the whole text, ParseServerList rebuilds m_servers and the
 * three group counts, and the deployment settings then overwrite hosts and ports in the finished
 * entries. The role lookups work by position: the counts of groups 0 and 1 serve as the offset of
 * the other group, so the file's row order matters. Returned entries point into m_servers and stay
 * valid only until the next parse.
 */
#include "ServerListDB.h"

#include "Debug.h"
#include "DeploySettings.h"
#include "EncryptFileStream.h"
#include "v3oFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace Lumora {

namespace {

// The home directory is read into a buffer of this size; a longer one
// counts as having no override file.
constexpr size_t HOME_BUFFER_SIZE = 256;

// A comma is a separator even inside quotes, because there is no quoting rule.
std::vector<std::string> SplitColumns(const std::string& line)
{
    std::vector<std::string> columns;
    std::string column;
    std::istringstream in(line);
    while (std::getline(in, column, ','))
        columns.push_back(column);
    // getline reports no field after a final comma, so that empty column is added here: "a,b,"
    // gives three columns, the last one empty.
    if (!line.empty() && line.back() == ',')
        columns.emplace_back();
    return columns;
}

// A decimal column; text that is not a number in int range reads as 0.
int32_t ColumnInt(const std::vector<std::string>& columns, size_t index)
{
    if (index >= columns.size())
        return 0;
    const char* text = columns[index].c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would make
    // a good number read as 0.
    errno = 0;
    long value = std::strtol(text, &end, 10);
    // The int range test matters where long has 64 bits; where it has 32, only errno shows an
    // overflow. Text after the digits is accepted, so "80x" reads as 80.
    if (end == text || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return 0;
    return int32_t(value);
}

std::string ColumnText(const std::vector<std::string>& columns, size_t index)
{
    return index < columns.size() ? columns[index] : std::string();
}

} // namespace

ServerListDB::ServerListDB() : m_pSelected(nullptr), m_iGroup0Count(0), m_iGroup1Count(0), m_iOtherCount(0) {}

ServerListDB::~ServerListDB() = default;

bool ServerListDB::LoadServerList()
{
    EncryptFileStream stream;
    std::string text;
    if (stream.Open(SERVERLIST_FILE, "rb"))
        stream.Read(text, stream.GetSize());
    else
        Debug::Trace("ServerListDB: %s not readable\n", SERVERLIST_FILE);
    // Parsing comes first because it replaces the entries that the two settings calls modify. With
    // an unreadable file the empty text still clears an earlier list.
    ParseServerList(text);
    ApplyGameServerSettings();
    ApplyUpdateServerSettings();
    return true;
}

void ServerListDB::ApplyUpdateServerSettings()
{
    ApplyHostSetting("updateServer", &ServerConfigData::updateHost, &ServerConfigData::updatePort);
}

void ServerListDB::ApplyGameServerSettings()
{
    ApplyHostSetting("gameServer", &ServerConfigData::gameHost, &ServerConfigData::gamePort);
}

// The member pointers let one loop serve both the game and the update address. Host and port
// change together or not at all: a host without a valid port leaves the file's values in place.
void ServerListDB::ApplyHostSetting(const std::string& key, std::string ServerConfigData::*host,
                                    int32_t ServerConfigData::*port)
{
    std::string hostSetting = DeploySettings::GetString(key + ".host");
    long long portSetting = DeploySettings::GetInt(key + ".port", 0);
    if (hostSetting.empty() || portSetting < 1 || portSetting > 65535)
        return;
    for (ServerConfigData& server : m_servers) {
        server.*host = hostSetting;
        server.*port = int32_t(portSetting);
    }
}

void ServerListDB::ParseServerList(const std::string& text)
{
    // The selection points into m_servers, so it is dropped before the entries are destroyed.
    m_pSelected = nullptr;
    m_iGroup0Count = m_iGroup1Count = m_iOtherCount = 0;
    m_servers.clear();

    std::istringstream in(text);
    std::string line;
    for (int i = 0; i < HEADER_LINES && std::getline(in, line); ++i) {}
    while (std::getline(in, line)) {
        // getline strips only the line feed. With CRLF endings the carriage return would stay in
        // the last column and keep a blank line from ending the list.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            break; // the list ends at its first empty line
        std::vector<std::string> columns = SplitColumns(line);
        ServerConfigData server;
        server.name = ColumnText(columns, 0);
        // Columns 2 and 3 are not read. A missing or non-numeric group reads as 0, so such a row
        // counts towards group 0.
        server.platformGroup = ColumnInt(columns, 1);
        server.updateHost = ColumnText(columns, 4);
        server.updatePort = ColumnInt(columns, 5);
        server.gameHost = ColumnText(columns, 6);
        server.gamePort = ColumnInt(columns, 7);
        if (server.platformGroup == 0)
            ++m_iGroup0Count;
        else if (server.platformGroup == 1)
            ++m_iGroup1Count;
        else
            ++m_iOtherCount;
        m_servers.push_back(server);
    }
}

int ServerListDB::GetGroupCount(int group) const
{
    if (group == 0)
        return m_iGroup0Count;
    if (group == 1)
        return m_iGroup1Count;
    return m_iOtherCount;
}

// The file lists the other group after groups 0 and 1; positions count
// within the other group only.
const ServerConfigData* ServerListDB::OtherGroupEntry(int position) const
{
    // With 2 entries in group 0 and 3 in group 1, position 1 gives index 6. A negative position
    // wraps in this sum, but the next test rejects it before the index is used.
    size_t index = size_t(m_iGroup0Count) + size_t(m_iGroup1Count) + size_t(position);
    if (position < 0 || position >= m_iOtherCount || index >= m_servers.size())
        return nullptr;
    return &m_servers[index];
}

const ServerConfigData* ServerListDB::GetFormalTesselServerConfigData() const
{
    // The override needs at least four entries in the other group; with three, the file changes
    // nothing and position 0 is used.
    if (HasOverrideFile() && m_iOtherCount > 3)
        return OtherGroupEntry(2);
    return m_iOtherCount >= 1 ? OtherGroupEntry(0) : nullptr;
}

const ServerConfigData* ServerListDB::GetFormalMivoServerConfigData() const
{
    if (HasOverrideFile() && m_iOtherCount > 3)
        return OtherGroupEntry(3);
    return m_iOtherCount >= 2 ? OtherGroupEntry(1) : nullptr;
}

bool ServerListDB::HasOverrideFile()
{
    char home[HOME_BUFFER_SIZE] = {};
    if (v3oGetUserDirectory(nullptr, home, sizeof(home)) != 0 || home[0] == '\0')
        return false;
    std::string path = std::string(home) + "/Documents/" + OVERRIDE_FILE;
    // The length limit covers the whole path, so a home directory that fits the buffer can still
    // count as having no override file.
    if (path.size() >= HOME_BUFFER_SIZE)
        return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::fclose(file);
    return true;
}

} // namespace Lumora
