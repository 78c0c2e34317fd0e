/*
 * Runs over the catalogue of message ids and puts each message that has a body through the same
 * checks: round trips at different fill levels and versions, truncated input and randomly damaged
 * input. BodiesOfTheCatalogue supplies the list, FilledBody produces content, PackBody turns it
 * into bytes and a fresh NewBody receives them. Because the tests are driven by the catalogue, a
 * message added there is covered without a new test, apart from the literal ids and totals in the
 * first one.
 */
#include "ProtoTestUtil.h"
#include "gs_client_proto.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>

using namespace CSProto;
using namespace prototest;

namespace {

// Ids without a body, such as 138 or the unused 140, are left out, since there would be nothing to
// pack. The pointers refer to the catalogue's own entries.
std::vector<const MsgInfo*> BodiesOfTheCatalogue()
{
    std::vector<const MsgInfo*> bodies;
    for (const MsgInfo* info = MsgCatalogue::Begin(); info != MsgCatalogue::End(); ++info)
        if (info->szBody)
            bodies.push_back(info);
    return bodies;
}

// Fills the body of cmd for a walk at version (0 = current).
std::unique_ptr<GsBody> FilledBody(uint16_t cmd, uint32_t seed, size_t maxCount, unsigned variant, unsigned version)
{
    auto body = NewBody(cmd);
    MessageFiller filler(seed, maxCount, variant);
    // The version is passed to the walk so that fields this version doesn't send stay zero.
    // Otherwise they would be set here and zero in the unpacked copy, and SameMember would fail.
    body->visit(cmd, filler, version);
    return body;
}

// Exactly the first cut bytes, in their own allocation (never null), so
// that a read past them is caught.
std::unique_ptr<uint8_t[]> Cut(const std::vector<uint8_t>& bytes, size_t cut)
{
    // new uint8_t[0] also returns a non-null pointer, so a cut at 0 tests for missing bytes and
    // not for a missing buffer.
    std::unique_ptr<uint8_t[]> part(new uint8_t[cut]);
    std::memcpy(part.get(), bytes.data(), cut);
    return part;
}

bool SameMember(const GsBody& a, const GsBody& b, uint16_t cmd)
{
    // Compares raw memory, padding included. That is valid only because NewBody clears the whole
    // union before construct; a body created another way could differ in bytes no field owns.
    // Bytes beyond the member's size are ignored.
    return std::memcmp(&a, &b, GsBody::BodySize(cmd)) == 0;
}

} // namespace

TEST(MsgCatalogue, KnowsEveryIdWithItsDirection)
{
    // 99 and 235 lie just outside the range; 100 to 234 gives the 135 entries.
    EXPECT_EQ(nullptr, MsgCatalogue::Find(99));
    EXPECT_EQ(nullptr, MsgCatalogue::Find(235));
    EXPECT_EQ(135, MsgCatalogue::End() - MsgCatalogue::Begin());
    std::set<uint16_t> notifications;
    for (uint16_t id = kFirstCmd; id <= kLastCmd; ++id) {
        const MsgInfo* info = MsgCatalogue::Find(id);
        ASSERT_NE(nullptr, info);
        EXPECT_EQ(id, info->wCmd);
        // A body name and a non-zero size must come together. Code that checks only one of them
        // would otherwise treat the message wrongly.
        EXPECT_EQ(info->szBody != nullptr, info->dwBodySize != 0) << id;
        // From the followed group on (225) requests have odd ids; a reply
        // is still the id after its request.
        if (info->eDirection == MsgDirection::Request) {
            // Up to 224 a request is even, as 100 with its reply 101. The single notification 224
            // shifts the pairs, so from 225 on a request is odd.
            EXPECT_EQ(id < 225 ? 0 : 1, id % 2) << id;
        } else if (info->eDirection == MsgDirection::Reply) {
            EXPECT_EQ(id < 225 ? 1 : 0, id % 2) << id;
            EXPECT_EQ(MsgDirection::Request, MsgCatalogue::Find(id - 1)->eDirection) << id;
        } else if (info->eDirection == MsgDirection::Notification) {
            notifications.insert(id);
        } else {
            // Only unused ids are left at this point, and they must not name a body.
            EXPECT_EQ(nullptr, info->szBody) << id;
        }
    }
    // Listed in full, so a message whose direction is changed by mistake fails here even if its
    // parity happens to fit.
    EXPECT_EQ((std::set<uint16_t>{110, 111, 115, 116, 117, 118, 224}), notifications);
    EXPECT_STREQ("EnterGameRes", MsgCatalogue::Find(101)->szBody);
    EXPECT_EQ(1u, MsgCatalogue::Find(100)->dwBodySize);
    EXPECT_EQ(4u, GsBody::BodySize(136));
    EXPECT_EQ(0u, GsBody::BodySize(138));
    EXPECT_EQ(8u, MsgCatalogue::Find(224)->uSinceVersion);
    EXPECT_EQ(MsgDirection::Request, MsgCatalogue::Find(182)->eDirection);
    EXPECT_EQ(MsgDirection::Unused, MsgCatalogue::Find(140)->eDirection);
    // The largest member decides the size of the union. When another message outgrows this one,
    // the line fails and has to name the new largest.
    EXPECT_EQ(sizeof(GetPvPChallengeInfoRes), sizeof(GsBody));
}

