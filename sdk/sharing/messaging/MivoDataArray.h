#pragma once

#include "MivoArchivable.h"

#include <vector>

// A list kept as the archives of its objects, so that an entry of a class
// this side does not know survives a read and a write. An object that cannot
// be archived leaves a null placeholder. Archived under "array" as a list of
// data and NSNull entries.
class MivoDataArray : public SharingCoding
{
public:
    static constexpr const char* kKeyArray = "array";

    MivoDataArray() { entries.reserve(4); }
    static std::shared_ptr<MivoDataArray> arrayWithObjectArray(const std::vector<MivoArchivable>& objects);

    // The objects, in order; nothing where an entry is a placeholder or does
    // not unarchive.
    std::vector<std::optional<MivoArchivable>> objectArray() const;
    size_t count() const { return entries.size(); }
    // Ignores null.
    void addObject(const MivoArchivable* object);
    // False for a null object or an index out of range.
    bool replaceObjectAtIndex(long index, const MivoArchivable* object);
    // False for an index out of range.
    bool removeObjectAtIndex(long index);
    void removeAllObjects() { entries.clear(); }

    // Each entry's archive bytes, or nothing for a placeholder.
    std::vector<std::optional<SharingBytes>> entries;

    std::string className() const override { return "MivoDataArray"; }
    void encodeWithCoder(SharingKeyedArchiver& coder) const override;
    // A missing "array" gives an empty list; entries that are no data become
    // placeholders.
    bool initWithCoder(SharingKeyedUnarchiver& coder) override;
};
