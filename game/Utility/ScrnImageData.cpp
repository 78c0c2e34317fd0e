/*
 * Holds bytes in one heap block that only grows: Clear resets the length, and later appends write
 * over the old contents.
 */
#include "ScrnImageData.h"

#include <algorithm>
#include <cstring>

namespace Lumora {

ScrnImageData::ScrnImageData(int initialSize, int growthStep)
    : m_iInitialSize(initialSize), m_iGrowthStep(std::max(growthStep, 0))
{
    if (initialSize > 0)
        Reserve(initialSize);
}

// capacity must be at least m_iLength, because that many bytes are copied over. The old block is
// released, so pointers from earlier GetData calls become invalid.
void ScrnImageData::Reserve(int capacity)
{
    auto buffer = std::make_unique<uint8_t[]>(static_cast<size_t>(capacity));
    if (m_pBuffer && m_iLength > 0)
        std::memcpy(buffer.get(), m_pBuffer.get(), static_cast<size_t>(m_iLength));
    m_pBuffer = std::move(buffer);
    m_iCapacity = capacity;
}

void ScrnImageData::CheckSize(int width, int height)
{
    if (!m_pBuffer && std::max(width, height) > 0)
        Reserve(std::max(width, height) * 1024);
}

void ScrnImageData::Append(const uint8_t* bytes, int n)
{
    if (bytes == nullptr || n <= 0)
        return;
    const int room = m_iCapacity - m_iLength;
    if (room < n) {
        const int missing = n - room;
        Reserve(m_iCapacity + std::max(missing, m_iGrowthStep));
    }
    std::memcpy(m_pBuffer.get() + m_iLength, bytes, static_cast<size_t>(n));
    m_iLength += n;
}

} // namespace Lumora
