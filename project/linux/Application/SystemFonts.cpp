#include "SystemFonts.h"

#include <cstdint>
#include <vector>

#include "LinuxPaths.h"
#include "NPConfig.h"
#include "SystemUtil.h"

namespace SystemFonts {

int Install(std::string& missing)
{
    missing.clear();
    int installed = 0;
    // A copy: replacing a name changes the list.
    const std::vector<std::string> names = NPConfig::mSysFontVec;
    for (size_t index = 0; index < names.size(); ++index) {
        const std::string& name = names[index];
        if (!LinuxPaths::IsSafeComponent(name))
            continue; // a path (or nothing) the configuration gives itself
        std::string path;
        bool ready = Lumora::SystemUtil::CreateSystemFont(name, path);
        if (!ready) {
            // The file is being made on the font thread; the first frame
            // needs it, so start-up waits for it.
            Lumora::SystemUtil::ShutDown();
            ready = Lumora::SystemUtil::IsSystemFontReady();
        }
        if (!ready) {
            missing += (missing.empty() ? "" : ", ") + name;
            continue;
        }
        NPConfig::ReplaceSysFont(static_cast<uint32_t>(index), path);
        ++installed;
    }
    return installed;
}

} // namespace SystemFonts
