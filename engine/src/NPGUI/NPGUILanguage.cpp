/*
 * Loads the table of translated texts and finds a text by string key or by a packed row number.
 * Load reads CSV or its binary form, depending on the configuration, and both readers pass their
 * rows to AddLine, which fills the two lookup maps and the ordered list that SaveBin writes. The
 * language is chosen at lookup, not at load, so a change of language needs no reload. An unknown
 * key or a missing column gives the shared empty string.
 */
#include "NPGUILanguage.h"

#include <cstdlib>

#include "NPBinHelper.h"
#include "NPConfig.h"
#include "NPFile.h"
#include "NPStringUtil.h"

const std::wstring NPGUILanguage::Empty;
NPOwned<NPGUILanguage> NPGUILanguage::sInstance;

namespace {
const char* const kLanguageFile = "Language.csv";
constexpr size_t kMinFields = 3; // key, number, at least one text
} // namespace

void NPGUILanguage::Init()
{
    if (sInstance)
        return;
    sInstance = NPMakeOwned<NPGUILanguage>();
    sInstance->Load(NPConfig::mGUILanguagePath + kLanguageFile);
}

void NPGUILanguage::ShutDown()
{
    sInstance.reset();
}

bool NPGUILanguage::Load(const std::string& path)
{
    return NPConfig::mBinaryLoad ? LoadBin(path + ".bin") : LoadCSV(path);
}

bool NPGUILanguage::LoadCSV(const std::string& path)
{
    NPFile file;
    if (!file.Open(path.c_str(), NPFile::kRead, V3O_UPGRADE_DIR))
        return false;
    return LoadCSV(file);
}

bool NPGUILanguage::LoadBin(const std::string& path)
{
    NPFile file;
    if (!file.Open(path.c_str(), NPFile::kRead | NPFile::kBinary, V3O_UPGRADE_DIR))
        return false;
    return LoadBin(file);
}

bool NPGUILanguage::LoadCSV(NPStream& stream)
{
    std::string line;
    // The header is dropped whatever it holds; a file of one line has no rows.
    if (stream.ReadLine(line) != '\n')
        return true;
    uint32_t rowIndex = 0;
    for (;;) {
        const char last = stream.ReadLine(line);
        // The split comes before Unescape, so a comma inside a text has to be written as \d or it
        // would start a new column.
        std::vector<std::string> fields = NPStringUtil::Split(line, ',');
        if (fields.size() >= kMinFields) {
            NPLineInfo info;
            info.key = fields[0];
            const uint32_t number = static_cast<uint32_t>(std::strtoul(fields[1].c_str(), nullptr, 10));
            // The row index fills the low 16 bits and the number the bits above: row 3 with number
            // 2 gives 0x20003. The two stay apart while the index is below 65536. Skipped short
            // lines do not advance the index.
            info.numericKey = rowIndex | (number << 16);
            for (size_t i = 2; i < fields.size(); ++i)
                info.texts.push_back(Unescape(NPStringUtil::UTF8ToUnicode(fields[i])));
            AddLine(std::move(info));
            ++rowIndex;
        }
        // Tested after the row is handled, so a last line without a newline still counts.
        if (last != '\n')
            return true;
    }
}

bool NPGUILanguage::LoadBin(NPStream& stream)
{
    uint32_t count = 0;
    if (!NPBinHelper::ImportValue(stream, count))
        return false;
    // Row by row: the stated count never sizes an allocation, and a cut
    // file stops at the first row it cannot finish.
    for (uint32_t row = 0; row < count; ++row) {
        NPLineInfo info;
        uint32_t texts = 0;
        if (!NPBinHelper::ImportValue(stream, info.key) || !NPBinHelper::ImportValue(stream, info.numericKey) ||
            !NPBinHelper::ImportValue(stream, texts))
            return false;
        for (uint32_t i = 0; i < texts; ++i) {
            std::wstring text;
            // The rows completed before this point stay in the table even though the load reports
            // failure.
            if (!NPBinHelper::ImportValue(stream, text))
                return false;
            info.texts.push_back(std::move(text));
        }
        AddLine(std::move(info));
    }
    return true;
}

void NPGUILanguage::SaveBin(NPStream& stream) const
{
    // The order written here, row count, then key, number, text count and texts for each row, is
    // the order LoadBin reads; the two must change together.
    NPBinHelper::ExportValue(stream, static_cast<uint32_t>(m_Lines.size()));
    for (const NPLineInfo& line : m_Lines) {
        NPBinHelper::ExportValue(stream, line.key);
        NPBinHelper::ExportValue(stream, line.numericKey);
        NPBinHelper::ExportValue(stream, static_cast<uint32_t>(line.texts.size()));
        for (const std::wstring& text : line.texts)
            NPBinHelper::ExportValue(stream, text);
    }
}

void NPGUILanguage::AddLine(NPLineInfo line)
{
    // A repeated key replaces the earlier texts in the map, while m_Lines keeps both rows. The
    // line is moved only after both maps have copied its texts.
    m_ByKey[line.key] = line.texts;
    m_ByNumber[line.numericKey] = line.texts;
    m_Lines.push_back(std::move(line));
}

const std::wstring& NPGUILanguage::Column(const std::vector<std::wstring>& texts)
{
    const size_t column = NPConfig::mGlobalLang;
    return column < texts.size() ? texts[column] : Empty;
}

const std::wstring& NPGUILanguage::GetText(const std::string& key) const
{
    const auto it = m_ByKey.find(key);
    return it == m_ByKey.end() ? Empty : Column(it->second);
}

const std::wstring& NPGUILanguage::GetText(uint32_t rowIndex, uint32_t number) const
{
    const auto it = m_ByNumber.find(rowIndex | (number << 16));
    return it == m_ByNumber.end() ? Empty : Column(it->second);
}

std::wstring NPGUILanguage::Unescape(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash with nothing after it is kept as written.
        if (text[i] != L'\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const wchar_t next = text[++i];
        // Turns \d into a comma and \n into a line break; any other escaped character stands for
        // itself, so a doubled backslash gives one. The text a\db becomes a,b.
        out += next == L'd' ? L',' : next == L'n' ? L'\n' : next;
    }
    return out;
}
