#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "NPObjectRef.h"
#include "NPOwned.h"

class NPStream;

// The display-text table: one row per text, one column per language. Rows
// are found by key or by numeric key = row index | (number << 16), where
// the row index counts accepted rows from 0. The column is
// NPConfig::mGlobalLang, read at every look-up.
class NPGUILanguage : public NPObjectRef
{
public:
    struct NPLineInfo
    {
        std::string key;
        uint32_t numericKey = 0;
        std::vector<std::wstring> texts;
    };

    static const std::wstring Empty;

    // Creates the process-wide table from NPConfig::mGUILanguagePath +
    // "Language.csv" when there is none.
    static void Init();
    static void ShutDown();
    static NPGUILanguage* GetInstance() { return sInstance.get(); }

    NPGUILanguage() = default;

    // Binary form when NPConfig::mBinaryLoad is set (path + ".bin").
    bool Load(const std::string& path);
    // False when the file does not open; a damaged binary file keeps the
    // rows read before the damage and answers false.
    bool LoadCSV(const std::string& path);
    bool LoadBin(const std::string& path);
    bool LoadCSV(NPStream& stream);
    bool LoadBin(NPStream& stream);
    void SaveBin(NPStream& stream) const;

    // Empty when no row matches or the row has no text in the column.
    const std::wstring& GetText(const std::string& key) const;
    const std::wstring& GetText(uint32_t rowIndex, uint32_t number) const;

    const std::vector<NPLineInfo>& GetLines() const { return m_Lines; }

    static std::wstring Unescape(const std::wstring& text);

private:
    void AddLine(NPLineInfo line);
    static const std::wstring& Column(const std::vector<std::wstring>& texts);

    static NPOwned<NPGUILanguage> sInstance;

    std::vector<NPLineInfo> m_Lines;
    std::map<std::string, std::vector<std::wstring>> m_ByKey;
    std::map<uint32_t, std::vector<std::wstring>> m_ByNumber;
};
