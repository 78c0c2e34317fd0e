/*
 * Builds one table entry per command id at compile time from the header's two lists, then answers
 * lookups by subtracting the first id, so Find(115) reads index 15 without a search.
 */
#include "MsgCatalogue.h"

#include <array>

namespace CSProto {

namespace {

constexpr std::array<MsgInfo, kCmdCount> BuildTable()
{
    std::array<MsgInfo, kCmdCount> table{};
    // These defaults must go in first: the body rows then replace whole entries, while the
    // bodyless rows change only the direction and keep the null name and size 0.
    for (size_t i = 0; i < kCmdCount; ++i)
        table[i] = MsgInfo{uint16_t(kFirstCmd + i), MsgDirection::Unused, nullptr, 0, 1};
#define CSPROTO_INFO(id, Type, dir, since)                                                                             \
    table[id - kFirstCmd] = MsgInfo{id, MsgDirection::dir, #Type, uint32_t(sizeof(Type)), since};
    CSPROTO_BODIES(CSPROTO_INFO)
#undef CSPROTO_INFO
#define CSPROTO_EMPTY_INFO(id, dir) table[id - kFirstCmd].eDirection = MsgDirection::dir;
    CSPROTO_EMPTY_BODIES(CSPROTO_EMPTY_INFO)
#undef CSPROTO_EMPTY_INFO
    return table;
}

constexpr std::array<MsgInfo, kCmdCount> kTable = BuildTable();

} // namespace

const MsgInfo* MsgCatalogue::Find(uint64_t cmd)
{
    if (cmd < kFirstCmd || cmd > kLastCmd)
        return nullptr;
    return &kTable[cmd - kFirstCmd];
}

const MsgInfo* MsgCatalogue::Begin()
{
    return kTable.data();
}

const MsgInfo* MsgCatalogue::End()
{
    return kTable.data() + kTable.size();
}

} // namespace CSProto
