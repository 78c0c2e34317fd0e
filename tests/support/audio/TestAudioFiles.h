#pragma once

#include <cstdint>
#include <string>

// Sound files made on the spot for tests.
namespace TestAudio {

// Makes OpenAL use its null output (real-time mixing, no hardware) unless
// the environment already names drivers. Call before the first OpenAL call
// of the process.
void UseNullAudioDriver();

// One RIFF chunk: id, little-endian size, payload, and a pad byte after an
// odd-sized payload (omitted with `pad` false, to make a broken file).
std::string Chunk(const std::string& id, const std::string& payload, bool pad = true);

// A "fmt " payload of `size` bytes (16 plain, 40 extensible, anything else
// zero-padded or cut). byteRate and block alignment follow the other values.
std::string FmtPayload(uint16_t tag, uint16_t channels, uint32_t frequency, uint16_t bits, uint32_t channelMask = 0,
                       uint32_t size = 16);

// "RIFF" + size + "WAVE" + the chunks as given.
std::string RiffWave(const std::string& chunks);

// A plain PCM WAV file.
std::string Wav(uint16_t channels, uint32_t frequency, uint16_t bits, const std::string& pcm);

// `bytes` bytes whose value is their position modulo 251, so any slice
// tells where in the file it came from.
std::string Ramp(size_t bytes);

// Writes an Ogg Vorbis file of a 440 Hz tone; false when encoding fails.
bool WriteOgg(const std::string& path, uint32_t frequency, int channels, double seconds);

} // namespace TestAudio
