#pragma once

#include <string>

// Names of vertex data streams and their numbers. A program files each GLSL
// attribute under the number of its name; a buffer reference names each of
// its elements by a base name and an index ("TEXCOORD", 0).
class NPSemantic
{
public:
    static constexpr int kCount = 23; // numbers 0 .. 22
    static constexpr int kNone = -1;

    // The number of a full name ("TEXCOORD3" -> 7); -1 for any other text.
    static int NameToGUID(const std::string& name);
    // "TEXCOORD" gives 4 + index; other base names of the table give their
    // number whatever the index; "TEXCOORD0".."TEXCOORD9" and unknown names -1.
    static int NameToGUID(const std::string& baseName, unsigned int index);

    static const std::string& POSITION();
    static const std::string& TEXCOORD();
    static const std::string& COLOR();
    static const std::string& INDEX();
};
