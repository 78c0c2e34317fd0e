#pragma once

#include "SharingPlistValue.h"

#include <optional>

// Property lists as the phone's NSPropertyListSerialization makes and reads
// them: written in the binary format ("bplist00"), read from the binary or the
// XML format. Readers bound every count and offset by the bytes there, refuse
// cycles and limit how much a list may expand through shared references;
// damaged input gives nothing.
namespace SharingPropertyList {

std::optional<SharingBytes> WriteBinary(const SharingPlistValue& value);

// Binary or XML, told apart by the first bytes.
std::optional<SharingPlistValue> Read(const unsigned char* data, size_t size);
std::optional<SharingPlistValue> Read(const SharingBytes& bytes);

std::optional<SharingPlistValue> ReadBinary(const unsigned char* data, size_t size);
std::optional<SharingPlistValue> ReadXml(const unsigned char* data, size_t size);

} // namespace SharingPropertyList
