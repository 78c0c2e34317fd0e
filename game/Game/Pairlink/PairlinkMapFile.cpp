/*
 * Turns the characters of a map file into cell attributes, skipping separators and stopping when
 * the layout is full or the stream gives no more.
 */
#include "PairlinkMapFile.h"

#include "EncryptFileStream.h"

namespace Lumora {

namespace {

BlockAttribute AttributeOfDigit(char c)
{
    if (c == '1')
        return BLOCK_ATTRIBUTE_NORMAL;
    if (c == '2')
        return BLOCK_ATTRIBUTE_ICE;
    return BLOCK_ATTRIBUTE_ROAD; // "0", any other digit, any other character
}

} // namespace

PairlinkMapLayout PairlinkMapFile::Read(const std::string& path)
{
    PairlinkMapLayout layout;
    layout.cells.reserve(PairlinkMapLayout::CELLS);
    EncryptFileStream in(path, "r");
    char c = 0;
    while (layout.cells.size() < static_cast<size_t>(PairlinkMapLayout::CELLS) && in.Read(&c, 1)) {
        if (c == ',' || c == '\n' || c == '\r')
            continue;
        layout.cells.push_back(AttributeOfDigit(c));
    }
    // A file with only 30 cells gets roads for cells 30 to 49, so callers can index every cell.
    layout.cells.resize(PairlinkMapLayout::CELLS, BLOCK_ATTRIBUTE_ROAD);
    return layout;
}

} // namespace Lumora
