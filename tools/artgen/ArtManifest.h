#pragma once

// The art's lists in the source folder, read by the art generator:
//  - "gui/frames.txt": the GUI frames in id order (layouts name them by id);
//  - "tiles/tiles.txt": the tile sets with their plate, gloss and faces.
// Lines are whitespace-separated words; '#' starts a comment.

#include <cstdint>
#include <string>
#include <vector>

struct GuiFrameEntry
{
    int id = 0;
    std::string name;
    std::string source; // SVG file under gui/
    int width = 0, height = 0;
    // Nine-slice borders in pixels; all 0 for a picture drawn whole.
    int left = 0, top = 0, right = 0, bottom = 0;
    bool NineSlice() const { return left > 0; }
};

struct TileSetEntry
{
    std::string name;  // the sprite set: "<name>_<layer>.xml"
    std::string plate; // SVG of layer 1 under tiles/
    std::string gloss; // SVG of layer 3 under tiles/
    std::vector<uint32_t> faces; // emoji code points, one per kind, frame order
};

// Both return false with `error` naming the file and line of a fault.
bool ReadGuiFrames(const std::string& file, std::vector<GuiFrameEntry>& frames, std::string& error);
bool ReadTileSets(const std::string& file, std::vector<TileSetEntry>& sets, std::string& error);
