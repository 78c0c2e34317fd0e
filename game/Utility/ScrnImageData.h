#pragma once

#include <cstdint>
#include <memory>

namespace Lumora {

// A growable byte buffer that keeps its storage between uses: the last
// screenshot's JPEG bytes.
class ScrnImageData
{
public:
    // Allocates initialSize bytes when it is above 0.
    ScrnImageData(int initialSize, int growthStep);

    // Allocates max(width, height) x 1024 bytes when there is no buffer yet.
    void CheckSize(int width, int height);
    // Grows when the free room is below n: by the growth step, or by exactly
    // the missing room when that is more than a step; then appends.
    void Append(const uint8_t* bytes, int n);
    // Length 0; the buffer stays.
    void Clear() { m_iLength = 0; }

    const uint8_t* GetData() const { return m_pBuffer.get(); }
    int GetLength() const { return m_iLength; }
    int GetCapacity() const { return m_iCapacity; }

private:
    void Reserve(int capacity);

    std::unique_ptr<uint8_t[]> m_pBuffer;
    int m_iLength = 0;
    [[maybe_unused]] int m_iInitialSize;
    int m_iCapacity = 0;
    int m_iGrowthStep;
};

} // namespace Lumora
