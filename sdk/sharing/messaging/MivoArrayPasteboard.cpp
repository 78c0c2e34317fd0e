/*
 * Edits a stored list in place: each mutating method passes a small lambda to changeArray, which
 * decodes the list, runs the lambda and archives the result inside one updateData call. Reading
 * takes the separate path through ReadArray and Read.
 */
#include "MivoArrayPasteboard.h"

namespace {

std::optional<MivoDataArray> ReadArray(const std::optional<SharingBytes>& bytes)
{
    if (!bytes || bytes->empty())
        return std::nullopt;
    MivoDataArray array;
    if (!SharingKeyedUnarchiver::unarchiveRootObject(*bytes, array))
        return std::nullopt;
    return array;
}

} // namespace

bool MivoArrayPasteboard::changeArray(const std::function<bool(std::optional<MivoDataArray>& array)>& change)
{
    std::optional<SharingPasteboard> board = Board(false);
    if (!board || !change)
        return false;
    bool written = false;
    board->updateData(name(), [&](const std::optional<SharingBytes>& stored) -> std::optional<SharingBytes> {
        std::optional<MivoDataArray> array = ReadArray(stored);
        // A true result alone is not enough: the list must also exist, because it is dereferenced
        // below. Either refusal leaves `written` false.
        if (!change(array) || !array)
            return std::nullopt;
        std::optional<SharingBytes> bytes = SharingKeyedArchiver::archivedDataWithRootObject(*array);
        written = bytes.has_value();
        return bytes;
    });
    return written;
}

void MivoArrayPasteboard::addObject(const MivoArchivable* object)
{
    if (!object)
        return;
    changeArray([object](std::optional<MivoDataArray>& array) {
        // A list that cannot be read arrives here as absent too, so the new list replaces it.
        if (!array)
            array.emplace();
        array->addObject(object);
        return true;
    });
}

bool MivoArrayPasteboard::removeObjectAtIndex(long index)
{
    // Removing the last entry still writes the list back, so afterwards objectArray gives an empty
    // vector rather than nothing.
    return changeArray(
        [index](std::optional<MivoDataArray>& array) { return array && array->removeObjectAtIndex(index); });
}

void MivoArrayPasteboard::replaceObjectAtIndex(long index, const MivoArchivable* object)
{
    if (!object)
        return;
    changeArray([index, object](std::optional<MivoDataArray>& array) {
        return array && array->count() != 0 && array->replaceObjectAtIndex(index, object);
    });
}

std::optional<std::vector<std::optional<MivoArchivable>>> MivoArrayPasteboard::objectArray() const
{
    const std::optional<MivoDataArray> array = ReadArray(Read(false));
    if (!array)
        return std::nullopt;
    return array->objectArray();
}
