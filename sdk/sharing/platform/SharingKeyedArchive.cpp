/*
 * Writes and reads keyed archives: a property list whose "$objects" table holds the values and
 * whose fields refer to them by index, with index 0 standing for nil. When archiving, an object
 * gets a slot, encodes its fields into the dictionary at m_current and is then stored in that
 * slot. When unarchiving, Decode points m_current at an object's dictionary and lets the object
 * read its fields by key. Both directions save and restore m_current around nested objects.
 * Reading is bounded by depth, a list of objects in progress and two budgets whose exhaustion
 * fails the whole read.
 */
#include "SharingKeyedArchive.h"

#include "SharingPropertyList.h"

#include <algorithm>

namespace {

constexpr int64_t kArchiveVersion = 100000;
// Shared by the archiver and the unarchiver, so both stop at the same nesting.
constexpr int kArchiveMaxDepth = 64;
// Bytes a read may copy beyond eight times the archive's size.
constexpr size_t kExtraByteBudget = size_t(1) << 20;

} // namespace

std::optional<SharingBytes> SharingKeyedArchiver::archivedDataWithRootObject(const SharingCoding& root)
{
    SharingKeyedArchiver archiver;
    // Takes index 0 before anything else is added, so no real object can get the index that means
    // nil.
    archiver.m_objects.push_back(SharingPlistValue("$null"));
    const uint64_t rootUid = archiver.Add(root);
    if (rootUid == 0)
        return std::nullopt;
    SharingPlistValue::Dictionary archive{
        {"$archiver", "NSKeyedArchiver"},
        {"$version", kArchiveVersion},
        {"$top", SharingPlistValue::Dictionary{{"root", SharingPlistValue::Uid{rootUid}}}},
        {"$objects", std::move(archiver.m_objects)},
    };
    return SharingPropertyList::WriteBinary(SharingPlistValue(std::move(archive)));
}

// Same envelope as for an object, but the root is a plain value. A root of kind Uid has no
// archived form and gives nothing.
std::optional<SharingBytes> SharingKeyedArchiver::archivedDataWithRootPropertyList(const SharingPlistValue& root)
{
    SharingKeyedArchiver archiver;
    archiver.m_objects.push_back(SharingPlistValue("$null"));
    // Example: the array ["a", true] fills slot 1 with the array, 2 with "a", 3 with true and 4
    // with the NSArray class record; the root is 1.
    const uint64_t rootUid = archiver.AddPropertyList(root, 0);
    if (rootUid == 0)
        return std::nullopt;
    SharingPlistValue::Dictionary archive{
        {"$archiver", "NSKeyedArchiver"},
        {"$version", kArchiveVersion},
        {"$top", SharingPlistValue::Dictionary{{"root", SharingPlistValue::Uid{rootUid}}}},
        {"$objects", std::move(archiver.m_objects)},
    };
    return SharingPropertyList::WriteBinary(SharingPlistValue(std::move(archive)));
}

// Each call adds a new NSNull object, while the class record is shared. An NSNull is a real member
// of a collection, unlike index 0.
uint64_t SharingKeyedArchiver::AddNull()
{
    return AddValue(SharingPlistValue::Dictionary{{"$class", SharingPlistValue::Uid{ClassUid("NSNull")}}});
}

// Appends without looking for an equal value, so repeated strings take a slot each. The returned
// index stays valid because slots are never removed.
uint64_t SharingKeyedArchiver::AddValue(SharingPlistValue value)
{
    m_objects.push_back(std::move(value));
    return m_objects.size() - 1;
}

// Returns the index of the class record, adding it on first use. Later objects of the same class
// refer to the same record.
uint64_t SharingKeyedArchiver::ClassUid(const std::string& name)
{
    auto it = m_classes.find(name);
    if (it != m_classes.end())
        return it->second;
    const uint64_t uid = AddValue(SharingPlistValue::Dictionary{
        {"$classname", name},
        {"$classes", SharingPlistValue::Array{name, "NSObject"}},
    });
    m_classes[name] = uid;
    return uid;
}

