/*
 * Keeps the last few papers exchanged with one player in a small ring, ordered by time, and
 * converts the record to and from its fixed file form. AddPaper finds a paper's place by walking
 * from the oldest slot, then appends, shifts or refuses. nextSlot and usedSlots together define
 * the ring, and OldestSlot derives its start from them. Encode and Decode share one field walk, so
 * both forms stay in step.
 */
#include "PaperRecordData.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "Debug.h"
#include "GameHelper.h"
#include "StringHelper.h"

namespace Lumora {

namespace {

// One walk over the record's fields in file order drives both forms.
template <class Record, class Visitor>
void PaperFields(Record& record, Visitor& visit)
{
    // This order is the file layout: moving, adding or resizing a field makes existing paper files
    // unreadable. Nothing is written for struct padding.
    visit.Bytes(&record.otherWritten, 1);
    visit.Bytes(record.fromSelf, sizeof(record.fromSelf));
    visit.Bytes(record.playerId, sizeof(record.playerId));
    visit.Bytes(record.texts, sizeof(record.texts));
    for (auto& time : record.times)
        visit.Number(time);
    visit.Number(record.nextSlot);
    visit.Number(record.usedSlots);
    visit.Number(record.total);
}

struct PaperWriter
{
    unsigned char* out;
    void Bytes(const void* data, size_t size)
    {
        std::memcpy(out, data, size);
        out += size;
    }
    template <class T>
    void Number(T value)
    {
        // Numbers are stored low byte first whatever the machine's order: 258 becomes 2, 1, then
        // zeros. The unsigned type keeps shifts of negative values well defined.
        const auto bits = static_cast<std::make_unsigned_t<T>>(value);
        for (size_t i = 0; i < sizeof(T); ++i)
            *out++ = static_cast<unsigned char>(bits >> (8 * i));
    }
};

struct PaperReader
{
    // There is no end check, so the source must hold a full RECORD_SIZE bytes.
    const unsigned char* in;
    void Bytes(void* data, size_t size)
    {
        std::memcpy(data, in, size);
        in += size;
    }
    template <class T>
    void Number(T& value)
    {
        std::make_unsigned_t<T> bits = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            bits |= static_cast<std::make_unsigned_t<T>>(*in++) << (8 * i);
        value = static_cast<T>(bits);
    }
};

// The text as a slot holds it: cut to 279 bytes between characters.
std::string SlotText(const std::string& text)
{
    return Utf8Prefix(text, PaperRecordData::MAX_TEXT);
}

} // namespace

void PaperRecordData::Init(const std::string& id)
{
    *this = PaperRecordData();
    // An id of ID_SIZE bytes or more fills the field without a terminator, which is why
    // GetPlayerId bounds its length.
    std::memcpy(playerId, id.data(), std::min(id.size(), ID_SIZE));
}

std::string PaperRecordData::GetPlayerId() const
{
    return std::string(playerId, strnlen(playerId, ID_SIZE));
}

int PaperRecordData::OldestSlot() const
{
    // The remainder of a negative number is negative in C++, hence the added SLOTS. With three
    // slots, nextSlot 1 and usedSlots 3 give -2, then 1.
    return ((nextSlot - usedSlots) % SLOTS + SLOTS) % SLOTS;
}

// Takes a physical slot, not a position counted from the oldest; GetRecordByIndex translates
// between the two.
std::string PaperRecordData::GetText(int index) const
{
    if (index < 0 || index >= SLOTS)
        return std::string();
    return std::string(texts[index], strnlen(texts[index], TEXT_SIZE));
}

// Answers 1 when the paper belongs before this slot, -1 when it belongs after, and 0 when the slot
// already holds it. At equal times, a different text or sender goes before.
int PaperRecordData::CanInsertRecord(int slot, const std::string& text, uint64_t time, bool self) const
{
    if (times[slot] != time)
        return time < times[slot] ? 1 : -1;
    // The slot holds the cut text, so the new one is cut before comparing; otherwise a repeated
    // long paper would not be recognised.
    const bool same = (fromSelf[slot] != 0) == self && GetText(slot) == SlotText(text);
    return same ? 0 : 1;
}

void PaperRecordData::Insert(int slot, const std::string& text, uint64_t time, bool self)
{
    times[slot] = time;
    fromSelf[slot] = self ? 1 : 0;
    CopyUtf8Field(texts[slot], TEXT_SIZE, text);
    // Stays set even after the other player's papers have left the ring.
    if (!self)
        otherWritten = 1;
}

void PaperRecordData::Copy(PaperRecordData& to, int toSlot, const PaperRecordData& from, int fromSlot)
{
    to.times[toSlot] = from.times[fromSlot];
    to.fromSelf[toSlot] = from.fromSelf[fromSlot];
    std::memcpy(to.texts[toSlot], from.texts[fromSlot], TEXT_SIZE);
}

void PaperRecordData::Pushback(const std::string& text, uint64_t time, bool self)
{
    // When the ring is full, nextSlot is also the oldest slot, so appending replaces the oldest
    // paper.
    Insert(nextSlot, text, time, self);
    nextSlot = (nextSlot + 1) % SLOTS;
    if (usedSlots < SLOTS)
        ++usedSlots;
}

// Returns false, with the ring unchanged, for a duplicate or for a paper that would go before
// everything in a full ring.
bool PaperRecordData::AddPaper(const std::string& text, uint64_t time, bool self)
{
    Debug::Trace(self ? "AddPaper self to other:%llu,%s" : "AddPaper other to self:%llu,%s",
                 static_cast<unsigned long long>(time), text.c_str());
    const int oldest = OldestSlot();
    int found = -1; // walk position (0 = oldest) of the first slot the paper goes before
    for (int k = 0; k < usedSlots; ++k) {
        const int answer = CanInsertRecord((oldest + k) % SLOTS, text, time, self);
        if (answer == 0) {
            Debug::Trace(oldest + k < SLOTS ? "AddPaper failed 0" : "AddPaper failed 1");
            return false;
        }
        if (answer == 1) {
            found = k;
            break;
        }
    }
    if (found < 0) {
        Pushback(text, time, self);
    } else if (usedSlots < SLOTS) {
        // Shift the found slot and the newer ones one place forward into
        // the free slot, then write the paper into the found slot.
        for (int k = usedSlots - 1; k >= found; --k)
            Copy(*this, (oldest + k + 1) % SLOTS, *this, (oldest + k) % SLOTS);
        Insert((oldest + found) % SLOTS, text, time, self);
        ++usedSlots;
        nextSlot = (nextSlot + 1) % SLOTS;
    } else if (found == 0) {
        Debug::Trace("AddPaper failed 2");
        return false;
    } else {
        // Full: the oldest paper goes, the ones before the found slot move
        // one place towards it, the paper takes the place just before.
        for (int k = 0; k + 1 < found; ++k)
            Copy(*this, (oldest + k) % SLOTS, *this, (oldest + k + 1) % SLOTS);
        Insert((oldest + found - 1) % SLOTS, text, time, self);
    }
    // Counts every accepted paper, including those since pushed out.
    ++total;
    Debug::Trace("AddPaper OK");
    return true;
}

// True when the newest paper came from the other player.
bool PaperRecordData::IsYourTurnToReply() const
{
    if (otherWritten == 0 || usedSlots <= 0)
        return false;
    int newest = nextSlot - 1;
    if (nextSlot == 0)
        newest = usedSlots == SLOTS ? SLOTS - 1 : 0;
    return fromSelf[newest] == 0;
}

bool PaperRecordData::IsRecordAllMyself() const
{
    // Goes through all slots, used or not, so a slot marked 0 makes the answer false even if it
    // holds no paper.
    for (uint8_t self : fromSelf)
        if (self == 0)
            return false;
    return true;
}

std::string PaperRecordData::GetRecordByIndex(int index) const
{
    if (index < 0 || index >= usedSlots)
        return std::string();
    // Index 0 is the oldest paper. The text gets a translated prefix for sent or received.
    const int slot = (OldestSlot() + index) % SLOTS;
    return GetTranslation(static_cast<unsigned long>(fromSelf[slot] != 0 ? TEXT_SENT : TEXT_RECEIVED)) + GetText(slot);
}

void PaperRecordData::Encode(unsigned char* out) const
{
    PaperWriter writer{out};
    PaperFields(*this, writer);
}

PaperRecordData PaperRecordData::Decode(const unsigned char* in)
{
    PaperRecordData record;
    PaperReader reader{in};
    PaperFields(record, reader);
    // Both values are used to index the slots, so a record with either out of range is emptied,
    // keeping only its player id.
    if (record.nextSlot < 0 || record.nextSlot >= SLOTS || record.usedSlots < 0 || record.usedSlots > SLOTS) {
        const std::string id = record.GetPlayerId();
        record.Init(id);
    }
    // A text that fills its slot without a zero reads cut to the field.
    for (auto& text : record.texts)
        text[TEXT_SIZE - 1] = '\0';
    return record;
}

} // namespace Lumora
