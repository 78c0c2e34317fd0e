/*
 * Converts engine values to TinyXML nodes and back. Numbers, bools and strings become text through
 * a few shared parse and format helpers, on which both the element and the attribute forms are
 * built. A composite value is handled by one walk over its field description: a writer or reader
 * object receives the fields in turn and passes each to the simpler forms, recursing where a field
 * is itself composite. Reading accepts alternative spellings before and after that walk, so the
 * order of the steps decides which source wins. Asset references go through the shared asset file
 * tables, which turn a table index into a GUID and back.
 */
#include "NPXmlHelper.h"

#include <cstring>
#include <locale>
#include <sstream>

#include "NPAssetFileTable.h"
#include "NPStringUtil.h"
#include "NPValueFields.h"
#include "v3oFile.h"

// Number rules. Integers are written in decimal; floats with 6 significant
// digits in general notation (scientific below 1e-4 and from 1e6 on,
// trailing zeros dropped: 0.1, 100, 1.23457e+06, 1e-05). Reading skips
// leading white space and takes the longest number at the start ("12abc"
// reads 12); a text that does not start with a number, or whose number does
// not fit the target, leaves the target unchanged. The "decimal" readers
// (8-bit values, comma-separated parts) give 0 instead. Both directions use
// the classic locale so a user's locale cannot change the files.

namespace {
// Returns true only when a number was read. Callers rely on `value` being untouched otherwise,
// since it may already hold a default or the result of an earlier source.
template <class T>
bool ParseNumber(const char* text, T& value)
{
    if (text == nullptr)
        return false;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    // Extraction goes into a local because the stream stores something even on failure: 0 when
    // there is no number, the nearest limit on overflow.
    T parsed{};
    in >> parsed;
    // Reaching the end of the text while reading "12" sets only the eof state, which fail()
    // ignores, so a number that fills the whole text is accepted.
    if (in.fail())
        return false;
    value = parsed;
    return true;
}

// The result starts at zero and ParseNumber leaves it alone on failure, so null, empty,
// non-numeric and overflowing texts all give 0.
template <class T>
T ParseDecimal(const char* text)
{
    T value{};
    ParseNumber(text, value);
    return value;
}

// Six digits do not bring every float back exactly: 1234567 is written as 1.23457e+06 and reads
// back as 1234570.
std::string FormatFloat(float value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value; // general notation, 6 significant digits
    return out.str();
}

// For integer types only: to_string would write a float with six fixed decimals and break the
// number rules above.
template <class T>
std::string FormatInt(T value)
{
    return std::to_string(value);
}

// GetText looks at the first child alone, so an element whose first child is another element
// counts as having no text, even if text follows.
const char* ElementText(const TiXmlElement* element)
{
    return element == nullptr ? nullptr : element->GetText();
}

// Appends the element first and then hangs the text below it. Both nodes then belong to the tree
// and must not be deleted by the caller. With a null node or name nothing is allocated and null
// comes back.
TiXmlElement* ExportText(TiXmlNode* node, const char* name, const std::string& text)
{
    TiXmlElement* element = NPXmlHelper::ExportValue(node, name);
    if (element != nullptr)
        element->LinkEndChild(new TiXmlText(text));
    return element;
}

// The six words of the bool form; any other text is no bool.
bool ParseBool(const char* text, bool& value)
{
    if (text == nullptr)
        return false;
    if (!std::strcmp(text, "True") || !std::strcmp(text, "true") || !std::strcmp(text, "TRUE")) {
        value = true;
        return true;
    }
    if (!std::strcmp(text, "False") || !std::strcmp(text, "false") || !std::strcmp(text, "FALSE")) {
        value = false;
        return true;
    }
    return false;
}

const char* BoolText(bool value)
{
    return value ? "True" : "False";
}

// Goes through a wide integer because a stream reads uint8_t as a character: "7" would give 55.
// The cast keeps the low 8 bits, so "300" gives 44 and "-1" gives 255.
uint8_t ParseByte(const char* text)
{
    return static_cast<uint8_t>(ParseDecimal<long long>(text));
}

// The returned element only tells that the child exists. It is returned even when its text was no
// number and `value` kept its old content.
template <class T>
TiXmlElement* ImportNumberText(TiXmlNode* node, const char* name, T& value)
{
    TiXmlElement* element = NPXmlHelper::ImportValue(node, name);
    ParseNumber(ElementText(element), value);
    return element;
}

// An absent attribute reaches ParseNumber as null and gives false, so true means that a number was
// really stored.
template <class T>
bool ImportNumberAttri(const TiXmlElement* node, const char* name, T& value)
{
    if (node == nullptr)
        return false;
    return ParseNumber(node->Attribute(name), value);
}

// The comma-separated text of a vector: exactly `count` parts, each a
// decimal real (0 when a part holds no number). False for any other count.
bool SplitReals(const char* text, size_t count, float* parts)
{
    if (text == nullptr)
        return false;
    const std::vector<std::string> fields = NPStringUtil::Split(text, ',');
    if (fields.size() != count)
        return false;
    // `parts` is written only once the count is right, so callers may pass an uninitialised array
    // and must read it only after true. With count 2, "1,abc" gives 1 and 0.
    for (size_t i = 0; i < count; ++i)
        parts[i] = ParseDecimal<float>(fields[i].c_str());
    return true;
}

// Takes the text by value, so the caller's string keeps its own characters while the copy is
// changed.
std::wstring ExchangeSpaces(std::wstring text, wchar_t from, wchar_t to)
{
    for (wchar_t& c : text) {
        if (c == from)
            c = to;
    }
    return text;
}
} // namespace

