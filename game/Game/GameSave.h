#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "AtomicFile.h"
#include "Singleton.h"

namespace Lumora {

// The player's local settings as typed key/value records, one file per
// player under "<home>/Documents/Log/", and the last-login file that names
// the player of the previous run. Records live in memory between a load and
// a save; files are replaced atomically, so an interrupted save leaves the
// previous file whole.
class GameSave : public Vezaz::Singleton<GameSave>
{
public:
    enum SaveType : int32_t
    {
        SAVE_INT = 1,
        SAVE_FLOAT = 2,
        SAVE_STRING = 3,
    };

    static constexpr int TEXT_SIZE = 32; // key and value fields, zero byte included
    static constexpr int MAX_TEXT = TEXT_SIZE - 1;
    static constexpr int RECORD_SIZE = 76;     // bytes of one record on disk
    static constexpr int PLAYER_ID_SIZE = 32;  // id bytes of the last-login file
    static constexpr int LAST_LOGIN_SIZE = 36; // id and customer mode
    static constexpr const char* LAST_LOGIN_FILE = "LastLoginInfo.dat";
    static constexpr const char* LOG_FOLDER = "Log/";

    // One record, laid out as on disk (little-endian, no padding between
    // the fields). key and value are always zero-terminated within their
    // 32 bytes; the lengths are those given when the record was made.
    struct SaveInfo
    {
        int32_t type = 0;
        int32_t keyLength = 0;
        int32_t valueLength = 0;
        char key[TEXT_SIZE] = {};
        char value[TEXT_SIZE] = {};

        SaveInfo() = default;
        SaveInfo(int32_t type, int32_t keyLength, const char* key, int32_t valueLength, const char* value);

        void Encode(unsigned char* out) const;
        // Lengths outside 0..31 are clamped and both texts terminated, so a
        // damaged record never reads past its fields.
        static SaveInfo Decode(const unsigned char* in);
    };

    GameSave();
    virtual ~GameSave();

    void Init();
    void LoadFile(bool lastPlayer);
    void SaveFile(bool clearAfter);

    void SetInt(const char* key, int value);
    void SetFloat(const char* key, float value);
    void SetString(const char* key, const std::string& value);
    int GetInt(const char* key, int defaultValue) const;
    float GetFloat(const char* key, float defaultValue) const;

    void DeleteAll() { m_Records.clear(); }
    void SetLogoutState(bool state) { m_bLogoutState = state; }
    void SaveNextTimeCustomerMode(int signal);
    bool IsCustomerModeShow() const { return m_bCustomerModeShow; }
    void GetGlobalLanguage();

    const std::string& GetUserDirectory() const { return m_strUserDirectory; }
    const std::string& GetPlayerPath() const { return m_strPlayerPath; }
    const std::string& GetLastLoginID() const { return m_strLastLoginID; }
    const std::vector<SaveInfo>& GetRecords() const { return m_Records; }

    // The file name of a player's save file: the id itself when it is a
    // safe path component, else "~" and its bytes in hexadecimal ('~' is
    // never part of a safe id, so the two forms cannot collide).
    static std::string SaveFileName(const std::string& playerID);
    // The write call of both files' atomic replacement (tests interrupt it).
    static void SetWriteFunction(AtomicFile::WriteFunction writer) { s_Writer = writer; }

private:
    bool IsSaveSwitchOn() const;
    void Set(SaveType type, const char* key, const std::string& text);
    const SaveInfo* Find(SaveType type, const char* key) const;
    void ApplyPlayerRecord(const SaveInfo& record);
    bool WriteAtomically(const std::string& path, const std::string& bytes) const;

    static AtomicFile::WriteFunction s_Writer;

    std::string m_strUserDirectory;
    std::string m_strPathBuffer;
    std::string m_strPlayerPath;
    std::string m_strPlayerID;
    std::string m_strLastLoginID;
    bool m_bCustomerModeShow = true;
    std::vector<SaveInfo> m_Records;
    bool m_bLogoutState = false;
    bool m_bLanguageRead = false;
};

} // namespace Lumora
