/*
 * Checks the property list reader and writer. Read takes binary or XML bytes and gives a value, or
 * nothing when the input is malformed, cyclic or expands too far; WriteBinary goes the other way
 * and gives nothing for text that is not UTF-8. The fixture files are compared with FixtureValue,
 * which has to be kept equal to what the generating script writes.
 */
#include "AtomicFile.h"
#include "SharingPropertyList.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

using Dict = SharingPlistValue::Dictionary;
using Array = SharingPlistValue::Array;

SharingBytes Fixture(const std::string& name)
{
    std::string bytes;
    // ASSERT_TRUE returns without a value, so it cannot be used in a function that returns bytes.
    // A missing fixture is recorded as a failure and the case runs on.
    EXPECT_TRUE(AtomicFile::Read(std::string(SHARING_FIXTURE_DIR) + "/" + name, bytes)) << name;
    return SharingBytes(bytes.begin(), bytes.end());
}

// What make_fixtures.py wrote.
SharingPlistValue FixtureValue()
{
    SharingBytes thumb;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 256; ++i)
            thumb.push_back(static_cast<unsigned char>(i));
    // The entries are chosen by how they are stored: 7 fits one byte, 70000 takes four and
    // 5000000000 eight. The title goes beyond ASCII and ends in a character that needs two UTF-16
    // units, and the 40 letters of "long" exceed the 14 that fit in a marker byte.
    return SharingPlistValue(Dict{
        {"command", "1010"},
        {"sdkver", "1.3"},
        {"title", "Quarl \xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"},
        {"small", 7},
        {"wide", 70000},
        {"big", int64_t(5000000000)},
        {"negative", -42},
        {"ratio", 0.5},
        {"yes", true},
        {"no", false},
        {"thumbData", thumb},
        {"list", Array{"a", 1, Array{true}, Dict{}}},
        {"nested", Dict{{"k", "v"}, {"empty", ""}}},
        {"when", SharingPlistValue::DateValue{389516889.0}},
        {"long", std::string(40, 'x')},
    });
}

} // namespace

TEST(SharingPropertyList, ReadsTheIndependentToolsBinaryAndXml)
{
    for (const char* name : {"record.bplist", "record.xml"}) {
        const auto value = SharingPropertyList::Read(Fixture(name));
        ASSERT_TRUE(value) << name;
        EXPECT_EQ(FixtureValue(), *value) << name;
    }
}

