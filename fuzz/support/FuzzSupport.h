#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What every harness shares, under libFuzzer and under the replay test alike.
namespace fuzz {

// Once per process, before the first input: SIGPIPE ignored, the null audio
// and offscreen video drivers, and a throw-away user folder as $LUMORA_HOME
// (removed at exit). Safe to call from every input.
void StartProcess();

// The process's throw-away user folder.
const std::string& UserDir();

// Writes the input to name inside a scratch folder of the process, replacing
// what an earlier input left there, and returns the file's full path.
std::string WriteTempFile(const std::string& name, const uint8_t* data, size_t size);

// Reads the fuzzer's bytes front to back; past the end every read gives 0
// or an empty range, so a harness never needs to check the length first.
class Input
{
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    uint8_t Byte();
    uint16_t U16();
    // At most length bytes, fewer near the end.
    std::string Take(size_t length);
    std::string Rest();
    const uint8_t* Data() const { return m_data + m_pos; }
    size_t Left() const { return m_size - m_pos; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

} // namespace fuzz
