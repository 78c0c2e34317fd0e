#include "SharingKeyedArchive.h"

#include "SharingPropertyList.h"

#include <algorithm>

namespace {

constexpr int64_t kArchiveVersion = 100000;
constexpr int kMaxDepth = 64;

} // namespace

std::optional<SharingBytes> SharingKeyedArchiver::archivedDataWithRootObject(const SharingCoding& root)
{
    SharingKeyedArchiver archiver;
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

uint64_t SharingKeyedArchiver::AddValue(SharingPlistValue value)
{
    m_objects.push_back(std::move(value));
    return m_objects.size() - 1;
}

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

uint64_t SharingKeyedArchiver::Add(const SharingCoding& object)
{
    // An object graph deeper than this is a cycle of the caller's making.
    if (m_depth >= kMaxDepth)
        return 0;
    const uint64_t uid = AddValue(SharingPlistValue::Dictionary{});
    SharingPlistValue::Dictionary fields;
    SharingPlistValue::Dictionary* outer = m_current;
    m_current = &fields;
    ++m_depth;
    object.encodeWithCoder(*this);
    --m_depth;
    m_current = outer;
    fields["$class"] = SharingPlistValue::Uid{ClassUid(object.className())};
    m_objects[uid] = SharingPlistValue(std::move(fields));
    return uid;
}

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

void SharingKeyedArchiver::encodePropertyList(const std::string& key, const SharingPlistValue& value)
{
    (*m_current)[key] = SharingPlistValue::Uid{AddPropertyList(value, m_depth)};
}

uint64_t SharingKeyedArchiver::AddPropertyList(const SharingPlistValue& value, int depth)
{
    if (depth >= kMaxDepth)
        return 0;
    switch (value.kind()) {
    case SharingPlistValue::Kind::Boolean:
    case SharingPlistValue::Kind::Integer:
    case SharingPlistValue::Kind::Real:
    case SharingPlistValue::Kind::String:
    case SharingPlistValue::Kind::Data:
        return AddValue(value);
    case SharingPlistValue::Kind::Date:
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

bool SharingKeyedUnarchiver::unarchiveRootObject(const SharingBytes& bytes, SharingCoding& into)
{
    const auto plist = SharingPropertyList::Read(bytes);
    if (!plist)
        return false;
    const SharingPlistValue* archiver = plist->find("$archiver");
    const SharingPlistValue* objects = plist->find("$objects");
    const SharingPlistValue* top = plist->find("$top");
    if (!archiver || !archiver->asString() || *archiver->asString() != "NSKeyedArchiver" || !objects ||
        !objects->asArray() || !top)
        return false;
    const SharingPlistValue* root = top->find("root");
    if (!root || !root->asUid())
        return false;
    SharingKeyedUnarchiver unarchiver(*objects->asArray());
    return unarchiver.Decode(root->asUid()->value, into);
}

const SharingPlistValue* SharingKeyedUnarchiver::Resolve(const SharingPlistValue* maybeUid) const
{
    if (!maybeUid)
        return nullptr;
    const auto* uid = maybeUid->asUid();
    if (!uid)
        return maybeUid;
    // UID 0 is "$null", the archive's nil.
    if (uid->value == 0 || uid->value >= m_objects.size())
        return nullptr;
    return &m_objects[uid->value];
}

std::string SharingKeyedUnarchiver::ClassName(const SharingPlistValue& object) const
{
    const SharingPlistValue* cls = Resolve(object.find("$class"));
    const SharingPlistValue* name = cls ? cls->find("$classname") : nullptr;
    return name && name->asString() ? *name->asString() : std::string();
}

bool SharingKeyedUnarchiver::Decode(uint64_t index, SharingCoding& into)
{
    if (index == 0 || index >= m_objects.size() || m_inProgress.size() >= size_t(kMaxDepth) ||
        std::find(m_inProgress.begin(), m_inProgress.end(), index) != m_inProgress.end())
        return false;
    const SharingPlistValue& object = m_objects[index];
    if (!object.asDictionary() || ClassName(object) != into.className())
        return false;
    const SharingPlistValue::Dictionary* outer = m_current;
    m_current = object.asDictionary();
    m_inProgress.push_back(index);
    const bool ok = into.initWithCoder(*this);
    m_inProgress.pop_back();
    m_current = outer;
    return ok;
}

bool SharingKeyedUnarchiver::containsValueForKey(const std::string& key) const
{
    return m_current && m_current->count(key) != 0;
}

std::optional<std::string> SharingKeyedUnarchiver::decodeString(const std::string& key) const
{
    if (!m_current)
        return std::nullopt;
    auto it = m_current->find(key);
    const SharingPlistValue* value = it == m_current->end() ? nullptr : Resolve(&it->second);
    if (!value || !value->asString())
        return std::nullopt;
    return *value->asString();
}

std::optional<SharingBytes> SharingKeyedUnarchiver::decodeData(const std::string& key) const
{
    if (!m_current)
        return std::nullopt;
    auto it = m_current->find(key);
    const SharingPlistValue* value = it == m_current->end() ? nullptr : Resolve(&it->second);
    if (!value || !value->asData())
        return std::nullopt;
    return *value->asData();
}

bool SharingKeyedUnarchiver::decodeBool(const std::string& key) const
{
    if (!m_current)
        return false;
    auto it = m_current->find(key);
    if (it == m_current->end())
        return false;
    if (const bool* b = it->second.asBool())
        return *b;
    if (const int64_t* i = it->second.asInteger())
        return *i != 0;
    return false;
}

int64_t SharingKeyedUnarchiver::decodeInteger(const std::string& key) const
{
    if (!m_current)
        return 0;
    auto it = m_current->find(key);
    if (it == m_current->end())
        return 0;
    if (const int64_t* i = it->second.asInteger())
        return *i;
    if (const bool* b = it->second.asBool())
        return *b ? 1 : 0;
    return 0;
}

int32_t SharingKeyedUnarchiver::decodeInt32(const std::string& key) const
{
    return static_cast<int32_t>(decodeInteger(key));
}

double SharingKeyedUnarchiver::decodeDouble(const std::string& key) const
{
    if (!m_current)
        return 0;
    auto it = m_current->find(key);
    if (it == m_current->end())
        return 0;
    if (const double* d = it->second.asReal())
        return *d;
    if (const int64_t* i = it->second.asInteger())
        return double(*i);
    return 0;
}

std::string SharingKeyedUnarchiver::classNameForKey(const std::string& key) const
{
    if (!m_current)
        return std::string();
    auto it = m_current->find(key);
    const SharingPlistValue* value = it == m_current->end() ? nullptr : Resolve(&it->second);
    return value && value->asDictionary() ? ClassName(*value) : std::string();
}

bool SharingKeyedUnarchiver::decodeObject(const std::string& key, SharingCoding& into)
{
    if (!m_current)
        return false;
    auto it = m_current->find(key);
    if (it == m_current->end() || !it->second.asUid())
        return false;
    return Decode(it->second.asUid()->value, into);
}

std::optional<SharingPlistValue> SharingKeyedUnarchiver::decodePropertyList(const std::string& key)
{
    if (!m_current)
        return std::nullopt;
    auto it = m_current->find(key);
    if (it == m_current->end())
        return std::nullopt;
    return DecodePropertyList(&it->second);
}

std::optional<SharingPlistValue> SharingKeyedUnarchiver::DecodePropertyList(const SharingPlistValue* value)
{
    if (!value)
        return std::nullopt;
    if (const SharingPlistValue::Uid* uid = value->asUid()) {
        if (uid->value == 0 || uid->value >= m_objects.size() || m_inProgress.size() >= size_t(kMaxDepth) ||
            std::find(m_inProgress.begin(), m_inProgress.end(), uid->value) != m_inProgress.end())
            return std::nullopt;
        m_inProgress.push_back(uid->value);
        std::optional<SharingPlistValue> decoded = DecodePropertyList(&m_objects[uid->value]);
        m_inProgress.pop_back();
        return decoded;
    }
    switch (value->kind()) {
    case SharingPlistValue::Kind::Boolean:
    case SharingPlistValue::Kind::Integer:
    case SharingPlistValue::Kind::Real:
    case SharingPlistValue::Kind::Date:
    case SharingPlistValue::Kind::String:
    case SharingPlistValue::Kind::Data:
        return *value;
    case SharingPlistValue::Kind::Array:
    case SharingPlistValue::Kind::Uid:
        return std::nullopt;
    case SharingPlistValue::Kind::Dictionary:
        break;
    }
    const std::string cls = ClassName(*value);
    const SharingPlistValue* members = value->find("NS.objects");
    if (cls == "NSDictionary" || cls == "NSMutableDictionary") {
        const SharingPlistValue* keys = value->find("NS.keys");
        if (!keys || !keys->asArray() || !members || !members->asArray() ||
            keys->asArray()->size() != members->asArray()->size())
            return std::nullopt;
        SharingPlistValue::Dictionary out;
        for (size_t i = 0; i < keys->asArray()->size(); ++i) {
            std::optional<SharingPlistValue> name = DecodePropertyList(&(*keys->asArray())[i]);
            std::optional<SharingPlistValue> member = DecodePropertyList(&(*members->asArray())[i]);
            if (name && name->asString() && member)
                out[*name->asString()] = std::move(*member);
        }
        return SharingPlistValue(std::move(out));
    }
    if (cls == "NSArray" || cls == "NSMutableArray") {
        if (!members || !members->asArray())
            return std::nullopt;
        SharingPlistValue::Array out;
        for (const SharingPlistValue& member : *members->asArray())
            if (std::optional<SharingPlistValue> decoded = DecodePropertyList(&member))
                out.push_back(std::move(*decoded));
        return SharingPlistValue(std::move(out));
    }
    if (cls == "NSString" || cls == "NSMutableString") {
        const SharingPlistValue* text = value->find("NS.string");
        if (text && text->asString())
            return *text;
        return std::nullopt;
    }
    if (cls == "NSDate") {
        const SharingPlistValue* time = value->find("NS.time");
        if (time && time->asReal())
            return SharingPlistValue(SharingPlistValue::DateValue{*time->asReal()});
        return std::nullopt;
    }
    return std::nullopt;
}