namespace NPXmlHelper {
bool ParsePadded(TiXmlDocument& document, const char* buffer, size_t length, TiXmlEncoding encoding)
{
    if (buffer == nullptr)
        return false;
    // Reads the bytes at length to length + 7, so the caller's buffer must be at least length +
    // PARSE_PADDING bytes long.
    for (size_t i = 0; i < PARSE_PADDING; ++i) {
        if (buffer[length + i] != '\0')
            return false;
    }
    document.Parse(buffer, nullptr, encoding);
    return !document.Error();
}

bool ParseText(TiXmlDocument& document, const std::string& text, TiXmlEncoding encoding)
{
    // The copy gives room for the padding. The length passed on is that of the unpadded text, so
    // the check in ParsePadded lands exactly on the appended zeros.
    std::string padded = text;
    padded.append(PARSE_PADDING, '\0');
    return ParsePadded(document, padded.data(), text.size(), encoding);
}

bool LoadFile(TiXmlDocument& document, const char* path, bool updatable)
{
    if (path == nullptr)
        return false;
    // A null upgrade folder is what restricts the search to the bundle's copy.
    v3oFileHandle file(v3oFileOpen(path, "rb", updatable ? V3O_UPGRADE_DIR : nullptr));
    if (!file)
        return false;
    const long size = v3oFileGetSize(file.get());
    std::string bytes;
    if (size > 0) {
        bytes.resize(static_cast<size_t>(size));
        // The second resize cuts the buffer to the count that the read returned, so a short read
        // does not leave unread filler at the end. A size of zero or less skips this, and the
        // empty text then fails to parse.
        bytes.resize(v3oFileRead(&bytes[0], 1, bytes.size(), file.get()));
    }
    file.reset();
    // Parsing adds nodes to what the document already holds, so old content has to go first. This
    // comes after the open check: a file that cannot be opened leaves the document as it was.
    document.Clear();
    return ParseText(document, bytes);
}

// The empty name lets array readers hand over an item element directly, whatever it is called. In
// that case a node that is no element, such as the document, gives null. With a name, only direct
// children are searched and the first of several equal names wins.
TiXmlElement* ImportValue(TiXmlNode* node, const char* name)
{
    if (node == nullptr)
        return nullptr;
    if (name == nullptr || name[0] == '\0')
        return node->ToElement();
    return node->FirstChildElement(name);
}

// Always appends and never looks for an existing child of that name. Exporting the same name twice
// therefore gives two elements, of which the import forms read the first. The node owns the new
// element.
TiXmlElement* ExportValue(TiXmlNode* node, const char* name)
{
    if (node == nullptr || name == nullptr)
        return nullptr;
    return node->LinkEndChild(new TiXmlElement(name))->ToElement();
}

TiXmlElement* ExportValue(TiXmlNode* node, const char* name, bool value)
{
    return ExportText(node, name, BoolText(value));
}
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, uint8_t value)
{
    return ExportText(node, name, FormatInt(unsigned(value)));
}
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, int16_t value)
{
    return ExportText(node, name, FormatInt(int(value)));
}
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, uint16_t value)
{
    return ExportText(node, name, FormatInt(unsigned(value)));
}
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, int32_t value)
{
    return ExportText(node, name, FormatInt(value));
}
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, uint32_t value)
{
    return ExportText(node, name, FormatInt(value));
}
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, float value)
{
    return ExportText(node, name, FormatFloat(value));
}
// An empty string leaves an element without text once the file is saved and parsed again.
// Importing that keeps the target's old value instead of emptying it.
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, const std::string& value)
{
    return ExportText(node, name, value);
}
// This overload has to exist: a pointer converts to bool more readily than to std::string, so
// without it a string literal would be written as "True".
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, const char* value)
{
    return ExportText(node, name, value ? value : "");
}