// Archives one object and, through its encodeWithCoder, all that it refers to. Beyond the depth
// limit it returns 0, so the field of the enclosing object becomes nil and archiving goes on.
uint64_t SharingKeyedArchiver::Add(const SharingCoding& object)
{
    // An object graph deeper than this is a cycle of the caller's making.
    if (m_depth >= kArchiveMaxDepth)
        return 0;
    // The empty dictionary reserves the index, so the object is numbered before its members; the
    // real fields replace it below.
    const uint64_t uid = AddValue(SharingPlistValue::Dictionary{});
    SharingPlistValue::Dictionary fields;
    // Nested encodeObject calls come back here and redirect m_current, so the enclosing object's
    // dictionary has to be restored before it writes its next field.
    SharingPlistValue::Dictionary* outer = m_current;
    m_current = &fields;
    ++m_depth;
    object.encodeWithCoder(*this);
    --m_depth;
    m_current = outer;
    // Set after the object's own fields, so it wins over a field of the same name.
    fields["$class"] = SharingPlistValue::Uid{ClassUid(object.className())};
    m_objects[uid] = SharingPlistValue(std::move(fields));
    return uid;
}

// Text and data are stored in slots of their own and the field holds only the index; an absent
// value becomes index 0. Numbers and booleans are written directly into the field instead.
void SharingKeyedArchiver::encodeObject(const std::string& key, const std::optional<std::string>& text)
{
    (*m_current)[key] = SharingPlistValue::Uid{text ? AddValue(*text) : 0};
}

void SharingKeyedArchiver::encodeObject(const std::string& key, const SharingCoding* object)
{
    (*m_current)[key] = SharingPlistValue::Uid{object ? Add(*object) : 0};
}

void SharingKeyedArchiver::encodeData(const std::string& key, const std::optional<SharingBytes>& data)
{
    (*m_current)[key] = SharingPlistValue::Uid{data ? AddValue(*data) : 0};
}

void SharingKeyedArchiver::encodeBool(const std::string& key, bool value)
{
    (*m_current)[key] = value;
}

void SharingKeyedArchiver::encodeInt32(const std::string& key, int32_t value)
{
    (*m_current)[key] = int64_t(value);
}

void SharingKeyedArchiver::encodeInteger(const std::string& key, int64_t value)
{
    (*m_current)[key] = value;
}

void SharingKeyedArchiver::encodeDouble(const std::string& key, double value)
{
    (*m_current)[key] = value;
}

// Passes the current object depth on, so the nesting of the value counts on top of the objects
// around it.
void SharingKeyedArchiver::encodePropertyList(const std::string& key, const SharingPlistValue& value)
{
    (*m_current)[key] = SharingPlistValue::Uid{AddPropertyList(value, m_depth)};
}

// Archives a list whose entries may be absent. Absent entries become NSNull so that the others
// keep their positions; decodeArray turns them back into empty entries.
void SharingKeyedArchiver::encodeArray(const std::string& key, const std::vector<std::optional<SharingPlistValue>>& entries)
{
    if (m_depth >= kArchiveMaxDepth) {
        (*m_current)[key] = SharingPlistValue::Uid{0};
        return;
    }
    const uint64_t uid = AddValue(SharingPlistValue::Dictionary{});
    SharingPlistValue::Array members;
    for (const std::optional<SharingPlistValue>& entry : entries) {
        const uint64_t member = entry ? AddPropertyList(*entry, m_depth + 1) : 0;
        // Entries that AddPropertyList cannot store, because they are too deep or of kind Uid,
        // also end up as NSNull.
        members.emplace_back(SharingPlistValue::Uid{member != 0 ? member : AddNull()});
    }
    // The right side runs first in C++17 and may append a class record, so the slot is addressed
    // by index and not through a reference taken earlier.
    m_objects[uid] = SharingPlistValue::Dictionary{{"NS.objects", std::move(members)},
                                                   {"$class", SharingPlistValue::Uid{ClassUid("NSArray")}}};
    (*m_current)[key] = SharingPlistValue::Uid{uid};
}

