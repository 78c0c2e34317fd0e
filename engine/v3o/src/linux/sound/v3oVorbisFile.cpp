/*
 * Lets libvorbisfile decode an engine file by sending its read, seek, close and tell calls to the
 * v3oFile functions. Ownership moves only when the open succeeds: until then the opener must close
 * the file, afterwards ov_clear does so through CloseCallback.
 */
#include "v3oVorbisFile.h"

#include "v3oFile.h"

namespace {

size_t ReadCallback(void* destination, size_t size, size_t count, void* file)
{
    return v3oFileRead(destination, size, count, static_cast<v3oFile*>(file));
}

int SeekCallback(void* file, ogg_int64_t offset, int origin)
{
    // libvorbisfile takes -1 as "cannot seek"; v3oFileSeek would return 1 here.
    if (!file)
        return -1;
    return v3oFileSeek(static_cast<v3oFile*>(file), static_cast<long>(offset), origin);
}

int CloseCallback(void* file)
{
    return v3oFileClose(static_cast<v3oFile*>(file));
}

long TellCallback(void* file)
{
    return v3oFileTell(static_cast<v3oFile*>(file));
}

const ov_callbacks kCallbacks = {ReadCallback, SeekCallback, CloseCallback, TellCallback};

} // namespace

int ov_open_v3o(v3oFile* file, OggVorbis_File* decoder, const char* initial, long initialBytes)
{
    return ov_open_callbacks(file, decoder, initial, initialBytes, kCallbacks);
}

int ov_v3oFileOpen(const char* path, OggVorbis_File* decoder)
{
    v3oFileHandle file(v3oFileOpen(path, "rb", V3O_UPGRADE_DIR));
    if (!file)
        return -1;
    const int result = ov_open_v3o(file.get(), decoder, nullptr, 0);
    // On failure the handle still owns the file and closes it on return.
    if (result == 0)
        file.release(); // ov_clear closes it
    return result;
}
