/*
 * Stores a single value as its archive and unarchives it on reading; the named and general
 * variants differ only in the flag they pass to Write and Read.
 */
#include "MivoObjectPasteboard.h"

namespace {

// A null object and one that cannot be archived look the same to Write: both arrive as no bytes.
std::optional<SharingBytes> ArchiveOf(const MivoArchivable* object)
{
    return object ? object->archivedData() : std::nullopt;
}

std::optional<MivoArchivable> Unarchive(const std::optional<SharingBytes>& bytes)
{
    return bytes ? MivoArchivable::unarchive(*bytes) : std::nullopt;
}

} // namespace

void MivoObjectPasteboard::setObject(const MivoArchivable* object)
{
    Write(ArchiveOf(object), false);
}

void MivoObjectPasteboard::setObjectByGeneralPastboard(const MivoArchivable* object)
{
    Write(ArchiveOf(object), true);
}

std::optional<MivoArchivable> MivoObjectPasteboard::object() const
{
    return Unarchive(Read(false));
}

std::optional<MivoArchivable> MivoObjectPasteboard::objectFromGeneralPastboard() const
{
    return Unarchive(Read(true));
}
