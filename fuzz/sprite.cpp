// Sprite asset files: the image, frame, actor and scene files of the sprite
// library, in their binary (".bin") and XML forms, loaded with the library
// started over a headless GL context and a small catalogue (image file 7,
// frame file 11, actor file 21) that references in the input can cite.
//
// Input: one mode byte (bits 0-1: image, frame, actor or scene file; bit 2:
// XML instead of binary), then the file.
#include "AssetTexts.h"
#include "FuzzSupport.h"
#include "HeadlessGL.h"
#include "NP2DSActorFile.h"
#include "NP2DSFrameFile.h"
#include "NP2DSImageFile.h"
#include "NP2DSLib.h"
#include "NP2DSSceneFile.h"
#include "NPConfig.h"
#include "NPOwned.h"
#include "NPRender.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace AssetTexts;

namespace {

std::string WriteText(const std::string& name, const std::string& text)
{
    return fuzz::WriteTempFile(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::string Meta(int guid, const std::string& path)
{
    const size_t slash = path.rfind('/');
    return "<Meta Guid=\"" + std::to_string(guid) + "\" Path=\"" + path.substr(0, slash + 1) + "\" File=\"" +
           path.substr(slash + 1) + "\"/>";
}

// Once per process: the context, the renderer and the library over the
// catalogue. They stay up until the process ends.
void Start()
{
    static std::unique_ptr<HeadlessGL> gl;
    if (gl)
        return;
    // A file name in the input may name a device: none may wait on a terminal.
    if (std::freopen("/dev/null", "r", stdin) == nullptr)
        std::abort();
    gl = std::make_unique<HeadlessGL>(64, 64);
    if (!gl->Ok()) {
        std::fprintf(stderr, "sprite harness: no GL context: %s\n", gl->Error());
        std::abort();
    }
    const std::string image = WriteText("img.xml", ImageFile("", "", Image(0, "box", 0, 0, 4, 4)));
    const std::string frames = WriteText("frames.xml", FrameFile(Frame(0, "plain", ImageRef(7, 0, 1, 2))));
    const std::string actors =
        WriteText("actors.xml", ActorFile(Actor(2, "walk", Layer("body", Key(11, 0, 0) + Key(11, 0, 4)), true)));
    const std::string catalogue =
        WriteText("2DSResource.meta", Xml("<Module>" + Meta(7, image) + "</Module><Sprite>" + Meta(11, frames) +
                                          "</Sprite><Action>" + Meta(21, actors) + "</Action>"));
    NPConfig::Reset();
    NPConfig::m2DSResourceMeta = catalogue.substr(0, catalogue.rfind('/') + 1);
    NPRender::Init();
    NPRender::SetResolutionW(64);
    NPRender::SetResolutionH(64);
    NP2DSLib::Init();
}

NPOwned<NP2DSAssetFile> MakeFile(uint8_t kind)
{
    switch (kind % 4) {
    case 0: return NPOwned<NP2DSAssetFile>(new NP2DSImageFile(100, "fuzz"));
    case 1: return NPOwned<NP2DSAssetFile>(new NP2DSFrameFile(100, "fuzz"));
    case 2: return NPOwned<NP2DSAssetFile>(new NP2DSActorFile(100, "fuzz"));
    default: return NPOwned<NP2DSAssetFile>(new NP2DSSceneFile(100, "fuzz"));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Start();
    fuzz::Input in(data, size);
    const uint8_t mode = in.Byte();
    const bool xml = mode & 4;
    const std::string path = fuzz::WriteTempFile(xml ? "asset.xml" : "asset.bin", in.Data(), in.Left());
    NPOwned<NP2DSAssetFile> file = MakeFile(mode);
    if (xml)
        file->LoadXml(path);
    else
        file->LoadBin(path);
    return 0;
}
