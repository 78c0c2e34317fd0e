#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

using SharingBytes = std::vector<unsigned char>;

// One value of a property list: the phone's NSNumber (bool, integer, real),
// NSDate (seconds since 1 January 2001), NSString (UTF-8 here), NSData,
// NSArray, NSDictionary (text keys only) and, for keyed archives, the UID that
// points into an archive's object table.
class SharingPlistValue
{
public:
    enum class Kind
    {
        Boolean,
        Integer,
        Real,
        Date,
        String,
        Data,
        Array,
        Dictionary,
        Uid
    };

    using Array = std::vector<SharingPlistValue>;
    using Dictionary = std::map<std::string, SharingPlistValue>;
    struct Uid
    {
        uint64_t value = 0;
        bool operator==(const Uid& other) const { return value == other.value; }
    };
    struct DateValue
    {
        double seconds = 0;
        bool operator==(const DateValue& other) const { return seconds == other.seconds; }
    };

    SharingPlistValue() : m_value(Dictionary()) {}
    SharingPlistValue(bool value) : m_value(value) {}
    SharingPlistValue(int value) : m_value(int64_t(value)) {}
    SharingPlistValue(int64_t value) : m_value(value) {}
    SharingPlistValue(double value) : m_value(value) {}
    SharingPlistValue(const char* value) : m_value(std::string(value)) {}
    SharingPlistValue(std::string value) : m_value(std::move(value)) {}
    SharingPlistValue(SharingBytes value) : m_value(std::move(value)) {}
    SharingPlistValue(Array value) : m_value(std::move(value)) {}
    SharingPlistValue(Dictionary value) : m_value(std::move(value)) {}
    SharingPlistValue(Uid value) : m_value(value) {}
    SharingPlistValue(DateValue value) : m_value(value) {}

    Kind kind() const { return static_cast<Kind>(m_value.index()); }
    bool is(Kind k) const { return kind() == k; }

    // Null when the value is of another kind.
    const bool* asBool() const { return std::get_if<bool>(&m_value); }
    const int64_t* asInteger() const { return std::get_if<int64_t>(&m_value); }
    const double* asReal() const { return std::get_if<double>(&m_value); }
    const DateValue* asDate() const { return std::get_if<DateValue>(&m_value); }
    const std::string* asString() const { return std::get_if<std::string>(&m_value); }
    const SharingBytes* asData() const { return std::get_if<SharingBytes>(&m_value); }
    const Array* asArray() const { return std::get_if<Array>(&m_value); }
    const Dictionary* asDictionary() const { return std::get_if<Dictionary>(&m_value); }
    Dictionary* asDictionary() { return std::get_if<Dictionary>(&m_value); }
    const Uid* asUid() const { return std::get_if<Uid>(&m_value); }

    // The entry of a dictionary, or null (also when this is no dictionary).
    const SharingPlistValue* find(const std::string& key) const;

    bool operator==(const SharingPlistValue& other) const { return m_value == other.m_value; }
    bool operator!=(const SharingPlistValue& other) const { return !(*this == other); }

private:
    // The order of the alternatives is the order of Kind.
    std::variant<bool, int64_t, double, DateValue, std::string, SharingBytes, Array, Dictionary, Uid> m_value;
};