// Stores the text as a URL object with a nil base, which is the only form of URL object that
// decodeURL accepts.
void SharingKeyedArchiver::encodeURL(const std::string& key, const std::optional<std::string>& url)
{
    if (!url) {
        (*m_current)[key] = SharingPlistValue::Uid{0};
        return;
    }
    const uint64_t uid = AddValue(SharingPlistValue::Dictionary{});
    const uint64_t text = AddValue(*url);
    m_objects[uid] = SharingPlistValue::Dictionary{{"NS.base", SharingPlistValue::Uid{0}},
                                                   {"NS.relative", SharingPlistValue::Uid{text}},
                                                   {"$class", SharingPlistValue::Uid{ClassUid("NSURL")}}};
    (*m_current)[key] = SharingPlistValue::Uid{uid};
}

// Adds a plain value and everything in it to the table and returns its index. It returns 0 for
// values nested too deeply and for UIDs, so inside a collection such a member turns into a nil
// reference.
uint64_t SharingKeyedArchiver::AddPropertyList(const SharingPlistValue& value, int depth)
{
    if (depth >= kArchiveMaxDepth)
        return 0;
    switch (value.kind()) {
    case SharingPlistValue::Kind::Boolean:
    case SharingPlistValue::Kind::Integer:
    case SharingPlistValue::Kind::Real:
    case SharingPlistValue::Kind::String:
    case SharingPlistValue::Kind::Data:
        return AddValue(value);
    case SharingPlistValue::Kind::Date:
        // Dates are wrapped as objects holding their seconds; DecodePropertyList unwraps them
        // again.
        return AddValue(SharingPlistValue::Dictionary{{"NS.time", value.asDate()->seconds},
                                                      {"$class", SharingPlistValue::Uid{ClassUid("NSDate")}}});
    case SharingPlistValue::Kind::Array: {
        // The collection's slot comes first, as the phone's archiver numbers
        // a container before its members.
        const uint64_t uid = AddValue(SharingPlistValue::Dictionary{});
        SharingPlistValue::Array members;
        for (const SharingPlistValue& member : *value.asArray())
            members.push_back(SharingPlistValue::Uid{AddPropertyList(member, depth + 1)});
        m_objects[uid] = SharingPlistValue::Dictionary{{"NS.objects", std::move(members)},
                                                       {"$class", SharingPlistValue::Uid{ClassUid("NSArray")}}};
        return uid;
    }
    case SharingPlistValue::Kind::Dictionary: {
        const uint64_t uid = AddValue(SharingPlistValue::Dictionary{});
        SharingPlistValue::Array keys;
        SharingPlistValue::Array members;
        for (const auto& entry : *value.asDictionary()) {
            // Key and value slots alternate in the table, but the two lists stay parallel:
            // position i in both belongs to the same entry.
            keys.push_back(SharingPlistValue::Uid{AddValue(entry.first)});
            members.push_back(SharingPlistValue::Uid{AddPropertyList(entry.second, depth + 1)});
        }
        m_objects[uid] =
            SharingPlistValue::Dictionary{{"NS.keys", std::move(keys)},
                                          {"NS.objects", std::move(members)},
                                          {"$class", SharingPlistValue::Uid{ClassUid("NSDictionary")}}};
        return uid;
    }
    case SharingPlistValue::Kind::Uid:
        break;
    }
    return 0;
}

// Budgets scale with the input so that shared references may be read repeatedly, though not
// endlessly. An archive of 1000 bytes may yield 8000 + 1048576 bytes. The lower bound gives tiny
// archives some room.
SharingKeyedUnarchiver::SharingKeyedUnarchiver(const SharingPlistValue::Array& objects, size_t inputBytes)
    : m_objects(objects),
      m_nodeBudget(std::max(objects.size() * kNodesPerObject, kMinNodeBudget)),
      m_byteBudget(inputBytes * 8 + kExtraByteBudget)
{
}

