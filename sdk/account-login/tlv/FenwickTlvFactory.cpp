/*
 * Maps a tag number to a new record object of the class that can read and write its value. A
 * constant table pairs tags with creating functions, and initTlvWithTag searches it from the top.
 * A tag without a row still gets a record, so the caller can decode it and move on to the next
 * field.
 */
#include "FenwickTlvFactory.h"

#include "FenwickTlv_0x100.h"
#include "FenwickTlv_0x105.h"
#include "FenwickTlv_0x107.h"
#include "FenwickTlv_0x113.h"
#include "FenwickTlv_0x116.h"
#include "FenwickTlv_0x118.h"
#include "FenwickTlv_0x11a.h"
#include "FenwickTlv_0x11d.h"
#include "FenwickTlv_0x11f.h"
#include "FenwickTlv_0x130.h"
#include "FenwickTlv_0x140.h"
#include "FenwickTlv_0x141.h"
#include "FenwickTlv_0x17.h"
#include "FenwickTlv_0x18.h"
#include "FenwickTlv_0x2.h"
#include "FenwickTlv_0xa.h"
#include "FenwickTlv_Buff.h"
#include "FenwickTlv_String.h"

namespace {

// Gives each record class a creating function of the same signature, so that the table can hold
// plain function pointers. T needs a default constructor and must derive from FenwickTlv.
template <typename T>
std::unique_ptr<FenwickTlv> Make()
{
    return std::make_unique<T>();
}

// One table row: a tag and the function that creates its record.
struct TagClass
{
    uint16_t tag;
    std::unique_ptr<FenwickTlv> (*make)();
};

// Tickets, ticket keys, the ksid, sessions and nested lists travel as
// opaque bytes; the device id and the looked-up account name as text.
const TagClass kTagClasses[] = {
    {0x2, Make<FenwickTlv_0x2>},     {0xa, Make<FenwickTlv_0xa>},      {0x17, Make<FenwickTlv_0x17>},
    {0x18, Make<FenwickTlv_0x18>},   {0x100, Make<FenwickTlv_0x100>},  {0x101, Make<FenwickTlv_Buff>},
    {0x102, Make<FenwickTlv_Buff>},  {0x103, Make<FenwickTlv_Buff>},   {0x104, Make<FenwickTlv_Buff>},
    {0x105, Make<FenwickTlv_0x105>}, {0x106, Make<FenwickTlv_Buff>},   {0x107, Make<FenwickTlv_0x107>},
    {0x108, Make<FenwickTlv_Buff>},  {0x109, Make<FenwickTlv_String>}, {0x10a, Make<FenwickTlv_Buff>},
    {0x10b, Make<FenwickTlv_Buff>},  {0x10c, Make<FenwickTlv_Buff>},   {0x10d, Make<FenwickTlv_Buff>},
    {0x10e, Make<FenwickTlv_Buff>},  {0x10f, Make<FenwickTlv_Buff>},   {0x110, Make<FenwickTlv_Buff>},
    {0x111, Make<FenwickTlv_Buff>},  {0x112, Make<FenwickTlv_String>}, {0x113, Make<FenwickTlv_0x113>},
    {0x114, Make<FenwickTlv_Buff>},  {0x115, Make<FenwickTlv_Buff>},   {0x116, Make<FenwickTlv_0x116>},
    {0x117, Make<FenwickTlv_Buff>},  {0x118, Make<FenwickTlv_0x118>},  {0x119, Make<FenwickTlv_Buff>},
    {0x11a, Make<FenwickTlv_0x11a>}, {0x11c, Make<FenwickTlv_Buff>},   {0x11d, Make<FenwickTlv_0x11d>},
    {0x11f, Make<FenwickTlv_0x11f>}, {0x120, Make<FenwickTlv_Buff>},   {0x121, Make<FenwickTlv_Buff>},
    {0x130, Make<FenwickTlv_0x130>}, {0x140, Make<FenwickTlv_0x140>},  {0x141, Make<FenwickTlv_0x141>},
};

} // namespace

std::unique_ptr<FenwickTlv> FenwickTlvFactory::initTlvWithTag(uint16_t tag)
{
    for (const TagClass& entry : kTagClasses) {
        // The first match wins, so a second row for the same tag would have no effect.
        if (entry.tag == tag) {
            std::unique_ptr<FenwickTlv> record = entry.make();
            // Needed because one class can serve many tags: 0x10a and 0x10c both create a
            // FenwickTlv_Buff, and only this call tells them apart.
            record->setWTlvT(tag);
            return record;
        }
    }
    // For example 0x11b, which has no row.
    return std::make_unique<FenwickTlv>(tag);
}
