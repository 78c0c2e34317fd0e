/*
 * Builds the sprite system's XML as strings and puts finished text on disk. ImageFile, FrameFile
 * and ActorFile each assemble a whole document from the small helpers, and an entry's position in
 * its list becomes its ID, so reordering a list changes what other files point at. Frame files
 * cite image files by GUID and actor files cite frame files the same way, each opening with the
 * list of files it draws on. Section gathers catalogue lines separately, and its owner wraps them
 * in their element.
 */
#include "SpriteXml.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace SpriteXml {

std::string Xml(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body;
}

// The leading space lets calls be chained straight after a tag name. The value goes in as it is,
// so it must already be valid inside a quoted XML attribute.
std::string Attr(const char* name, const std::string& value)
{
    return std::string(" ") + name + "=\"" + value + "\"";
}

std::string Num(long value)
{
    return std::to_string(value);
}

std::string ImageFile(const std::string& path, const std::string& texture, const std::vector<ImageRect>& images)
{
    std::string body = "<SCTexList" + Attr("SCTexAuto", "True") + Attr("SCTexAsyn", "False") +
                       Attr("SCTexManaged", "True") + Attr("SCTexIndex", "0") + "><SCTex" + Attr("Path", path) +
                       Attr("File", texture) + "/></SCTexList>\n<ImageList>\n";
    for (size_t id = 0; id < images.size(); ++id) {
        const ImageRect& image = images[id];
        body += "  <Image" + Attr("ID", Num(long(id))) + Attr("Name", image.name) + Attr("SrcX", Num(image.x)) +
                Attr("SrcY", Num(image.y)) + Attr("SrcW", Num(image.w)) + Attr("SrcH", Num(image.h)) +
                Attr("Alphablend", "True") + "/>\n";
    }
    return Xml(body + "</ImageList>\n");
}

namespace {

// `smooth`: sampled linearly, for sprites that are scaled or turned.
std::string ImageRef(uint32_t imageGuid, int image, int x, int y, bool smooth = false)
{
    return "<ImageRef" + Attr("Resfile", Num(imageGuid)) + Attr("Imageid", Num(image)) + "><LocalTrans" +
           Attr("x", Num(x)) + Attr("y", Num(y)) + Attr("z", "0") + "/>" + (smooth ? "<Filter>1</Filter>" : "") +
           "</ImageRef>";
}

// Touches hit a frame only inside a hit area: the touch background's frame
// has one over its whole picture.
std::string HitArea(const ImageRect& image)
{
    // The area is centred on the frame's origin: a 64 x 64 image gives -32 to 32 on both axes.
    return "<ColliderList><Collider" + Attr("Name", "hit") + Attr("Type", "0") + Attr("LT", Num(-image.w / 2)) +
           Attr("TP", Num(-image.h / 2)) + Attr("RT", Num(image.w / 2)) + Attr("BM", Num(image.h / 2)) +
           "/></ColliderList>";
}

} // namespace

// Wraps the one image file in a list, so every frame must keep its default file index of 0.
std::string FrameFile(uint32_t imageGuid, const std::vector<ImageRect>& images, const std::vector<Frame>& frames)
{
    return FrameFile(std::vector<ImageSource>{{imageGuid, images}}, frames);
}

std::string FrameFile(const std::vector<ImageSource>& files, const std::vector<Frame>& frames)
{
    std::string body = "<ImageFile>";
    for (const ImageSource& file : files)
        body += "<File" + Attr("Resfile", Num(file.guid)) + "/>";
    body += "</ImageFile>\n<FrameList>\n";
    for (size_t id = 0; id < frames.size(); ++id) {
        const Frame& frame = frames[id];
        // Neither index is checked, so both must be in range. That holds for Empty frames too,
        // since the image is looked up before the placement is considered.
        const uint32_t imageGuid = files[size_t(frame.file)].guid;
        const ImageRect& image = files[size_t(frame.file)].images[size_t(frame.image)];
        body += "  <Frame" + Attr("ID", Num(long(id))) + Attr("Name", frame.name) + ">";
        switch (frame.placement.kind) {
        case FramePlacement::Centred:
            // Half the size is subtracted so that the picture's middle lands on the origin.
            // Integer division drops the fraction: a width of 57 is placed at -28.
            body += "<ImageRefList>" + ImageRef(imageGuid, frame.image, -image.w / 2, -image.h / 2, true) + "</ImageRefList>";
            break;
        case FramePlacement::TopLeft:
            body += "<ImageRefList>" + ImageRef(imageGuid, frame.image, 0, 0) + "</ImageRefList>";
            break;
        case FramePlacement::LeftMiddle:
            body += "<ImageRefList>" + ImageRef(imageGuid, frame.image, 0, -image.h / 2, true) + "</ImageRefList>";
            break;
        case FramePlacement::NineSlice:
            // The GUI places each slice itself; references stay at the origin.
            body += "<AcceptScale>True</AcceptScale><ImageRefList>";
            // Slices are cited by consecutive ID: a frame whose image is 5 uses images 5 to 13.
            for (int slice = 0; slice < 9; ++slice)
                body += ImageRef(imageGuid, frame.image + slice, 0, 0);
            body += "</ImageRefList>";
            break;
        // The image is not cited here, only its size is used.
        case FramePlacement::Empty:
            body += "<ImageRefList/>" + HitArea(image);
            break;
        }
        body += "</Frame>\n";
    }
    return Xml(body + "</FrameList>\n");
}

