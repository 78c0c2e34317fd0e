/*
 * Keeps a player's settings as records in memory and moves them to and from fixed 76-byte slots on
 * disk. Init reads the last-login file first, because the id in it names the save file that
 * LoadFile(true) then opens. LoadFile(false) must follow once the player is known: it alone sets
 * m_strPlayerPath, and SaveFile does nothing while that path is empty. In between, the setters and
 * getters work on m_Records only, so a change reaches the disk with the next SaveFile. The
 * last-login file is written separately, by SaveNextTimeCustomerMode.
 */
#include "GameSave.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include "CommonDefine.h"
#include "Debug.h"
#include "GameData.h"
#include "GameSocketService.h"
#include "ItemData.h"
#include "LinuxPaths.h"
#include "NPConfig.h"
#include "NPSystem.h"
#include "PlayerData.h"
#include "StringHelper.h"
#include "v3oFile.h"

namespace Lumora {

// Null selects AtomicFile's own write call; see WriteAtomically.
AtomicFile::WriteFunction GameSave::s_Writer = nullptr;

namespace {

constexpr size_t kUserDirectorySize = 1024;
// No real save file comes near this; a larger one is not a save file and is
// left alone rather than read or replaced.
constexpr size_t kMaxSaveFileSize = 1u << 20;
// Divisor that turns the byte counts of the socket service into the unit of the FLOW values.
constexpr double kSaveBytesPerMebibyte = 1048576.0;
constexpr const char* kFlowPrefix = "FLOW";

// Builds the number from bytes, so neither the host's byte order nor the alignment of the pointer
// matters: 01 02 00 00 gives 513.
int32_t ReadI32(const unsigned char* in)
{
    return static_cast<int32_t>(static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
                                static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24);
}

// Inverse of ReadI32. Shifting the unsigned copy keeps negative values well defined: -1 becomes ff
// ff ff ff.
void WriteI32(unsigned char* out, int32_t value)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(bits >> (8 * i));
}

// Copies min(length, 31) characters (stopping early at a zero byte) and
// terminates the field.
void CopyText(char (&field)[GameSave::TEXT_SIZE], const char* text, int32_t length)
{
    // Clearing the whole field first supplies the terminator and leaves no old characters behind a
    // shorter text.
    std::memset(field, 0, sizeof(field));
    if (text == nullptr)
        return;
    // A negative length copies nothing, and 40 is cut to 31, so field[31] stays zero.
    const int32_t limit = std::clamp<int32_t>(length, 0, GameSave::MAX_TEXT);
    for (int32_t i = 0; i < limit && text[i] != '\0'; ++i)
        field[i] = text[i];
}

std::string Format(const char* format, double value)
{
    char text[64];
    // snprintf cuts at 63 characters, so a huge double loses its tail instead of overrunning the
    // buffer.
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

std::string FormatInt(int value)
{
    // The longest int, -2147483648, takes 11 characters and the zero byte.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    return text;
}

// Names the traffic record of the current local day. The digits are zero-padded, so tm_mon 2 and
// tm_mday 5 end the key in "0305", and ApplyPlayerRecord can read all eight digits back as one
// number.
std::string TodayFlowKey()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char key[32];
    std::snprintf(key, sizeof(key), "FLOW%d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return key;
}

bool Exists(const std::string& path)
{
    struct stat info
    {
    };
    // Any failure of stat counts as missing, not just an absent file.
    return ::stat(path.c_str(), &info) == 0;
}

} // namespace

GameSave::SaveInfo::SaveInfo(int32_t type, int32_t keyLength, const char* key, int32_t valueLength, const char* value)
    : type(type), keyLength(keyLength), valueLength(valueLength)
{
    // With either text null both fields stay empty, though the lengths passed in are kept.
    if (key == nullptr || value == nullptr)
        return;
    CopyText(this->key, key, keyLength);
    CopyText(this->value, value, valueLength);
}

// Fills exactly RECORD_SIZE bytes at out, which the caller must provide: three integers at 0, 4
// and 8, the key at 12 and the value at 44, ending at 76.
void GameSave::SaveInfo::Encode(unsigned char* out) const
{
    WriteI32(out, type);
    WriteI32(out + 4, keyLength);
    WriteI32(out + 8, valueLength);
    std::memcpy(out + 12, key, TEXT_SIZE);
    std::memcpy(out + 12 + TEXT_SIZE, value, TEXT_SIZE);
}

GameSave::SaveInfo GameSave::SaveInfo::Decode(const unsigned char* in)
{
    SaveInfo record;
    record.type = ReadI32(in);
    record.keyLength = std::clamp<int32_t>(ReadI32(in + 4), 0, MAX_TEXT);
    record.valueLength = std::clamp<int32_t>(ReadI32(in + 8), 0, MAX_TEXT);
    std::memcpy(record.key, in + 12, TEXT_SIZE);
    std::memcpy(record.value, in + 12 + TEXT_SIZE, TEXT_SIZE);
    // The bytes come from disk and may lack a zero byte; strcmp and atoi on these fields rely on
    // one being there.
    record.key[MAX_TEXT] = '\0';
    record.value[MAX_TEXT] = '\0';
    return record;
}

GameSave::GameSave() = default;
GameSave::~GameSave() = default;

std::string GameSave::SaveFileName(const std::string& playerID)
{
    if (LinuxPaths::IsSafeComponent(playerID))
        return playerID;
    static const char kDigits[] = "0123456789abcdef";
    std::string name = "~";
    // Going through unsigned char keeps bytes from 0x80 up from becoming negative indexes into
    // kDigits. An id "a/b" that is refused as a component becomes "~612f62".
    for (unsigned char byte : playerID) {
        name += kDigits[byte >> 4];
        name += kDigits[byte & 0x0f];
    }
    return name;
}

bool GameSave::IsSaveSwitchOn() const
{
    // Without GameData the switch counts as on, so loading and saving do not depend on it having
    // been created.
    return GameData::self == nullptr || GameData::self->IsGameSaveOn();
}

void GameSave::Init()
{
    m_bLogoutState = false;
    m_bLanguageRead = false;

    char home[kUserDirectorySize];
    bool found = v3oGetUserDirectory(nullptr, home, sizeof(home)) == 0;
    // The lookup gets one second try before Init gives up.
    if (!found)
        found = v3oGetUserDirectory(nullptr, home, sizeof(home)) == 0;
    if (!found) {
        Debug::Trace("[GameSave] no user directory");
        // m_strUserDirectory is not set on this path; while it is empty, LoadFile and
        // SaveNextTimeCustomerMode leave the disk alone. The language still has to be settled.
        GetGlobalLanguage();
        return;
    }
    m_strUserDirectory = std::string(home) + "/Documents";
    m_strPathBuffer = m_strUserDirectory + "/" + LAST_LOGIN_FILE;

    // A file shorter than its 36 bytes is damaged and counts as missing.
    std::string bytes;
    if (!AtomicFile::Read(m_strPathBuffer, bytes, kMaxSaveFileSize) || bytes.size() < LAST_LOGIN_SIZE) {
        if (!bytes.empty())
            Debug::Trace("[GameSave] %s is damaged (%zu bytes)", LAST_LOGIN_FILE, bytes.size());
        m_strLastLoginID = PLAYERID_NONE;
        m_bCustomerModeShow = true;
    } else {
        // An id of 32 bytes fills its field without a zero byte, so the length is bounded by the
        // field rather than by a terminator.
        m_strLastLoginID.assign(bytes.data(), strnlen(bytes.data(), PLAYER_ID_SIZE));
        const int32_t mode = ReadI32(reinterpret_cast<const unsigned char*>(bytes.data()) + PLAYER_ID_SIZE);
        m_bCustomerModeShow = mode != 0;
        if (GameData::self != nullptr)
            GameData::self->AddOutputFileInfo("m_bCustomerModeShow", FormatInt(mode));
        // Needs m_strLastLoginID from above, since it forms the file name.
        LoadFile(true);
    }
    GetGlobalLanguage();
}

// With lastPlayer true, the records of the previous run's player are read and checked for a
// language entry, but m_strPlayerPath is left as it is, so this load does not make that file the
// target of SaveFile. With false, the current player's file is read, becomes that target, and its
// records are handed on to the other stores.
void GameSave::LoadFile(bool lastPlayer)
{
    if (!IsSaveSwitchOn() || m_strUserDirectory.empty())
        return;
    const std::string folder = m_strUserDirectory + "/" + LOG_FOLDER;
    v3oCreateDirectories(folder.c_str());

    std::string name;
    if (lastPlayer) {
        name = m_strLastLoginID;
    } else {
        m_strPlayerID = PlayerData::self != nullptr ? PlayerData::self->GetPlayerID() : std::string(PLAYERID_NONE);
        name = m_strPlayerID;
    }
    const std::string path = folder + SaveFileName(name) + ".dat";
    if (lastPlayer)
        m_strPathBuffer = path;

    // Testing for existence first separates a new player, who gets an empty file, from a file that
    // is there but cannot be read and must be kept.
    if (!Exists(path)) {
        // A player without a file starts empty: records of the previous
        // player (the nearby-player consent among them) must not pass on.
        if (!lastPlayer) {
            m_Records.clear();
            m_strPlayerPath = path;
        }
        if (!AtomicFile::Write(path, std::string()))
            Debug::Trace("[GameSave] cannot create %s", path.c_str());
        GetGlobalLanguage();
        return;
    }
    // A file that cannot be read is left alone and never written over: the
    // player's path stays unset, so saves skip it.
    std::string bytes;
    if (!AtomicFile::Read(path, bytes, kMaxSaveFileSize)) {
        Debug::Trace("[GameSave] cannot read %s", path.c_str());
        if (!lastPlayer)
            m_strPlayerPath.clear();
        GetGlobalLanguage();
        return;
    }
    if (!lastPlayer)
        m_strPlayerPath = path;

    m_Records.clear();
    // Whole records only: 160 bytes hold two, and the 8 bytes left over are ignored.
    const size_t count = bytes.size() / RECORD_SIZE;
    m_Records.reserve(count);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t i = 0; i < count; ++i)
        m_Records.push_back(SaveInfo::Decode(data + i * RECORD_SIZE));