// Charges one node and the given bytes. Once it fails, m_exhausted stays set and every later
// charge fails too, so callers can tell a spent budget from a missing field even after getting an
// empty result.
bool SharingKeyedUnarchiver::Spend(size_t bytes) const
{
    if (m_exhausted || m_nodeBudget == 0 || bytes > m_byteBudget) {
        m_exhausted = true;
        return false;
    }
    --m_nodeBudget;
    m_byteBudget -= bytes;
    return true;
}

// Parses the bytes and checks the envelope. On success "$objects" is known to be an array, which
// is why the callers dereference it without asking. The root index is not checked for range here;
// Referenced does that.
std::optional<SharingPlistValue> SharingKeyedUnarchiver::ReadArchive(const SharingBytes& bytes, uint64_t& root)
{
    // Read accepts XML as well as binary property lists, so an archive may come in either form.
    std::optional<SharingPlistValue> plist = SharingPropertyList::Read(bytes);
    if (!plist)
        return std::nullopt;
    const SharingPlistValue* archiver = plist->find("$archiver");
    const SharingPlistValue* objects = plist->find("$objects");
    const SharingPlistValue* top = plist->find("$top");
    if (!archiver || !archiver->asString() || *archiver->asString() != "NSKeyedArchiver" || !objects ||
        !objects->asArray() || !top)
        return std::nullopt;
    const SharingPlistValue* rootUid = top->find("root");
    if (!rootUid || !rootUid->asUid())
        return std::nullopt;
    root = rootUid->asUid()->value;
    return plist;
}

bool SharingKeyedUnarchiver::unarchiveRootObject(const SharingBytes& bytes, SharingCoding& into)
{
    uint64_t root = 0;
    const std::optional<SharingPlistValue> plist = ReadArchive(bytes, root);
    if (!plist)
        return false;
    SharingKeyedUnarchiver unarchiver(*plist->find("$objects")->asArray(), bytes.size());
    // An object may treat an empty field as optional and report success, so the budget is asked
    // about separately.
    return unarchiver.Decode(root, into) && !unarchiver.m_exhausted;
}

// For callers that do not know the class in advance: the archive names it and the maker supplies
// an empty object or none.
std::shared_ptr<SharingCoding> SharingKeyedUnarchiver::unarchiveRootObject(const SharingBytes& bytes,
                                                                           const Maker& make)
{
    uint64_t root = 0;
    const std::optional<SharingPlistValue> plist = ReadArchive(bytes, root);
    if (!plist || !make)
        return nullptr;
    const SharingPlistValue::Array& objects = *plist->find("$objects")->asArray();
    const SharingPlistValue* rootObject = Referenced(objects, root);
    if (!rootObject)
        return nullptr;
    SharingKeyedUnarchiver unarchiver(objects, bytes.size());
    const std::string name = unarchiver.ClassName(*rootObject);
    if (name.empty())
        return nullptr;
    std::shared_ptr<SharingCoding> object = make(name);
    // Decode compares the class name again, so the maker must return an object whose className()
    // equals the name it was given.
    if (!object || !unarchiver.Decode(root, *object) || unarchiver.m_exhausted)
        return nullptr;
    return object;
}

std::optional<SharingPlistValue> SharingKeyedUnarchiver::unarchivePropertyList(const SharingBytes& bytes)
{
    uint64_t root = 0;
    const std::optional<SharingPlistValue> plist = ReadArchive(bytes, root);
    if (!plist)
        return std::nullopt;
    SharingKeyedUnarchiver unarchiver(*plist->find("$objects")->asArray(), bytes.size());
    // Wrapped as a reference so that the root also enters m_inProgress, and a member pointing back
    // to it is noticed.
    const SharingPlistValue rootRef(SharingPlistValue::Uid{root});
    std::optional<SharingPlistValue> value = unarchiver.DecodePropertyList(&rootRef);
    if (unarchiver.m_exhausted)
        return std::nullopt;
    return value;
}

