#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Lumora {

// The papers exchanged with one other player: a ring of the last three in
// time order. It is also the 944-byte record of the paper file (numbers
// little-endian):
//   0 other has written (u8), 1 from self per slot (3 x u8), 4 the other
//   player's id (64 bytes, no terminator when 64 long), 68 text per slot
//   (3 x 280, at most 279 bytes and a zero), 908 time per slot (3 x u64),
//   932 next slot (i32, 0-2), 936 used slots (i32, 0-3), 940 papers stored
//   in total (i32).
// The oldest paper is in slot (next - used) mod 3; the others follow it.
struct PaperRecordData
{
    static constexpr size_t RECORD_SIZE = 944;
    static constexpr int SLOTS = 3;
    static constexpr size_t ID_SIZE = 64;
    static constexpr size_t TEXT_SIZE = 280;
    static constexpr size_t MAX_TEXT = TEXT_SIZE - 1;
    // Language texts put before a paper the player sent, or received.
    static constexpr int TEXT_SENT = 535;
    static constexpr int TEXT_RECEIVED = 536;

    uint8_t otherWritten = 0;
    uint8_t fromSelf[SLOTS] = {};
    char playerId[ID_SIZE] = {};
    char texts[SLOTS][TEXT_SIZE] = {};
    uint64_t times[SLOTS] = {};
    int32_t nextSlot = 0;
    int32_t usedSlots = 0;
    int32_t total = 0;

    // Every field zero and the id written (cut to 64 bytes).
    void Init(const std::string& id);
    std::string GetPlayerId() const;

    // Stores a paper in time order; false when it is a duplicate (same
    // time, direction and text) or older than a full ring.
    bool AddPaper(const std::string& text, uint64_t time, bool self);
    // 1 the paper goes before the slot, -1 after it, 0 it is the slot's.
    int CanInsertRecord(int slot, const std::string& text, uint64_t time, bool self) const;
    void Pushback(const std::string& text, uint64_t time, bool self);
    void Insert(int slot, const std::string& text, uint64_t time, bool self);
    static void Copy(PaperRecordData& to, int toSlot, const PaperRecordData& from, int fromSlot);

    bool IsYourTurnToReply() const;
    bool IsNewSender() const { return otherWritten == 0; }
    bool IsRecordAllMyself() const;
    // The i-th paper from the oldest with its sent/received text before
    // it; "" outside 0 to used slots - 1.
    std::string GetRecordByIndex(int index) const;
    std::string GetText(int index) const;
    int OldestSlot() const;

    // The file form. Decode reads a record whose ring counts are out of
    // range (next slot outside 0-2, used slots outside 0-3) as empty, the
    // id kept.
    void Encode(unsigned char* out) const;
    static PaperRecordData Decode(const unsigned char* in);
};

} // namespace Lumora