    for (const SaveInfo& record : m_Records) {
        if (!lastPlayer) {
            ApplyPlayerRecord(record);
        } else if (std::strcmp(record.key, "Language") == 0) {
            // Set before the closing GetGlobalLanguage, which then returns at once.
            m_bLanguageRead = true;
            NPConfig::mGlobalLang = 0;
        }
    }
    GetGlobalLanguage();
}

// Passes a loaded record to the store that keeps its live value. The key alone decides, not the
// type; records with other keys just stay in m_Records for the getters.
void GameSave::ApplyPlayerRecord(const SaveInfo& record)
{
    // Only the prefix is compared, as the day behind it varies; the digits after "FLOW" are passed
    // to SetFlow as one int.
    if (std::strncmp(record.key, kFlowPrefix, std::strlen(kFlowPrefix)) == 0) {
        if (PlayerData::self != nullptr)
            PlayerData::self->SetFlow(std::atoi(record.key + std::strlen(kFlowPrefix)),
                                      static_cast<float>(std::atof(record.value)));
    } else if (std::strcmp(record.key, "QuickItem") == 0) {
        if (ItemData::self != nullptr)
            ItemData::self->InitQuickLastSelect(DecimalToBinaryStr(record.value));
    } else if (std::strcmp(record.key, "EndlessItem") == 0) {
        if (ItemData::self != nullptr)
            ItemData::self->InitEndlessLastSelect(DecimalToBinaryStr(record.value));
    }
}

