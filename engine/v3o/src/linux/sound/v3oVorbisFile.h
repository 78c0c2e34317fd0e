#pragma once

#include <vorbis/vorbisfile.h>

struct v3oFile;

// Opens a Vorbis decoder that reads an engine file through the platform file
// layer. The decoder owns the file from then on: ov_clear closes it.
// ov_open_v3o returns the decoder's result (0 on success; the caller still
// owns the file on failure).
int ov_open_v3o(v3oFile* file, OggVorbis_File* decoder, const char* initial, long initialBytes);
// Opens `path` ("rb", update folder first) and a decoder on it: 0, -1 when
// the file does not open, or the decoder's error (the file is then closed).
int ov_v3oFileOpen(const char* path, OggVorbis_File* decoder);
