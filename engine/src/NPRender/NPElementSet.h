#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One component stream of a vertex: component type code (1 byte, 2 unsigned
// byte, 3 short, 4 unsigned short, 5 int, 6 unsigned int, 7 float), bytes per
// component, components per element, a byte carried along uninterpreted, and
// the byte offset within a vertex.
struct NPElement
{
    enum Type : uint8_t
    {
        kByte = 1,
        kUnsignedByte = 2,
        kShort = 3,
        kUnsignedShort = 4,
        kInt = 5,
        kUnsignedInt = 6,
        kFloat = 7,
    };

    uint8_t type = 0;
    uint8_t size = 0;
    uint8_t count = 0;
    uint8_t extra = 0;
    uint32_t offset = 0;

    // The OpenGL type of a component type code; 0 for codes outside 1..7.
    static unsigned int GLType(uint8_t type);
};

// The layout of one vertex. A set is always laid out tightly: building or
// copying one recomputes every offset as the running stride, whatever
// offsets the source held.
class NPElementSet
{
public:
    NPElementSet() = default;
    explicit NPElementSet(const std::vector<NPElement>& elements);
    NPElementSet(const NPElementSet& other);
    NPElementSet& operator=(const NPElementSet& other);

    uint32_t GetStride() const { return m_uiStride; }
    const std::vector<NPElement>& GetElements() const { return m_elements; }
    size_t GetCount() const { return m_elements.size(); }

private:
    void Assign(const std::vector<NPElement>& elements);

    uint32_t m_uiStride = 0;
    std::vector<NPElement> m_elements;
};