// The exchange works on wide characters before the conversion to UTF-8, and the import does the
// reverse in the opposite order.
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, const std::wstring& value)
{
    return ExportText(node, name, NPStringUtil::UnicodeToUTF8(ExchangeSpaces(value, L' ', L'|')));
}

TiXmlElement* ImportValue(TiXmlNode* node, const char* name, bool& value)
{
    TiXmlElement* element = ImportValue(node, name);
    ParseBool(ElementText(element), value);
    return element;
}

TiXmlElement* ImportValue(TiXmlNode* node, const char* name, uint8_t& value)
{
    TiXmlElement* element = ImportValue(node, name);
    const char* text = ElementText(element);
    // The null check keeps a missing element from changing anything, because ParseByte would turn
    // a null text into 0.
    if (text != nullptr)
        value = ParseByte(text);
    return element;
}

TiXmlElement* ImportValue(TiXmlNode* node, const char* name, int16_t& value)
{
    return ImportNumberText(node, name, value);
}
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, uint16_t& value)
{
    return ImportNumberText(node, name, value);
}
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, int32_t& value)
{
    return ImportNumberText(node, name, value);
}
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, uint32_t& value)
{
    return ImportNumberText(node, name, value);
}
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, float& value)
{
    return ImportNumberText(node, name, value);
}

// An element that is there but has no text leaves the string as it is. This differs from the
// attribute form, where an empty attribute empties the string.
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, std::string& value)
{
    TiXmlElement* element = ImportValue(node, name);
    const char* text = ElementText(element);
    if (text != nullptr)
        value = text;
    return element;
}

TiXmlElement* ImportValue(TiXmlNode* node, const char* name, std::wstring& value)
{
    TiXmlElement* element = ImportValue(node, name);
    const char* text = ElementText(element);
    if (text != nullptr)
        value = ExchangeSpaces(NPStringUtil::UTF8ToUnicode(text), L'|', L' ');
    return element;
}

// SetAttribute replaces an attribute of the same name, so unlike the element forms a repeated
// export overwrites the earlier value.
void ExportAttri(TiXmlElement* node, const char* name, const std::string& value)
{
    if (node != nullptr)
        node->SetAttribute(name, value.c_str());
}

void ExportAttri(TiXmlElement* node, const char* name, const char* value)
{
    // The explicit std::string selects the string overload. Passing the plain pointer on would
    // call this same function again without end.
    ExportAttri(node, name, std::string(value ? value : ""));
}
void ExportAttri(TiXmlElement* node, const char* name, const std::wstring& value)
{
    ExportAttri(node, name, NPStringUtil::UnicodeToUTF8(value));
}
void ExportAttri(TiXmlElement* node, const char* name, bool value)
{
    ExportAttri(node, name, std::string(BoolText(value)));
}
void ExportAttri(TiXmlElement* node, const char* name, uint8_t value)
{
    ExportAttri(node, name, FormatInt(unsigned(value)));
}
void ExportAttri(TiXmlElement* node, const char* name, int16_t value)
{
    ExportAttri(node, name, FormatInt(int(value)));
}
void ExportAttri(TiXmlElement* node, const char* name, uint16_t value)
{
    ExportAttri(node, name, FormatInt(unsigned(value)));
}
void ExportAttri(TiXmlElement* node, const char* name, int32_t value)
{
    ExportAttri(node, name, FormatInt(value));
}
void ExportAttri(TiXmlElement* node, const char* name, uint32_t value)
{
    ExportAttri(node, name, FormatInt(value));
}
void ExportAttri(TiXmlElement* node, const char* name, float value)
{
    ExportAttri(node, name, FormatFloat(value));
}

