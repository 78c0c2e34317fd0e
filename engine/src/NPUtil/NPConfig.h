#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "NPVector2.h"

// The engine's settings, read from "VOZodeve.npConfig" by the frame driver
// before any engine library starts; the driver then overrides mGlobalCoef
// (small screens) and mGUIDesktop (the screen size). Afterwards they are only
// read, apart from ReplaceSysFont.
class NPConfig
{
public:
    static std::string m2DSResourceMeta; // sprite resource catalogue folder
    static std::string mGUITemplatePath;
    static std::string mGUILanguagePath;
    static NPVector2 mGUIDesktop; // GUI desktop size in pixels
    static NPVector2 mOriDesktop; // design size layout units refer to
    static uint32_t mGUIAdapter;  // GUI adaptation mode
    static uint16_t mActionTime;  // milliseconds per sprite animation tick
    static bool mBinaryLoad;      // load the ".bin" forms of resources
    static uint16_t mGlobalLang;  // language column of the language table
    static uint16_t mGlobalCoef;  // 2 halves texture and GUI sizes; 0 off
    static std::vector<std::string> mSysFontVec;
    static std::vector<std::string> mArtFontVec;

    // Called after a system font name was replaced, so that text drawing can
    // drop the glyphs it made with the old font. The text-drawing library
    // sets it while it exists.
    static void (*sSysFontReplaced)();

    // Reads the file, relative to the bundle and never from the update
    // folder. A missing or malformed file leaves every member but the two
    // font lists (which are emptied) as it was.
    static void LoadConfig(const char* path);

    // Replaces system font `index`; an index out of range changes nothing.
    static void ReplaceSysFont(uint32_t index, const std::string& name);

    // Puts every member back to its value before loading (tests, and a
    // process that builds its engine more than once).
    static void Reset();
};
