#pragma once

#include "SharingPlistValue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class SharingKeyedArchiver;
class SharingKeyedUnarchiver;

// An object that keyed archives can hold (the phone's NSCoding): it names its
// class, writes its fields under keys and reads them back. A key that is
// missing reads as zero, false or nothing.
class SharingCoding
{
public:
    virtual ~SharingCoding() = default;
    virtual std::string className() const = 0;
    virtual void encodeWithCoder(SharingKeyedArchiver& coder) const = 0;
    // False refuses the archive (a field of the wrong kind the object cannot
    // do without); most objects take what is there and return true.
    virtual bool initWithCoder(SharingKeyedUnarchiver& coder) = 0;
};

// Writes keyed archives in the phone archiver's layout: a binary property list
// {"$archiver": "NSKeyedArchiver", "$version": 100000, "$top": {"root": UID},
// "$objects": ["$null", ...]} where objects and texts are entries of
// "$objects" referred to by UID, and numbers and flags stand in their
// object's dictionary.
class SharingKeyedArchiver
{
public:
    static std::optional<SharingBytes> archivedDataWithRootObject(const SharingCoding& root);
    // An archive whose root is a property-list value in the collection forms
    // of encodePropertyList; nothing for a value that has none (a bare UID).
    static std::optional<SharingBytes> archivedDataWithRootPropertyList(const SharingPlistValue& root);

    void encodeObject(const std::string& key, const std::optional<std::string>& text);
    void encodeObject(const std::string& key, const SharingCoding* object);
    void encodeData(const std::string& key, const std::optional<SharingBytes>& data);
    void encodeBool(const std::string& key, bool value);
    void encodeInt32(const std::string& key, int32_t value);
    void encodeInteger(const std::string& key, int64_t value);
    void encodeDouble(const std::string& key, double value);
    // A property-list value as the platform's collection objects: texts,
    // data and numbers as they stand, dictionaries as "NSDictionary"
    // ("NS.keys", "NS.objects"), arrays as "NSArray" ("NS.objects"), dates
    // as "NSDate" ("NS.time").
    void encodePropertyList(const std::string& key, const SharingPlistValue& value);
    // A list as "NSArray" whose absent entries are "NSNull" objects.
    void encodeArray(const std::string& key, const std::vector<std::optional<SharingPlistValue>>& entries);
    // A URL as "NSURL" ("NS.base" nil, "NS.relative" the text); nothing
    // stores nil.
    void encodeURL(const std::string& key, const std::optional<std::string>& url);

private:
    SharingKeyedArchiver() = default;
    uint64_t AddPropertyList(const SharingPlistValue& value, int depth);
    uint64_t Add(const SharingCoding& object);
    uint64_t AddValue(SharingPlistValue value);
    uint64_t AddNull();
    uint64_t ClassUid(const std::string& name);

    SharingPlistValue::Array m_objects;
    std::map<std::string, uint64_t> m_classes;
    // The dictionary of the object being encoded.
    SharingPlistValue::Dictionary* m_current = nullptr;
    int m_depth = 0;
};

// Reads archives of that layout, bounding every UID by the object table,
// refusing objects that contain themselves and limiting how far shared
// references may expand what is read (a damaged or hostile archive gives
// nothing instead of a long walk).
class SharingKeyedUnarchiver
{
public:
    using Maker = std::function<std::shared_ptr<SharingCoding>(const std::string& className)>;

    // False when the bytes are no archive, the root is missing, its class
    // name differs from the object's, or the object refuses it.
    static bool unarchiveRootObject(const SharingBytes& bytes, SharingCoding& into);
    // Reads the root into the object `make` gives for the root's class name;
    // null when `make` gives none or as above.
    static std::shared_ptr<SharingCoding> unarchiveRootObject(const SharingBytes& bytes, const Maker& make);
    // The root as a property-list value (the forms decodePropertyList
    // reads); nothing when it is none of them.
    static std::optional<SharingPlistValue> unarchivePropertyList(const SharingBytes& bytes);
    // The class name of the root object; empty when the bytes are no archive
    // or the root has no class.
    static std::string rootClassName(const SharingBytes& bytes);

    bool containsValueForKey(const std::string& key) const;
    std::optional<std::string> decodeString(const std::string& key) const;
    std::optional<SharingBytes> decodeData(const std::string& key) const;
    bool decodeBool(const std::string& key) const;
    int32_t decodeInt32(const std::string& key) const;
    int64_t decodeInteger(const std::string& key) const;
    double decodeDouble(const std::string& key) const;
    // The class name of the object under the key; empty when there is none.
    std::string classNameForKey(const std::string& key) const;
    // Reads the object under the key into `into`; false when it is missing,
    // of another class, or refused.
    bool decodeObject(const std::string& key, SharingCoding& into);
    // The value written by encodePropertyList (also the mutable collection
    // classes); nothing when it is missing or not such a value. Entries that
    // are not readable are left out.
    std::optional<SharingPlistValue> decodePropertyList(const std::string& key);
    // A list written by encodeArray (or any "NSArray"): nothing when the key
    // is missing or holds no list; "NSNull" and unreadable entries are
    // absent entries in their place.
    std::optional<std::vector<std::optional<SharingPlistValue>>> decodeArray(const std::string& key);
    // The text of a URL written by encodeURL (also a plain text); nothing
    // when missing, or when the URL is relative to a base.
    std::optional<std::string> decodeURL(const std::string& key);

    // The object a UID names: null for UID 0 ("$null", the archive's nil)
    // and for every UID past the table. Each reference an archive makes is
    // looked up here and nowhere else.
    static const SharingPlistValue* Referenced(const SharingPlistValue::Array& objects, uint64_t uid);

    // Bound on the values a read may produce: a few per object of the
    // archive's table, as shared references may repeat an object.
    static constexpr size_t kNodesPerObject = 8;
    static constexpr size_t kMinNodeBudget = 1024;

private:
    std::optional<SharingPlistValue> DecodePropertyList(const SharingPlistValue* value);
    SharingKeyedUnarchiver(const SharingPlistValue::Array& objects, size_t inputBytes);
    // Takes one value of `bytes` from the budgets; false (and the whole read
    // fails) once they are spent.
    bool Spend(size_t bytes) const;
    static std::optional<SharingPlistValue> ReadArchive(const SharingBytes& bytes, uint64_t& root);
    const SharingPlistValue* Find(const std::string& key) const;
    const SharingPlistValue* Resolve(const SharingPlistValue* maybeUid) const;
    std::string ClassName(const SharingPlistValue& object) const;
    bool Decode(uint64_t index, SharingCoding& into);

    const SharingPlistValue::Array& m_objects;
    const SharingPlistValue::Dictionary* m_current = nullptr;
    std::vector<uint64_t> m_inProgress;
    // What is left of the bounds on produced values and copied bytes.
    mutable size_t m_nodeBudget = 0;
    mutable size_t m_byteBudget = 0;
    mutable bool m_exhausted = false;
};
