#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <tinyxml.h>

#include "NPAssetFileTable.h"
#include "NPBinaryStream.h"
#include "NPStream.h"
#include "NPXmlHelper.h"

// Test doubles shared by the value-helper tests.

using Bytes = std::vector<uint8_t>;

// Collects what is written, without a size limit.
class ByteSink : public NPStream
{
public:
    Bytes bytes;
    unsigned int Read(void*, unsigned int) override { return 0; }
    unsigned int Write(const void* source, unsigned int length) override
    {
        const uint8_t* p = static_cast<const uint8_t*>(source);
        bytes.insert(bytes.end(), p, p + length);
        return length;
    }
    void Skip(unsigned int) override {}
};

// A memory stream holding a copy of `bytes`, positioned at its start.
inline std::unique_ptr<NPBinaryStream> StreamOf(const Bytes& bytes)
{
    auto stream = std::make_unique<NPBinaryStream>(static_cast<uint32_t>(bytes.size()));
    if (!bytes.empty())
        stream->Write(bytes.data(), static_cast<unsigned int>(bytes.size()));
    stream->m_uPosition = 0;
    return stream;
}

// A file table of fixed GUIDs.
class FakeTable : public NPAssetFileTable
{
public:
    std::vector<uint32_t> guids;
    uint32_t GetCount() const override { return static_cast<uint32_t>(guids.size()); }
    uint32_t GetGuid(uint32_t index) const override { return guids[index]; }
};

// A document parsed from text; Root() is its first element.
struct Doc
{
    explicit Doc(const char* text) { NPXmlHelper::ParseText(doc, text); }
    TiXmlElement* Root() { return doc.RootElement(); }
    TiXmlDocument doc;
};