// True whenever the attribute is present, including an empty one, which sets the value to "".
bool ImportAttri(const TiXmlElement* node, const char* name, std::string& value)
{
    const char* text = node == nullptr ? nullptr : node->Attribute(name);
    if (text == nullptr)
        return false;
    value = text;
    return true;
}

bool ImportAttri(const TiXmlElement* node, const char* name, std::wstring& value)
{
    const char* text = node == nullptr ? nullptr : node->Attribute(name);
    if (text == nullptr)
        return false;
    // No "|" is exchanged here, unlike in the element form, so a "|" in an attribute stays a "|".
    value = NPStringUtil::UTF8ToUnicode(text);
    return true;
}

// A present attribute with any word outside the accepted six gives false, just like an absent one.
bool ImportAttri(const TiXmlElement* node, const char* name, bool& value)
{
    return node != nullptr && ParseBool(node->Attribute(name), value);
}

// Presence alone gives true here: a text without a number stores 0, whereas the wider number forms
// would return false and keep the value.
bool ImportAttri(const TiXmlElement* node, const char* name, uint8_t& value)
{
    const char* text = node == nullptr ? nullptr : node->Attribute(name);
    if (text == nullptr)
        return false;
    value = ParseByte(text);
    return true;
}

bool ImportAttri(const TiXmlElement* node, const char* name, int16_t& value)
{
    return ImportNumberAttri(node, name, value);
}
bool ImportAttri(const TiXmlElement* node, const char* name, uint16_t& value)
{
    return ImportNumberAttri(node, name, value);
}
bool ImportAttri(const TiXmlElement* node, const char* name, int32_t& value)
{
    return ImportNumberAttri(node, name, value);
}
bool ImportAttri(const TiXmlElement* node, const char* name, uint32_t& value)
{
    return ImportNumberAttri(node, name, value);
}
bool ImportAttri(const TiXmlElement* node, const char* name, float& value)
{
    return ImportNumberAttri(node, name, value);
}

namespace {
// What goes into the file is the entry's GUID, not the table index that the caller holds.
void ExportFile(TiXmlElement* node, const char* name, NPAssetFileTable::Kind kind, uint32_t index)
{
    ExportAttri(node, name, NPAssetFileTable::GuidOf(kind, index));
}

// A missing or malformed attribute returns before the lookup, so `index` stays. Once a GUID was
// read the result is true even if no loaded file has it, so callers must check the index itself
// for NO_FILE.
bool ImportFile(const TiXmlElement* node, const char* name, NPAssetFileTable::Kind kind, uint32_t& index)
{
    uint32_t guid = 0;
    if (!ImportAttri(node, name, guid))
        return false;
    index = NPAssetFileTable::IndexOf(kind, guid);
    return true;
}
} // namespace

// The actor, frame and image forms differ only in the table they ask. A reference has to be read
// with the same kind it was written with, since the kind is not stored.
void ExportActor(TiXmlElement* node, const char* name, uint32_t index)
{
    ExportFile(node, name, NPAssetFileTable::Actor, index);
}
void ExportFrame(TiXmlElement* node, const char* name, uint32_t index)
{
    ExportFile(node, name, NPAssetFileTable::Frame, index);
}
void ExportImage(TiXmlElement* node, const char* name, uint32_t index)
{
    ExportFile(node, name, NPAssetFileTable::Image, index);
}
bool ImportActor(const TiXmlElement* node, const char* name, uint32_t& index)
{
    return ImportFile(node, name, NPAssetFileTable::Actor, index);
}
bool ImportFrame(const TiXmlElement* node, const char* name, uint32_t& index)
{
    return ImportFile(node, name, NPAssetFileTable::Frame, index);
}
bool ImportImage(const TiXmlElement* node, const char* name, uint32_t& index)
{
    return ImportFile(node, name, NPAssetFileTable::Image, index);
}

