#pragma once

#include <cstdint>
#include <fstream>
#include <string>

// Files the benchmarks that load sprite assets write into their scratch
// folder before they start.

inline void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A `side` × `side` 24-bit BMP of one grey.
inline std::string BenchBmp(int side)
{
    const size_t pixels = static_cast<size_t>(side) * side * 3;
    std::string file(54 + pixels, '\0');
    auto put = [&](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, static_cast<uint32_t>(file.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(side), 4);
    put(22, static_cast<uint32_t>(side), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (size_t i = 54; i < file.size(); ++i)
        file[i] = static_cast<char>(0x80);
    return file;
}

// A sprite catalogue under root whose frame 0 is a nine-slice frame of nine
// 8 x 8 images, for the GUI benchmarks' panels.
inline void WriteNineSliceFrameAssets(const std::string& root)
{
    WriteText(root + "tex.bmp", BenchBmp(24));
    std::string images;
    std::string refs;
    for (int i = 0; i < 9; ++i) {
        images += "<Image ID=\"" + std::to_string(i) + "\" SrcX=\"" + std::to_string(i % 3 * 8) + "\" SrcY=\"" +
                  std::to_string(i / 3 * 8) + "\" SrcW=\"8\" SrcH=\"8\"/>";
        refs += "<ImageRef Resfile=\"1\" Imageid=\"" + std::to_string(i) + "\"/>";
    }
    WriteText(root + "img.xml", "<SCTexList SCTexIndex=\"0\"><SCTex Path=\"" + root +
                                    "\" File=\"tex.bmp\"/></SCTexList><ImageList>" + images + "</ImageList>");
    WriteText(root + "frames.xml", "<FrameList><Frame ID=\"0\"><AcceptScale>True</AcceptScale><ImageRefList>" + refs +
                                       "</ImageRefList></Frame></FrameList>");
    WriteText(root + "2DSResource.meta", "<Module><Meta Guid=\"1\" Path=\"" + root +
                                             "\" File=\"img.xml\"/></Module><Sprite><Meta Guid=\"2\" Path=\"" + root +
                                             "\" File=\"frames.xml\"/></Sprite>");
}
