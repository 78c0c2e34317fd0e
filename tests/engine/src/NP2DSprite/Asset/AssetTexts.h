#pragma once

#include <string>

// Small sprite asset files in their XML form, for the tests' resource
// folders.
namespace AssetTexts {
inline std::string Xml(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body;
}

// An image element of the ImageList.
inline std::string Image(int id, const std::string& name, int x, int y, int w, int h)
{
    return "<Image ID=\"" + std::to_string(id) + "\" Name=\"" + name + "\" SrcX=\"" + std::to_string(x) + "\" SrcY=\"" +
           std::to_string(y) + "\" SrcW=\"" + std::to_string(w) + "\" SrcH=\"" + std::to_string(h) +
           "\" Alphablend=\"True\"/>";
}

// An image file with one texture (path + file) and the given images.
inline std::string ImageFile(const std::string& texPath, const std::string& texFile, const std::string& images)
{
    return Xml("<SCTexList SCTexAuto=\"True\" SCTexAsyn=\"False\" SCTexManaged=\"True\" SCTexIndex=\"0\">"
               "<SCTex Path=\"" +
               texPath + "\" File=\"" + texFile +
               "\"/></SCTexList>\n"
               "<ImageList>" +
               images + "</ImageList>\n");
}

// An image reference to image `id` of the image file with that GUID,
// placed at LocalTrans (x, y); `extra` is added inside the element.
inline std::string ImageRef(int guid, int id, float x, float y, const std::string& extra = "")
{
    return "<ImageRef Resfile=\"" + std::to_string(guid) + "\" Imageid=\"" + std::to_string(id) +
           "\"><LocalTrans x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" z=\"0\"/>" + extra +
           "</ImageRef>";
}

inline std::string Frame(int id, const std::string& name, const std::string& refs, const std::string& extra = "")
{
    return "<Frame ID=\"" + std::to_string(id) + "\" Name=\"" + name + "\">" + extra + "<ImageRefList>" + refs +
           "</ImageRefList></Frame>";
}

inline std::string FrameFile(const std::string& frames)
{
    return Xml("<ImageFile/>\n<FrameList>" + frames + "</FrameList>\n");
}

// A key frame of an actor layer showing frame `frame` of the frame file
// with that GUID at tick `time`; `extra` holds further child elements.
inline std::string Key(int guid, int frame, int time, const std::string& extra = "")
{
    return "<FrameRef Resfile=\"" + std::to_string(guid) + "\" Frameid=\"" + std::to_string(frame) + "\"><Time>" +
           std::to_string(time) + "</Time>" + extra + "</FrameRef>";
}

inline std::string Layer(const std::string& name, const std::string& keys, bool lead = false)
{
    return "<Layer Name=\"" + name + "\" Lead=\"" + (lead ? "True" : "False") + "\">" + keys + "</Layer>";
}

inline std::string Actor(int id, const std::string& name, const std::string& layers, bool loop = false,
                         int loopStart = 0)
{
    return "<Actor ID=\"" + std::to_string(id) + "\" Name=\"" + name + "\"><Loop>" + (loop ? "True" : "False") +
           "</Loop><LoopStart>" + std::to_string(loopStart) + "</LoopStart><LayerList>" + layers +
           "</LayerList></Actor>";
}

inline std::string ActorFile(const std::string& actors)
{
    return Xml("<FrameFile/>\n<ActorList>" + actors + "</ActorList>\n");
}
} // namespace AssetTexts
