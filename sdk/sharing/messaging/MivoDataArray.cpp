/*
 * Holds each entry as archive bytes made when the object is added or replaced, so later changes to
 * that object do not reach the list. objectArray unarchives the entries again on each call.
 * Encoding and decoding move the bytes as they are, without looking into them.
 */
#include "MivoDataArray.h"

std::shared_ptr<MivoDataArray> MivoDataArray::arrayWithObjectArray(const std::vector<MivoArchivable>& objects)
{
    auto array = std::make_shared<MivoDataArray>();
    // Gives one entry per object, so the indexes match the input even where an object could not be
    // archived.
    for (const MivoArchivable& object : objects)
        array->addObject(&object);
    return array;
}

std::vector<std::optional<MivoArchivable>> MivoDataArray::objectArray() const
{
    std::vector<std::optional<MivoArchivable>> out;
    out.reserve(entries.size());
    // A bad entry yields an empty element instead of being left out, which keeps positions usable
    // for replaceObjectAtIndex and removeObjectAtIndex.
    for (const std::optional<SharingBytes>& entry : entries)
        out.push_back(entry ? MivoArchivable::unarchive(*entry) : std::nullopt);
    return out;
}

void MivoDataArray::addObject(const MivoArchivable* object)
{
    if (object)
        entries.push_back(object->archivedData());
}

bool MivoDataArray::replaceObjectAtIndex(long index, const MivoArchivable* object)
{
    if (!object || index < 0 || size_t(index) >= entries.size())
        return false;
    // An object that cannot be archived turns the entry into a placeholder, and the call still
    // returns true.
    entries[size_t(index)] = object->archivedData();
    return true;
}

bool MivoDataArray::removeObjectAtIndex(long index)
{
    if (index < 0 || size_t(index) >= entries.size())
        return false;
    entries.erase(entries.begin() + index);
    return true;
}

void MivoDataArray::encodeWithCoder(SharingKeyedArchiver& coder) const
{
    std::vector<std::optional<SharingPlistValue>> list(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i])
            list[i].emplace(*entries[i]);
    coder.encodeArray(kKeyArray, list);
}

bool MivoDataArray::initWithCoder(SharingKeyedUnarchiver& coder)
{
    // Cleared before decoding, so a reused list does not keep its former entries when the key is
    // missing.
    entries.clear();
    const auto list = coder.decodeArray(kKeyArray);
    if (!list)
        return true;
    for (const std::optional<SharingPlistValue>& entry : *list) {
        const SharingBytes* bytes = entry ? entry->asData() : nullptr;
        entries.push_back(bytes ? std::optional<SharingBytes>(*bytes) : std::nullopt);
    }
    return true;
}
