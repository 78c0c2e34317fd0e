#pragma once

#include "MivoDataArray.h"
#include "MivoPasteboard.h"

#include <functional>

// A named pasteboard holding a MivoDataArray. Every change reads the stored
// list, changes it and writes it back under the pasteboard's lock, so that
// a change of the messaging app cannot fall between the read and the write.
class MivoArrayPasteboard : public MivoPasteboard
{
public:
    using MivoPasteboard::MivoPasteboard;

    // Ignores null; starts a new list when none is stored or it cannot be read.
    void addObject(const MivoArchivable* object);
    // False when nothing is stored, the list cannot be read or the index is
    // out of range.
    bool removeObjectAtIndex(long index);
    // Does nothing for a null object, no or an unreadable or empty list, or
    // an index out of range.
    void replaceObjectAtIndex(long index, const MivoArchivable* object);
    // The stored list's objects; nothing when no list is stored or it cannot
    // be read.
    std::optional<std::vector<std::optional<MivoArchivable>>> objectArray() const;

    // Reads the stored list (nothing when absent or unreadable), lets
    // `change` edit it and writes it back when `change` returns true. False
    // when nothing was written.
    bool changeArray(const std::function<bool(std::optional<MivoDataArray>& array)>& change);
};