// Settles the language once: later calls return at the flag until Init resets it. The system
// language goes to the trace only, and the value set is 0.
void GameSave::GetGlobalLanguage()
{
    if (m_bLanguageRead)
        return;
    Debug::Trace("[GameSave] system language %d", NPSystem::GetLanguageType());
    NPConfig::mGlobalLang = 0;
    m_bLanguageRead = true;
}

// Both files are replaced through here, so a function given to SetWriteFunction acts on each of
// them. The empty file made by LoadFile does not pass this way.
bool GameSave::WriteAtomically(const std::string& path, const std::string& bytes) const
{
    if (s_Writer != nullptr)
        return AtomicFile::Write(path, bytes.data(), bytes.size(), 0644, s_Writer);
    return AtomicFile::Write(path, bytes);
}

void GameSave::SaveFile(bool clearAfter)
{
    if (!IsSaveSwitchOn())
        return;
    // The logout state holds back a single save and is used up by it; the save after that writes
    // again.
    if (m_bLogoutState) {
        m_bLogoutState = false;
        return;
    }
    if (m_strPlayerPath.empty())
        return;

    const std::string flowKey = TodayFlowKey();
    double traffic = 0.0;
    if (GameSocketService* service = GameSocketService::GetInstance())
        traffic = static_cast<double>(service->GetTotalRecvBytes(0) + service->GetTotalSendBytes(0));

    std::string bytes(m_Records.size() * RECORD_SIZE, '\0');
    // With no records the string is empty, but &bytes[0] still points at its terminator, and the
    // loop writes nothing.
    auto* out = reinterpret_cast<unsigned char*>(&bytes[0]);
    for (SaveInfo& record : m_Records) {
        // Only today's record gains the traffic; if there is none, none is added here. A stored
        // "1.500000" with 2097152 bytes moved becomes "3.500000".
        if (flowKey == record.key) {
            const std::string value = Format("%f", std::atof(record.value) + traffic / kSaveBytesPerMebibyte);
            record =
                SaveInfo(record.type, record.keyLength, record.key, static_cast<int32_t>(value.size()), value.c_str());
        }
        // Rebuilding the record through CopyText zeroes whatever follows the text in a field, so
        // leftover bytes from a loaded file are not written back.
        SaveInfo(record.type, record.keyLength, record.key, record.valueLength, record.value).Encode(out);
        out += RECORD_SIZE;
    }
    if (!WriteAtomically(m_strPlayerPath, bytes))
        Debug::Trace("[GameSave] cannot write %s", m_strPlayerPath.c_str());
    if (clearAfter)
        m_Records.clear();
}