namespace {

// Writes one layer. A negative frame leaves it without key frames, but the element stays and still
// counts as a layer. A one-shot layer repeats its frame at the closing tick, so once = 6 gives
// keys at 0 and 6, while a looping one has the single key at 0.
std::string LayerXml(const LayerFrame& layer, int once, const std::string& placement = "")
{
    std::string body = "<Layer" + Attr("Name", "main") + Attr("Lead", "False") + ">";
    if (layer.frame >= 0) {
        // Left unclosed so that both key frames share the reference and placement and differ only
        // in their time.
        const std::string ref =
            "<FrameRef" + Attr("Resfile", Num(layer.frameGuid)) + Attr("Frameid", Num(layer.frame)) + ">" + placement;
        body += ref + "<Time>0</Time></FrameRef>";
        if (once > 0)
            body += ref + "<Time>" + Num(once) + "</Time></FrameRef>";
    }
    return body + "</Layer>";
}

} // namespace

std::string ActorFile(const std::vector<Actor>& actors)
{
    std::vector<uint32_t> frameFiles;
    // Collects each frame file once, in order of first use. GUID 0 stands for a layer without a
    // frame and is not listed.
    auto cite = [&](uint32_t guid) {
        if (guid != 0 && std::find(frameFiles.begin(), frameFiles.end(), guid) == frameFiles.end())
            frameFiles.push_back(guid);
    };
    for (const Actor& actor : actors) {
        cite(actor.frameGuid);
        for (const LayerFrame& layer : actor.more)
            cite(layer.frameGuid);
    }
    std::string body = "<FrameFile>";
    for (uint32_t guid : frameFiles)
        body += "<File" + Attr("Resfile", Num(guid)) + "/>";
    body += "</FrameFile>\n<ActorList>\n";
    for (size_t id = 0; id < actors.size(); ++id) {
        const Actor& actor = actors[id];
        body += "  <Actor" + Attr("ID", Num(long(id))) + Attr("Name", actor.name) + "><Loop>" +
                (actor.once > 0 ? "False" : "True") + "</Loop><LoopStart>0</LoopStart><LayerList>" +
                LayerXml({actor.frameGuid, actor.frame}, actor.once, actor.placement);
        // Extra layers take the actor's own tick count, so they end together with the first, but
        // they do not get its placement.
        for (const LayerFrame& layer : actor.more)
            body += LayerXml(layer, actor.once);
        body += "</LayerList></Actor>\n";
    }
    return Xml(body + "</ActorList>\n");
}

void Section::Add(uint32_t guid, const std::string& file, const std::string& path)
{
    text += "  <Meta" + Attr("Guid", Num(long(guid))) + Attr("Path", path) + Attr("File", file) + "/>\n";
}

// Returns false when the file cannot be opened, written or renamed. Until the rename succeeds, a
// file already at the path keeps its old content.
bool WriteText(const std::string& path, const std::string& text)
{
    const std::string temp = path + ".tmp";
    {
        // The enclosing block closes the stream, and so writes out its buffer, before the rename.
        // Binary mode keeps line ends the same on every platform.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << text;
        if (!out.good())
            return false;
    }
    std::error_code error;
    // Replaces an existing file; the error_code form reports failure through the return value
    // instead of throwing.
    std::filesystem::rename(temp, path, error);
    return !error;
}

} // namespace SpriteXml