// Parses the archive but decodes no object; empty text stands for a damaged archive as well as for
// a root without a class.
std::string SharingKeyedUnarchiver::rootClassName(const SharingBytes& bytes)
{
    uint64_t root = 0;
    const std::optional<SharingPlistValue> plist = ReadArchive(bytes, root);
    if (!plist)
        return std::string();
    const SharingPlistValue::Array& objects = *plist->find("$objects")->asArray();
    const SharingPlistValue* rootObject = Referenced(objects, root);
    if (!rootObject)
        return std::string();
    SharingKeyedUnarchiver unarchiver(objects, bytes.size());
    return unarchiver.ClassName(*rootObject);
}

const SharingPlistValue* SharingKeyedUnarchiver::Referenced(const SharingPlistValue::Array& objects, uint64_t uid)
{
    // UID 0 is "$null", the archive's nil.
    if (uid == 0 || uid >= objects.size())
        return nullptr;
    return &objects[uid];
}

// Accepts a field whether its value is inline or referenced. A nil reference gives null just like
// a missing field. Only one step is followed.
const SharingPlistValue* SharingKeyedUnarchiver::Resolve(const SharingPlistValue* maybeUid) const
{
    if (!maybeUid)
        return nullptr;
    const auto* uid = maybeUid->asUid();
    return uid ? Referenced(m_objects, uid->value) : maybeUid;
}

std::string SharingKeyedUnarchiver::ClassName(const SharingPlistValue& object) const
{
    const SharingPlistValue* cls = Resolve(object.find("$class"));
    const SharingPlistValue* name = cls ? cls->find("$classname") : nullptr;
    return name && name->asString() ? *name->asString() : std::string();
}

// Fills the object from the slot at the index. It refuses nil, an index out of range, a class
// other than the object's own and an object that is already being decoded further up.
bool SharingKeyedUnarchiver::Decode(uint64_t index, SharingCoding& into)
{
    const SharingPlistValue* object = Referenced(m_objects, index);
    // The search covers only the current path, so two fields may share an object, while a cycle
    // fails at its first repeat.
    if (!object || m_inProgress.size() >= size_t(kArchiveMaxDepth) ||
        std::find(m_inProgress.begin(), m_inProgress.end(), index) != m_inProgress.end())
        return false;
    if (!object->asDictionary() || ClassName(*object) != into.className() || !Spend(0))
        return false;
    // Saved because initWithCoder may decode nested objects through this same unarchiver and then
    // go on reading its own fields.
    const SharingPlistValue::Dictionary* outer = m_current;
    m_current = object->asDictionary();
    m_inProgress.push_back(index);
    const bool ok = into.initWithCoder(*this);
    m_inProgress.pop_back();
    m_current = outer;
    return ok && !m_exhausted;
}

// Looks in the object being decoded. Outside Decode there is none, so every key is absent.
const SharingPlistValue* SharingKeyedUnarchiver::Find(const std::string& key) const
{
    if (!m_current)
        return nullptr;
    auto it = m_current->find(key);
    return it == m_current->end() ? nullptr : &it->second;
}

bool SharingKeyedUnarchiver::containsValueForKey(const std::string& key) const
{
    return Find(key) != nullptr;
}

std::optional<std::string> SharingKeyedUnarchiver::decodeString(const std::string& key) const
{
    const SharingPlistValue* value = Resolve(Find(key));
    // The charge comes last, so a missing or wrongly typed field costs nothing, and it comes
    // before the copy.
    if (!value || !value->asString() || !Spend(value->asString()->size()))
        return std::nullopt;
    return *value->asString();
}

std::optional<SharingBytes> SharingKeyedUnarchiver::decodeData(const std::string& key) const
{
    const SharingPlistValue* value = Resolve(Find(key));
    if (!value || !value->asData() || !Spend(value->asData()->size()))
        return std::nullopt;
    return *value->asData();
}

// Reads inline values only. An integer counts as true unless it is 0; absent and other kinds give
// false, so containsValueForKey is needed to tell them apart.
bool SharingKeyedUnarchiver::decodeBool(const std::string& key) const
{
    const SharingPlistValue* value = Find(key);
    if (!value)
        return false;
    if (const bool* b = value->asBool())
        return *b;
    if (const int64_t* i = value->asInteger())
        return *i != 0;
    return false;
}