// "Frame" gives "FrameRoot". Writing and reading both build the container name here, so they
// cannot disagree; a null name gives just "Root".
std::string ArrayRootName(const char* name)
{
    return std::string(name ? name : "") + "Root";
}

namespace {
// ExportValue is an overload set and cannot be passed as a template argument by name. This wrapper
// gives ExportArrayWith one definite function per item type.
template <class T>
TiXmlElement* WriteItem(TiXmlNode* node, const char* name, const T& item)
{
    return ExportValue(node, name, item);
}

// The counterpart for reading. ImportArrayWith calls it with an empty name, so ImportValue takes
// the item element itself instead of searching below it.
template <class T>
TiXmlElement* ReadItem(TiXmlNode* node, const char* name, T& item)
{
    return ImportValue(node, name, item);
}

template <class T>
TiXmlElement* ExportItems(TiXmlNode* node, const char* name, const std::vector<T>& items)
{
    return ExportArrayWith(node, name, items, WriteItem<T>);
}
} // namespace

TiXmlElement* ExportArray(TiXmlNode* node, const char* name, const std::vector<uint32_t>& items)
{
    return ExportItems(node, name, items);
}
TiXmlElement* ExportArray(TiXmlNode* node, const char* name, const std::vector<float>& items)
{
    return ExportItems(node, name, items);
}
TiXmlElement* ExportArray(TiXmlNode* node, const char* name, const std::vector<NPVector2>& items)
{
    return ExportItems(node, name, items);
}
TiXmlElement* ExportArray(TiXmlNode* node, const char* name, const std::vector<NPVector3>& items)
{
    return ExportItems(node, name, items);
}
TiXmlElement* ExportArray(TiXmlNode* node, const char* name, const std::vector<NPColor>& items)
{
    return ExportItems(node, name, items);
}

TiXmlElement* ImportArray(TiXmlNode* node, const char* name, std::vector<uint32_t>& items)
{
    // The typed null pointer is needed because T cannot be deduced from a bare nullptr. Without a
    // reset, items with the texts "5", none and "7" are read as 5, 5, 7.
    return ImportArrayWith(node, name, items, 0u, static_cast<const uint32_t*>(nullptr), ReadItem<uint32_t>);
}

TiXmlElement* ImportArray(TiXmlNode* node, const char* name, std::vector<float>& items)
{
    return ImportArrayWith(node, name, items, 0.0f, static_cast<const float*>(nullptr), ReadItem<float>);
}

TiXmlElement* ImportArray(TiXmlNode* node, const char* name, std::vector<NPVector2>& items)
{
    // Restarting at zero matters for partly filled items: one that has only x="3" reads as (3, 0)
    // and does not take y from the item before.
    return ImportArrayWith(node, name, items, NPVector2::Zero, &NPVector2::Zero, ReadItem<NPVector2>);
}

TiXmlElement* ImportArray(TiXmlNode* node, const char* name, std::vector<NPVector3>& items)
{
    return ImportArrayWith(node, name, items, NPVector3::Zero, &NPVector3::Zero, ReadItem<NPVector3>);
}

TiXmlElement* ImportArray(TiXmlNode* node, const char* name, std::vector<NPColor>& items)
{
    // Used both as the scratch item's first value and, by address, as the reset before each item.
    // An item that names only its alpha thus stays white in the other channels.
    static const NPColor start(1.0f, 1.0f, 1.0f, 1.0f);
    return ImportArrayWith(node, name, items, start, &start, ReadItem<NPColor>);
}

} // namespace NPXmlHelper