TEST(SharingPropertyList, BinaryWrittenReadsBackEqual)
{
    const auto bytes = SharingPropertyList::WriteBinary(FixtureValue());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(0, std::memcmp(bytes->data(), "bplist00", 8));
    const auto back = SharingPropertyList::Read(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(FixtureValue(), *back);
}

TEST(SharingPropertyList, WritesWideCountsAndReferences)
{
    // More than 255 objects needs two-byte references; a long data needs an
    // extended count.
    Array many(300);
    for (int i = 0; i < 300; ++i)
        many[i] = SharingPlistValue(int64_t(i) * 1000);
    Dict dict;
    dict.emplace("many", many);
    // 70000 is above 65535, so even a two-byte count would be too small for it.
    dict.emplace("blob", SharingBytes(70000, 0xAB));
    dict.emplace("min", int64_t(INT64_MIN));
    const SharingPlistValue value(dict);
    const auto bytes = SharingPropertyList::WriteBinary(value);
    ASSERT_TRUE(bytes);
    const auto back = SharingPropertyList::Read(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(value, *back);
}

TEST(SharingPropertyList, InvalidUtf8TextIsNotWritten)
{
    // 0xC3 opens a two-byte sequence, and the byte that should continue it is absent.
    EXPECT_FALSE(SharingPropertyList::WriteBinary(SharingPlistValue(Dict{{"t", "\xC3"}})));
}

TEST(SharingPropertyList, DamagedBinaryGivesNothing)
{
    const SharingBytes good = Fixture("record.bplist");
    // Every truncation and every single-byte change of the trailer.
    for (size_t size = 0; size < good.size(); ++size)
        EXPECT_FALSE(SharingPropertyList::Read(good.data(), size)) << size;
    // A binary list ends in a 32-byte trailer with the integer sizes, the object count, the top
    // object and the place of the offset table. Flipping a byte there sends the reader to wrong or
    // huge positions.
    for (size_t at = good.size() - 32; at < good.size(); ++at) {
        SharingBytes bad = good;
        bad[at] ^= 0xFF;
        SharingPropertyList::Read(bad); // must not crash; the value may differ
    }
}

TEST(SharingPropertyList, CyclesAndExpansionAreRefused)
{
    // Object 0: an array holding itself.
    SharingBytes cycle = {'b', 'p', 'l', 'i', 's', 't', '0', '0', 0xA1, 0x00, 8};
    // The trailer: offsets and references of one byte each, one object, top object 0, and the
    // offset table at byte 10.
    cycle.insert(cycle.end(),
                 {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10});
    EXPECT_FALSE(SharingPropertyList::Read(cycle));

    // 40 arrays each holding the next twice: 2^40 leaves if expanded.
    SharingBytes bomb = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<uint8_t> offsets;
    const int levels = 40;
    for (int i = 0; i < levels; ++i) {
        // An array takes three bytes, so level i starts at 8 + 3 * i. The last level, a plain
        // true, lies at byte 125 and the table at 126, which lets one-byte offsets reach
        // everything.
        offsets.push_back(static_cast<uint8_t>(bomb.size()));
        if (i + 1 < levels)
            bomb.insert(bomb.end(), {0xA2, uint8_t(i + 1), uint8_t(i + 1)});
        else
            bomb.push_back(0x09);
    }
    const uint8_t table = static_cast<uint8_t>(bomb.size());
    bomb.insert(bomb.end(), offsets.begin(), offsets.end());
    bomb.insert(bomb.end(), {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, uint8_t(levels)});
    bomb.insert(bomb.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, table});
    EXPECT_FALSE(SharingPropertyList::Read(bomb));
}

TEST(SharingPropertyList, XmlEdgeCases)
{
    const std::string head = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    // The refused bodies have a key without a value, a value without a key, text after a number,
    // an unknown entity, a missing end tag, month 13, a star inside Base64, an unknown tag and no
    // value at all. A line break inside data is accepted.
    struct Case
    {
        std::string body;
        bool readable;
    } cases[] = {
        {"<string>a&lt;b&amp;&#x4E2D;&#65;</string>", true},
        {"<string><![CDATA[<raw>]]></string>", true},
        {"<data>AAEC\n/w==</data>", true},
        {"<dict><key>a</key><!-- note --><integer>-1</integer></dict>", true},
        {"<dict><key>a</key></dict>", false},
        {"<dict><string>a</string><true/></dict>", false},
        {"<integer>12x</integer>", false},
        {"<string>a&bogus;</string>", false},
        {"<string>unclosed", false},
        {"<date>2013-13-06T07:08:09Z</date>", false},
        {"<data>AA*A</data>", false},
        {"<unknown/>", false},
        {"", false},
    };
    for (const Case& c : cases) {
        const std::string doc = head + c.body + "</plist>";
        const auto value = SharingPropertyList::Read(reinterpret_cast<const unsigned char*>(doc.data()), doc.size());
        EXPECT_EQ(c.readable, bool(value)) << c.body;
    }
    const std::string doc = head + "<string>a&lt;b&amp;&#x4E2D;&#65;</string></plist>";
    const auto value = SharingPropertyList::Read(reinterpret_cast<const unsigned char*>(doc.data()), doc.size());
    ASSERT_TRUE(value);
    // The three bytes are U+4E2D in UTF-8. The literal is split because an A straight after \xAD
    // would be read as another digit of the hex escape.
    EXPECT_EQ(SharingPlistValue("a<b&\xE4\xB8\xAD"
                                "A"),
              *value);
}

TEST(SharingPropertyList, DeepXmlNestingIsRefusedNotOverflowed)
{
    std::string doc = "<plist>";
    // The tags are never closed. A reader that recursed for each one without a limit would exhaust
    // the stack before it reached the end and found them open.
    for (int i = 0; i < 100000; ++i)
        doc += "<array>";
    const auto value = SharingPropertyList::Read(reinterpret_cast<const unsigned char*>(doc.data()), doc.size());
    EXPECT_FALSE(value);
}
