// File names and the update list: v3oLiveUpdateConstraint over the bytes of
// an "Upgrade.list", the same list read from the update folder by the file
// layer, and NPFileNameHelper's cuts of every line as a path.
//
// Input: one mode byte (bit 0: also install the list in the update folder
// and open its names through the file layer), then the list.
#include "FuzzSupport.h"
#include "NPFileNameHelper.h"
#include "v3oFile.h"
#include "v3oLiveUpdateConstraint.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr size_t kMostOpens = 16;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

void CutName(const std::string& path)
{
    NPFileNameHelper::UnixName(path);
    NPFileNameHelper::FileName(path);
    NPFileNameHelper::FileNameNonExt(path);
    NPFileNameHelper::SafeName(path);
    NPFileNameHelper::SuffName(path);
    NPFileNameHelper::PathName(path);
}

// Opens (never reads) what the list names, through the update folder, as the
// engine would. Absolute names are left out: they may name devices.
void OpenListed(const std::string& text, const std::vector<std::string>& lines)
{
    const std::string folder = fuzz::UserDir() + "/Library/Caches/Upgrade";
    v3oCreateDirectories(folder.c_str());
    const std::string list = folder + "/" + V3O_UPGRADE_LIST;
    if (std::rename(
            fuzz::WriteTempFile("Upgrade.list", reinterpret_cast<const uint8_t*>(text.data()), text.size()).c_str(),
            list.c_str()) != 0)
        return;
    v3oFileReloadUpdateList();
    size_t opened = 0;
    for (const std::string& line : lines) {
        if (line.empty() || line[0] == '/')
            continue;
        if (opened++ == kMostOpens)
            break;
        v3oFileHandle file(v3oFileOpen(line.c_str(), "rb", V3O_UPGRADE_DIR));
    }
    v3oFileShutDown();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t mode = in.Byte();
    const std::string text = in.Rest();
    const std::vector<std::string> lines = Lines(text);

    v3oLiveUpdateConstraint list(text);
    for (const std::string& line : lines) {
        list.Index(line);
        CutName(line);
    }
    if (mode & 1)
        OpenListed(text, lines);
    return 0;
}