TEST(MsgCatalogue, EveryBodyRoundTripsFullAndEmpty)
{
    for (const MsgInfo* info : BodiesOfTheCatalogue()) {
        for (unsigned variant : {0u, 1u}) {
            // Count 0 takes a body that is only constructed, without the filler, so both variants
            // do the same work there. SIZE_MAX sets no limit of its own, which leaves the arrays'
            // capacities as the bound.
            for (size_t maxCount : {size_t(0), size_t(3), SIZE_MAX}) {
                SCOPED_TRACE(std::string(info->szBody) + " variant " + std::to_string(variant) + " count " +
                             std::to_string(maxCount));
                auto body =
                    maxCount == 0 ? NewBody(info->wCmd) : FilledBody(info->wCmd, info->wCmd, maxCount, variant, 0);
                // A value no successful pack returns, so the check below proves that rc was
                // written.
                int rc = -100;
                std::vector<uint8_t> bytes = PackBody(*body, info->wCmd, 0, &rc);
                ASSERT_EQ(0, rc);
                auto back = NewBody(info->wCmd);
                uint32_t used = 0;
                ASSERT_EQ(0, back->unpack(info->wCmd, bytes.data(), uint32_t(bytes.size()), &used, 0));
                // The reader must use up exactly what the writer produced; a field missing on one
                // side would leave a difference here.
                EXPECT_EQ(bytes.size(), used);
                EXPECT_TRUE(SameMember(*body, *back, info->wCmd));
            }
        }
    }
}

TEST(MsgCatalogue, EveryBodyRoundTripsAtEveryVersion)
{
    for (const MsgInfo* info : BodiesOfTheCatalogue()) {
        for (unsigned version = 1; version <= kProtoVersion; ++version) {
            SCOPED_TRACE(std::string(info->szBody) + " version " + std::to_string(version));
            auto body = FilledBody(info->wCmd, 11, 2, 0, version);
            std::vector<uint8_t> bytes = PackBody(*body, info->wCmd, version);
            // A message newer than the version packs to nothing: 224 exists since version 8, so
            // versions 1 to 7 give no bytes. Unpacking that empty input must still return 0.
            if (version < info->uSinceVersion) {
                EXPECT_TRUE(bytes.empty());
            }
            auto back = NewBody(info->wCmd);
            ASSERT_EQ(0, back->unpack(info->wCmd, bytes.data(), uint32_t(bytes.size()), nullptr, version));
            if (version >= info->uSinceVersion) {
                EXPECT_TRUE(SameMember(*body, *back, info->wCmd));
            }
        }
    }
}

TEST(MsgCatalogue, TruncatedBodiesFailCleanly)
{
    for (const MsgInfo* info : BodiesOfTheCatalogue()) {
        SCOPED_TRACE(info->szBody);
        auto body = FilledBody(info->wCmd, 5, 2, 0, 0);
        std::vector<uint8_t> bytes = PackBody(*body, info->wCmd, 0);
        // Without bytes the loop below would not run and the test would pass without checking
        // anything.
        ASSERT_FALSE(bytes.empty());
        // Every prefix is tried, so cuts fall inside numbers, between a count and its elements,
        // and inside strings. Each one has to report ErrShortRead and no other error.
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            auto part = Cut(bytes, cut);
            auto back = NewBody(info->wCmd);
            ASSERT_EQ(ErrShortRead, back->unpack(info->wCmd, part.get(), uint32_t(cut), nullptr, 0))
                << "cut at " << cut;
        }
    }
}

TEST(MsgCatalogue, TruncatedFullCapacityBodiesFailCleanly)
{
    for (const MsgInfo* info : BodiesOfTheCatalogue()) {
        SCOPED_TRACE(info->szBody);
        auto body = FilledBody(info->wCmd, 6, SIZE_MAX, 0, 0);
        std::vector<uint8_t> bytes = PackBody(*body, info->wCmd, 0);
        // About fifty cuts are spread over the body, since trying each prefix of a large one costs
        // time that grows with the square of its size. A body of 1000 bytes is cut every 20; one
        // under 100 bytes is cut at each position.
        size_t step = std::max<size_t>(1, bytes.size() / 50);
        for (size_t cut = 0; cut < bytes.size(); cut += step) {
            auto part = Cut(bytes, cut);
            auto back = NewBody(info->wCmd);
            ASSERT_EQ(ErrShortRead, back->unpack(info->wCmd, part.get(), uint32_t(cut), nullptr, 0));
        }
    }
}

// Damaged bodies (counts, lengths and selectors overwritten at random) are
// refused or read within the received bytes and the structure's capacity;
// the sanitizers catch any stray access.
TEST(MsgCatalogue, DamagedBodiesNeverReadOrWriteOutOfBounds)
{
    // A fixed seed makes a failure repeatable. The generator runs on through all messages, so
    // adding one changes the damage done to those after it.
    std::mt19937 rng(1234);
    for (const MsgInfo* info : BodiesOfTheCatalogue()) {
        auto body = FilledBody(info->wCmd, 8, 3, 0, 0);
        std::vector<uint8_t> bytes = PackBody(*body, info->wCmd, 0);
        for (int round = 0; round < 40; ++round) {
            std::vector<uint8_t> damaged = bytes;
            int changes = 1 + int(rng() % 4);
            // Each change hits a random byte. About a third become 0xFF, which turns a one-byte
            // count into -1 and makes lengths huge; the rest get any value.
            for (int i = 0; i < changes; ++i)
                damaged[rng() % damaged.size()] = uint8_t(rng() % 3 == 0 ? 0xFF : rng());
            // Drops 0 to 7 bytes from the end, or fewer for short bodies: with 3 bytes at most 2
            // go, so at least one is left.
            damaged.resize(damaged.size() - rng() % std::min<size_t>(damaged.size(), 8));
            auto back = NewBody(info->wCmd);
            uint32_t used = 0;
            int rc = back->unpack(info->wCmd, damaged.data(), uint32_t(damaged.size()), &used, 0);
            // Damage may also leave a valid message, so no particular code is expected, only 0 or
            // a negative error.
            EXPECT_LE(rc, 0);
            EXPECT_LE(used, damaged.size());
        }
    }
}