// A boolean reads as 1 or 0; a real number is not converted and gives 0.
int64_t SharingKeyedUnarchiver::decodeInteger(const std::string& key) const
{
    const SharingPlistValue* value = Find(key);
    if (!value)
        return 0;
    if (const int64_t* i = value->asInteger())
        return *i;
    if (const bool* b = value->asBool())
        return *b ? 1 : 0;
    return 0;
}

int32_t SharingKeyedUnarchiver::decodeInt32(const std::string& key) const
{
    return static_cast<int32_t>(decodeInteger(key));
}

double SharingKeyedUnarchiver::decodeDouble(const std::string& key) const
{
    const SharingPlistValue* value = Find(key);
    if (!value)
        return 0;
    if (const double* d = value->asReal())
        return *d;
    // Whole numbers may be stored as integers, so they are accepted here.
    if (const int64_t* i = value->asInteger())
        return double(*i);
    return 0;
}

// Lets a caller learn the class of a nested object before choosing what to pass to decodeObject.
std::string SharingKeyedUnarchiver::classNameForKey(const std::string& key) const
{
    const SharingPlistValue* value = Resolve(Find(key));
    return value && value->asDictionary() ? ClassName(*value) : std::string();
}

bool SharingKeyedUnarchiver::decodeObject(const std::string& key, SharingCoding& into)
{
    // Taken without Resolve because Decode needs the index itself for its cycle check; an inline
    // dictionary is refused.
    const SharingPlistValue* value = Find(key);
    if (!value || !value->asUid())
        return false;
    return Decode(value->asUid()->value, into);
}

std::optional<SharingPlistValue> SharingKeyedUnarchiver::decodePropertyList(const std::string& key)
{
    const SharingPlistValue* value = Find(key);
    if (!value)
        return std::nullopt;
    return DecodePropertyList(value);
}

// Counterpart of encodeArray. The result has one entry per archived member, so positions are kept:
// NSNull and members that cannot be decoded become empty entries. A spent budget drops the whole
// list.
std::optional<std::vector<std::optional<SharingPlistValue>>> SharingKeyedUnarchiver::decodeArray(const std::string& key)
{
    const SharingPlistValue* list = Resolve(Find(key));
    if (!list || !list->asDictionary() || !Spend(0))
        return std::nullopt;
    const std::string cls = ClassName(*list);
    const SharingPlistValue* members = list->find("NS.objects");
    if ((cls != "NSArray" && cls != "NSMutableArray") || !members || !members->asArray())
        return std::nullopt;
    std::vector<std::optional<SharingPlistValue>> out;
    for (const SharingPlistValue& member : *members->asArray()) {
        // NSNull has to be recognised here, because DecodePropertyList gives nothing for it and
        // would not charge it differently from a damaged member.
        const SharingPlistValue* target = Resolve(&member);
        if (target && target->asDictionary() && ClassName(*target) == "NSNull") {
            if (!Spend(0))
                return std::nullopt;
            out.emplace_back();
            continue;
        }
        out.push_back(DecodePropertyList(&member));
        if (m_exhausted)
            return std::nullopt;
    }
    return out;
}

std::optional<std::string> SharingKeyedUnarchiver::decodeURL(const std::string& key)
{
    const SharingPlistValue* url = Resolve(Find(key));
    if (!url)
        return std::nullopt;
    // Plain text is accepted as a URL too; decodeString does the charging.
    if (url->asString())
        return decodeString(key);
    if (!url->asDictionary() || ClassName(*url) != "NSURL")
        return std::nullopt;
    // A relative URL would need its base resolved; the SDKs only archive
    // absolute ones.
    if (Resolve(url->find("NS.base")))
        return std::nullopt;
    const SharingPlistValue* text = Resolve(url->find("NS.relative"));
    if (!text || !text->asString() || !Spend(text->asString()->size()))
        return std::nullopt;
    return *text->asString();
}