namespace {
// A packed colour 0xAARRGGBB from a number that may be out of range:
// negative and NaN values give 0, values past 32 bits the largest.
uint32_t PackedFromReal(double value)
{
    // Written as a negated comparison because comparisons with NaN are false; testing value <= 0.0
    // would let NaN through to the cast.
    if (!(value > 0.0))
        return 0;
    // This has to come before the cast, since converting a real beyond the integer's range is
    // undefined.
    if (value >= 4294967295.0)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(value); // truncates
}

// NPColor takes red, green, blue, alpha, while the packed form has alpha on top. 0xFF804000
// becomes about (0.502, 0.251, 0, 1).
NPColor UnpackColour(uint32_t packed)
{
    return NPColor(((packed >> 16) & 0xFF) / 255.0f, ((packed >> 8) & 0xFF) / 255.0f, (packed & 0xFF) / 255.0f,
                   ((packed >> 24) & 0xFF) / 255.0f);
}

// A packed colour attribute. It is read as a float, as the files have always
// been, so only 24 significant bits survive: the low bits of blue may change
// when alpha is not 0.
void ImportPackedAttri(const TiXmlElement* element, const char* name, NPColor& colour)
{
    float packed = 0.0f;
    // The upper limit in PackedFromReal matters here: 0xFFFFFFFF rounds up to 4294967296 as a
    // float and is brought back to 0xFFFFFFFF. Without a readable number the colour is left alone.
    if (NPXmlHelper::ImportAttri(element, name, packed))
        colour = UnpackColour(PackedFromReal(packed));
}

// Writes each field onto the value's element.
class XmlFieldWriter
{
public:
    // Offers the same four calls as XmlFieldReader, so a single Fields description serves both
    // directions. The element is not owned and may be null; the export forms then do nothing.
    explicit XmlFieldWriter(TiXmlElement* element) : m_element(element) {}
    template <class T>
    void attr(const char* name, const T& member)
    {
        NPXmlHelper::ExportAttri(m_element, name, member);
    }
    template <class T>
    void child(const char* name, const T& member)
    {
        // The member's type picks the overload, so a composite member such as a colour leads back
        // into WriteFields with its own element.
        NPXmlHelper::ExportValue(m_element, name, member);
    }
    template <class T>
    void array(const char* name, const std::vector<T>& items)
    {
        NPXmlHelper::ExportArray(m_element, name, items);
    }
    void frameFile(const char* name, uint32_t index) { NPXmlHelper::ExportFrame(m_element, name, index); }

private:
    TiXmlElement* m_element;
};

// Reads each field that is there; a missing one leaves its member.
class XmlFieldReader
{
public:
    // ReadFields creates a reader only for an element that exists. The results of the single reads
    // are dropped, so a caller cannot learn which fields were present.
    explicit XmlFieldReader(TiXmlElement* element) : m_element(element) {}
    template <class T>
    void attr(const char* name, T& member)
    {
        NPXmlHelper::ImportAttri(m_element, name, member);
    }
    template <class T>
    void child(const char* name, T& member)
    {
        NPXmlHelper::ImportValue(m_element, name, member);
    }
    template <class T>
    void array(const char* name, std::vector<T>& items)
    {
        // Items are appended, so a record that is to hold just the file's items must come in with
        // empty vectors.
        NPXmlHelper::ImportArray(m_element, name, items);
    }
    void frameFile(const char* name, uint32_t& index) { NPXmlHelper::ImportFrame(m_element, name, index); }

private:
    TiXmlElement* m_element;
};

// Sources that readers take before the fields, each field overriding them.
// False ends the read with the fields unread.
template <class T>
bool ReadBeforeFields(TiXmlElement*, T&)
{
    // The fallback for types without extra sources; the plain overloads below win over it for
    // their type. A new overload must be declared above ReadFields, otherwise this template is
    // chosen without any message.
    return true;
}

// The short text "x,y" (or "x,y,z"): exactly that many parts.
bool ReadBeforeFields(TiXmlElement* element, NPVector2& value)
{
    float parts[2];
    // The result only gives starting values: text "1,2" together with x="5" ends as (5, 2). A text
    // with another number of parts is skipped and the attributes still count.
    if (SplitReals(element->GetText(), 2, parts))
        value = NPVector2(parts[0], parts[1]);
    return true;
}

bool ReadBeforeFields(TiXmlElement* element, NPVector3& value)
{
    float parts[3];
    if (SplitReals(element->GetText(), 3, parts))
        value = NPVector3(parts[0], parts[1], parts[2]);
    return true;
}

// The short text "face,size,outline,artfile"; a text with another count of
// parts hides the attributes too.
bool ReadBeforeFields(TiXmlElement* element, NPFontInfoForm& value)
{
    const char* text = element->GetText();
    // No text at all is the normal attribute form, so the walk goes on; only a text with the wrong
    // number of parts stops it.
    if (text == nullptr)
        return true;
    const std::vector<std::string> parts = NPStringUtil::Split(text, ',');
    if (parts.size() != 4)
        return false;
    // Each part is read as a wide integer and then narrowed, so 4294967295 fits the unsigned
    // members. A part without a number gives 0 and does not keep the old value.
    value.face = static_cast<uint32_t>(ParseDecimal<long long>(parts[0].c_str()));
    value.size = static_cast<int32_t>(ParseDecimal<long long>(parts[1].c_str()));
    value.outline = static_cast<int32_t>(ParseDecimal<long long>(parts[2].c_str()));
    value.artfile = static_cast<uint32_t>(ParseDecimal<long long>(parts[3].c_str()));
    return true;
}

// Packed colour attributes, which the colour elements override.
bool ReadBeforeFields(TiXmlElement* element, NPFontDrawForm& value)
{
    ImportPackedAttri(element, "NormalColor", value.normalColor);
    ImportPackedAttri(element, "ShadowColor", value.shadowColor);
    ImportPackedAttri(element, "StrokeColor", value.strokeColor);
    return true;
}

// The frame file by folder and name (loading it) and the frame by "ID";
// "Resfile" and "Frameid" override them.
bool ReadBeforeFields(TiXmlElement* element, NPGUIFrameRefForm& value)
{
    std::string path, file;
    NPXmlHelper::ImportAttri(element, "Path", path);
    NPXmlHelper::ImportAttri(element, "File", file);
    NPXmlHelper::ImportAttri(element, "ID", value.frameId);
    // Either name is enough to start the lookup. When both are missing the index keeps what the
    // caller put there.
    if (!path.empty() || !file.empty()) {
        NPAssetFileTable* frames = NPAssetFileTable::Get(NPAssetFileTable::Frame);
        // The lookup runs before "Resfile" is read, so the named file is requested even when
        // "Resfile" then replaces the index. A missing frame table gives NO_FILE.
        value.fileIndex = frames ? frames->GetFileID(path, file, true) : NPXmlHelper::NO_FILE;
    }
    return true;
}

// Sources that readers take after the fields, overriding them.
template <class T>
void ReadAfterFields(TiXmlElement*, T&)
{}

// Child elements "x" and "y" in the unit form, one per axis.
void ReadAfterFields(TiXmlElement* element, NPGUIUnitVec2Form& value)
{
    // The override works per member, not per axis as a whole: with xk="0.5" xb="10" and a child
    // "x" holding only b="20", the axis ends as k 0.5 and b 20.
    NPXmlHelper::ImportValue(element, "x", value.x);
    NPXmlHelper::ImportValue(element, "y", value.y);
}

// The short text "flags,horzGap,normal,shadow,stroke", colours packed.
void ReadAfterFields(TiXmlElement* element, NPFontDrawForm& value)
{
    // The text has to stand before any colour elements, because GetText looks only at the first
    // child.
    const char* text = element->GetText();
    if (text == nullptr)
        return;
    const std::vector<std::string> parts = NPStringUtil::Split(text, ',');
    if (parts.size() != 5)
        return;
    // This short form has no place for the vertical gap, the shadow's orientation and width or the
    // stroke width, so these keep what the fields gave.
    value.drawFlag = static_cast<uint32_t>(ParseDecimal<long long>(parts[0].c_str()));
    value.horzGap = static_cast<int32_t>(ParseDecimal<long long>(parts[1].c_str()));
    // Read as double, which holds all 32 bits exactly: 4294901761 (0xFFFF0001) keeps its blue of
    // 1, which the float used for the packed attributes would lose.
    value.normalColor = UnpackColour(PackedFromReal(ParseDecimal<double>(parts[2].c_str())));
    value.shadowColor = UnpackColour(PackedFromReal(ParseDecimal<double>(parts[3].c_str())));
    value.strokeColor = UnpackColour(PackedFromReal(ParseDecimal<double>(parts[4].c_str())));
}

template <class T>
TiXmlElement* WriteFields(TiXmlNode* node, const char* name, const T& value)
{
    TiXmlElement* element = NPXmlHelper::ExportValue(node, name);
    XmlFieldWriter writer(element);
    // The cast is there because Fields takes a changeable value for the reader's sake. It holds
    // only as long as the writer's calls merely read their members.
    Fields(writer, const_cast<T&>(value));
    return element;
}

// Runs the sources from weakest to strongest: the early forms, the described fields, then the late
// forms. Members that no source names keep the caller's values, so defaults must be set before the
// call. The element is returned even when an early form ended the read.
template <class T>
TiXmlElement* ReadFields(TiXmlNode* node, const char* name, T& value)
{
    TiXmlElement* element = NPXmlHelper::ImportValue(node, name);
    // The null test must come first, since the early readers use the element without checking it.
    if (element == nullptr || !ReadBeforeFields(element, value))
        return element;
    XmlFieldReader reader(element);
    Fields(reader, value);
    ReadAfterFields(element, value);
    return element;
}
} // namespace

