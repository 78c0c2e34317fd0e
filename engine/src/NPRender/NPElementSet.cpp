/*
 * Translates component codes to OpenGL types and packs vertex elements back to back. Building from
 * a list, copying and assigning all go through Assign, which keeps offsets and stride in step with
 * the elements.
 */
#include "NPElementSet.h"

#include "NPGL.h"

unsigned int NPElement::GLType(uint8_t type)
{
    switch (type) {
    case kByte: return GL_BYTE;
    case kUnsignedByte: return GL_UNSIGNED_BYTE;
    case kShort: return GL_SHORT;
    case kUnsignedShort: return GL_UNSIGNED_SHORT;
    case kInt: return GL_INT;
    case kUnsignedInt: return GL_UNSIGNED_INT;
    case kFloat: return GL_FLOAT;
    default: return 0;
    }
}

NPElementSet::NPElementSet(const std::vector<NPElement>& elements)
{
    Assign(elements);
}

NPElementSet::NPElementSet(const NPElementSet& other)
{
    Assign(other.m_elements);
}

NPElementSet& NPElementSet::operator=(const NPElementSet& other)
{
    if (this != &other)
        Assign(other.m_elements);
    return *this;
}

void NPElementSet::Assign(const std::vector<NPElement>& elements)
{
    m_elements = elements;
    m_uiStride = 0;
    for (NPElement& element : m_elements) {
        // Three 4-byte floats followed by four single bytes get offsets 0 and 12 and a stride of
        // 16.
        element.offset = m_uiStride;
        m_uiStride += static_cast<uint32_t>(element.size) * element.count;
    }
}
