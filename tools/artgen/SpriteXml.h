#pragma once

// The sprite system's XML forms as the art generator writes them: image
// files (rectangles in a texture), frame files (frames placing images),
// actor files (frames on layers over time) and the sections of the
// catalogue "2DSResource.meta" that give every file its GUID.

#include <cstdint>
#include <string>
#include <vector>

namespace SpriteXml {

// A rectangle of a texture, in pixels.
struct ImageRect
{
    int x, y, w, h;
    std::string name;
};

// How a frame places its image: centred on the frame's origin (board
// sprites), from its top-left corner (GUI pictures), from the middle of its
// left edge (link lines, which are stretched and turned from their start),
// or cut into nine slices that the GUI stretches (borders in pixels).
struct FramePlacement
{
    enum Kind
    {
        Centred,
        TopLeft,
        LeftMiddle,
        NineSlice,
        Empty, // no picture, only a hit area over the image's size
    };
    Kind kind = Centred;
    int left = 0, top = 0, right = 0, bottom = 0; // nine-slice borders
};

// A frame: its name, its image (index into its image file) and placement.
struct Frame
{
    std::string name;
    int image = 0;
    FramePlacement placement;
    // Which of the frame file's image files holds the image (an index into
    // the list FrameFile is given).
    int file = 0;
};

// An image file a frame file draws from: its GUID and rectangles.
struct ImageSource
{
    uint32_t guid;
    std::vector<ImageRect> images;
};

std::string Xml(const std::string& body);
std::string Attr(const char* name, const std::string& value);
std::string Num(long value);

// An image file over the texture `path` + `texture`.
std::string ImageFile(const std::string& path, const std::string& texture, const std::vector<ImageRect>& images);

// A frame file over the image file `imageGuid`; frame n is frames[n]. A
// nine-slice frame uses nine consecutive images from its `image`, in row
// order, which `images` must hold.
std::string FrameFile(uint32_t imageGuid, const std::vector<ImageRect>& images, const std::vector<Frame>& frames);

// A frame file over several image files; frame n draws from
// files[frames[n].file], which must be in the list.
std::string FrameFile(const std::vector<ImageSource>& files, const std::vector<Frame>& frames);

// One layer of an actor: a frame held from tick 0 (no frame: an empty
// layer, kept so that layer numbers match the configuration).
struct LayerFrame
{
    uint32_t frameGuid = 0;
    int frame = -1;
};

struct Actor
{
    std::string name;
    uint32_t frameGuid;
    int frame;
    // Ticks a one-shot action lasts; 0 loops.
    int once = 0;
    // Extra layers after the first (tile actors: the block layers).
    std::vector<LayerFrame> more = {};
    // Placement elements of the first layer's key frames.
    std::string placement = "";
};

// An actor file: each actor holds one frame per layer, looping or for a
// number of ticks once.
std::string ActorFile(const std::vector<Actor>& actors);

// The catalogue entries of one section, in id order.
struct Section
{
    std::string text;
    void Add(uint32_t guid, const std::string& file, const std::string& path);
};

// Writes `text` through a temporary file renamed into place.
bool WriteText(const std::string& path, const std::string& text);

} // namespace SpriteXml