// Rebuilds a plain value from its archived form, following references and unwrapping the
// collection, string and date classes. An empty result means nil, an unsupported class, a cycle or
// a spent budget; collections look at m_exhausted to separate the last from the others.
std::optional<SharingPlistValue> SharingKeyedUnarchiver::DecodePropertyList(const SharingPlistValue* value)
{
    if (!value)
        return std::nullopt;
    if (const SharingPlistValue::Uid* uid = value->asUid()) {
        const SharingPlistValue* target = Referenced(m_objects, uid->value);
        if (!target || m_inProgress.size() >= size_t(kArchiveMaxDepth) ||
            std::find(m_inProgress.begin(), m_inProgress.end(), uid->value) != m_inProgress.end())
            return std::nullopt;
        // Marks the slot while its content is decoded. The mark is removed afterwards, so the same
        // slot may be used again by a sibling.
        m_inProgress.push_back(uid->value);
        std::optional<SharingPlistValue> decoded = DecodePropertyList(target);
        m_inProgress.pop_back();
        return decoded;
    }
    switch (value->kind()) {
    case SharingPlistValue::Kind::Boolean:
    case SharingPlistValue::Kind::Integer:
    case SharingPlistValue::Kind::Real:
    case SharingPlistValue::Kind::Date:
        if (!Spend(8))
            return std::nullopt;
        return *value;
    case SharingPlistValue::Kind::String:
        if (!Spend(value->asString()->size()))
            return std::nullopt;
        return *value;
    case SharingPlistValue::Kind::Data:
        if (!Spend(value->asData()->size()))
            return std::nullopt;
        return *value;
    // Archived collections are objects with a class, so a bare array is not accepted as a value.
    // References were already handled above.
    case SharingPlistValue::Kind::Array:
    case SharingPlistValue::Kind::Uid:
        return std::nullopt;
    case SharingPlistValue::Kind::Dictionary:
        break;
    }
    if (!Spend(0))
        return std::nullopt;
    const std::string cls = ClassName(*value);
    const SharingPlistValue* members = value->find("NS.objects");
    if (cls == "NSDictionary" || cls == "NSMutableDictionary") {
        const SharingPlistValue* keys = value->find("NS.keys");
        // The lists are paired by position, so differing lengths make the entries meaningless.
        if (!keys || !keys->asArray() || !members || !members->asArray() ||
            keys->asArray()->size() != members->asArray()->size())
            return std::nullopt;
        SharingPlistValue::Dictionary out;
        for (size_t i = 0; i < keys->asArray()->size(); ++i) {
            std::optional<SharingPlistValue> name = DecodePropertyList(&(*keys->asArray())[i]);
            std::optional<SharingPlistValue> member = DecodePropertyList(&(*members->asArray())[i]);
            if (m_exhausted)
                return std::nullopt;
            // An entry with a nil or undecodable value, or a key that is not text, is left out and
            // the rest is kept. A repeated key keeps its last value.
            if (name && name->asString() && member)
                out[*name->asString()] = std::move(*member);
        }
        return SharingPlistValue(std::move(out));
    }
    if (cls == "NSArray" || cls == "NSMutableArray") {
        if (!members || !members->asArray())
            return std::nullopt;
        SharingPlistValue::Array out;
        for (const SharingPlistValue& member : *members->asArray()) {
            std::optional<SharingPlistValue> decoded = DecodePropertyList(&member);
            if (m_exhausted)
                return std::nullopt;
            // Members without a value are skipped, so later ones move up; decodeArray is the
            // variant that keeps positions.
            if (decoded)
                out.push_back(std::move(*decoded));
        }
        return SharingPlistValue(std::move(out));
    }
    if (cls == "NSString" || cls == "NSMutableString") {
        const SharingPlistValue* text = value->find("NS.string");
        // The text is charged on top of the node already paid for the object around it.
        if (text && text->asString() && Spend(text->asString()->size()))
            return *text;
        return std::nullopt;
    }
    if (cls == "NSDate") {
        const SharingPlistValue* time = value->find("NS.time");
        // The seconds must be stored as a real number, as AddPropertyList writes them.
        if (time && time->asReal())
            return SharingPlistValue(SharingPlistValue::DateValue{*time->asReal()});
        return std::nullopt;
    }
    return std::nullopt;
}
