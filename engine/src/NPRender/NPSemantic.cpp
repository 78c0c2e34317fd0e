/*
 * Turns the names of vertex data streams into fixed numbers through one table that both lookups
 * share. The one-argument lookup matches a full name exactly, while the two-argument one computes
 * texture-coordinate numbers and hands other base names to the first.
 */
#include "NPSemantic.h"

#include <cstring>

namespace {

struct SemanticName
{
    const char* name;
    int number;
};

// Full names; "TEXCOORD0".."TEXCOORD9" are numbered 4..13 in between.
const SemanticName kNames[] = {
    {"POSITION", 0},      {"NORMAL", 1},
    {"BINORMAL", 2},      {"TANGENT", 3},
    {"TEXCOORD0", 4},     {"TEXCOORD1", 5},
    {"TEXCOORD2", 6},     {"TEXCOORD3", 7},
    {"TEXCOORD4", 8},     {"TEXCOORD5", 9},
    {"TEXCOORD6", 10},    {"TEXCOORD7", 11},
    {"TEXCOORD8", 12},    {"TEXCOORD9", 13},
    {"BLENDINDICES", 14}, {"BLENDWEIGHT", 15},
    {"COLOR", 16},        {"INDEX", 17},
    {"BONEMATRICES", 18}, {"BONEPALETTE", 19},
    {"TRANSFORMS", 20},   {"INSTANCETRANSFORMS", 21},
    {"USER", 22},
};

constexpr int kTexcoordBase = 4;

} // namespace

int NPSemantic::NameToGUID(const std::string& name)
{
    // The comparison is exact and case-sensitive, so "TEXCOORD" without a digit finds nothing
    // here.
    for (const SemanticName& entry : kNames)
        if (name == entry.name)
            return entry.number;
    return kNone;
}

int NPSemantic::NameToGUID(const std::string& baseName, unsigned int index)
{
    // Index 3 gives 4 + 3 = 7, the number of TEXCOORD3; an index of 10 would give 14, which
    // belongs to BLENDINDICES, so it yields kNone.
    if (baseName == "TEXCOORD")
        return index <= 9 ? kTexcoordBase + static_cast<int>(index) : kNone;
    const int number = NameToGUID(baseName);
    if (number >= kTexcoordBase && number <= kTexcoordBase + 9)
        return kNone; // a full texture-coordinate name is no base name
    return number;
}

const std::string& NPSemantic::POSITION()
{
    // Built on the first call, so it is ready even for callers that run during static
    // initialisation.
    static const std::string s("POSITION");
    return s;
}

const std::string& NPSemantic::TEXCOORD()
{
    static const std::string s("TEXCOORD");
    return s;
}

const std::string& NPSemantic::COLOR()
{
    static const std::string s("COLOR");
    return s;
}

const std::string& NPSemantic::INDEX()
{
    static const std::string s("INDEX");
    return s;
}