namespace NPXmlHelper {
// Composite values: the walk of their field description (NPValueFields.h).

TiXmlElement* ExportValue(TiXmlNode* node, const char* name, const NPRect& value)
{
    return WriteFields(node, name, value);
}
// A rectangle has no alternative forms, so just its attributes count, and an edge that is missing
// keeps its old value.
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, NPRect& value)
{
    return ReadFields(node, name, value);
}
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, const NPColor& value)
{
    return WriteFields(node, name, value);
}
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, NPColor& value)
{
    return ReadFields(node, name, value);
}
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, const NPVector2& value)
{
    return WriteFields(node, name, value);
}
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, NPVector2& value)
{
    return ReadFields(node, name, value);
}
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, const NPVector3& value)
{
    return WriteFields(node, name, value);
}
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, NPVector3& value)
{
    return ReadFields(node, name, value);
}
// Taking the record by reference lets types that derive from it be passed as they are; the members
// they add are not written.
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, const NPGUIUnitForm& value)
{
    return WriteFields(node, name, value);
}
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, NPGUIUnitForm& value)
{
    return ReadFields(node, name, value);
}
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, const NPGUIUnitVec2Form& value)
{
    return WriteFields(node, name, value);
}
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, NPGUIUnitVec2Form& value)
{
    return ReadFields(node, name, value);
}
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, const NPFontInfoForm& value)
{
    return WriteFields(node, name, value);
}
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, NPFontInfoForm& value)
{
    return ReadFields(node, name, value);
}
// Writes none of the short or packed forms that reading accepts, so saving a style that was read
// from them changes its spelling to attributes and colour elements.
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, const NPFontDrawForm& value)
{
    return WriteFields(node, name, value);
}
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, NPFontDrawForm& value)
{
    return ReadFields(node, name, value);
}
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, const NP2DSOLInfoForm& value)
{
    return WriteFields(node, name, value);
}
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, NP2DSOLInfoForm& value)
{
    return ReadFields(node, name, value);
}
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, const NPGUIFrameRefForm& value)
{
    return WriteFields(node, name, value);
}
// "ID" and "Frameid" fill the same member, and so do the named file and "Resfile"; when both are
// present the latter of each pair is kept.
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, NPGUIFrameRefForm& value)
{
    return ReadFields(node, name, value);
}
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, const NPGUIFrameRefWrapForm& value)
{
    return WriteFields(node, name, value);
}
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, NPGUIFrameRefWrapForm& value)
{
    return ReadFields(node, name, value);
}
// An array that is not animated is empty and leaves no container, so reading it back into a fresh
// record gives an empty array again.
TiXmlElement* ExportValue(TiXmlNode* node, const char* name, const NPGUIActorKeyDataForm& value)
{
    return WriteFields(node, name, value);
}
// Each array is read on its own, without comparing its length to the number of key frames. Code
// that indexes the value arrays by key depends on the file for matching lengths.
TiXmlElement* ImportValue(TiXmlNode* node, const char* name, NPGUIActorKeyDataForm& value)
{
    return ReadFields(node, name, value);
}
} // namespace NPXmlHelper