// Type and key must both match, so a number stored by SetFloat is not found by GetInt. The key
// must fit in 31 characters, as longer ones are stored cut. The pointer is good only until
// m_Records next changes.
const GameSave::SaveInfo* GameSave::Find(SaveType type, const char* key) const
{
    if (key == nullptr)
        return nullptr;
    for (const SaveInfo& record : m_Records)
        if (record.type == type && std::strcmp(record.key, key) == 0)
            return &record;
    return nullptr;
}

void GameSave::Set(SaveType type, const char* key, const std::string& text)
{
    if (key == nullptr)
        return;
    // The full length is recorded even when the text is cut: 40 characters store 31 and a length
    // of 40, which Decode later clamps to 31.
    const auto length = static_cast<int32_t>(text.size());
    for (SaveInfo& record : m_Records) {
        if (record.type == type && std::strcmp(record.key, key) == 0) {
            // Overwriting in place keeps one record per type and key, and keeps its position in
            // the file.
            CopyText(record.value, text.c_str(), length);
            record.valueLength = length;
            return;
        }
    }
    m_Records.emplace_back(type, static_cast<int32_t>(std::strlen(key)), key, length, text.c_str());
}

void GameSave::SetInt(const char* key, int value)
{
    Set(SAVE_INT, key, FormatInt(value));
}

void GameSave::SetFloat(const char* key, float value)
{
    // "%f" keeps six decimals, so 0.0000004 reads back as 0.
    Set(SAVE_FLOAT, key, Format("%f", value));
}

void GameSave::SetString(const char* key, const std::string& value)
{
    Set(SAVE_STRING, key, value);
}

int GameSave::GetInt(const char* key, int defaultValue) const
{
    const SaveInfo* record = Find(SAVE_INT, key);
    // The default stands for a missing record only; a text that does not start with a number reads
    // as 0.
    return record != nullptr ? std::atoi(record->value) : defaultValue;
}

float GameSave::GetFloat(const char* key, float defaultValue) const
{
    const SaveInfo* record = Find(SAVE_FLOAT, key);
    return record != nullptr ? static_cast<float>(std::atof(record->value)) : defaultValue;
}

void GameSave::SaveNextTimeCustomerMode(int signal)
{
    // Takes effect in memory even when there is no directory to write to.
    m_bCustomerModeShow = signal != 0;
    if (m_strUserDirectory.empty())
        return;
    const std::string id = PlayerData::self != nullptr ? PlayerData::self->GetPlayerID() : std::string();
    unsigned char bytes[LAST_LOGIN_SIZE] = {};
    // An id shorter than 32 bytes is padded by the zeroed buffer, a longer one is cut. Without
    // PlayerData the whole id field stays zero, which Init reads as an empty id.
    std::memcpy(bytes, id.data(), std::min<size_t>(id.size(), PLAYER_ID_SIZE));
    WriteI32(bytes + PLAYER_ID_SIZE, signal);
    const std::string path = m_strUserDirectory + "/" + LAST_LOGIN_FILE;
    v3oCreateDirectories(m_strUserDirectory.c_str());
    // The explicit size matters: the buffer holds zero bytes, and a string made from the pointer
    // alone would end at the first.
    if (!WriteAtomically(path, std::string(reinterpret_cast<const char*>(bytes), sizeof(bytes))))
        Debug::Trace("[GameSave] cannot write %s", path.c_str());
}

} // namespace Lumora
