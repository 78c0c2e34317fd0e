#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "LinuxPaths.h"

// The window layouts of the built bundle, as the game names them
// ("Art/<page>/Layout/<name>.npLayout"), sorted.
inline std::vector<std::string> ShippedLayouts()
{
    namespace fs = std::filesystem;
    std::vector<std::string> layouts;
    const fs::path art = fs::path(LinuxPaths::BundleDir()) / "Art";
    std::error_code error;
    for (const fs::directory_entry& page : fs::directory_iterator(art, error)) {
        const fs::path folder = page.path() / "Layout";
        for (const fs::directory_entry& file : fs::directory_iterator(folder, error))
            if (file.path().extension() == ".npLayout")
                layouts.push_back("Art/" + page.path().filename().string() + "/Layout/" +
                                  file.path().filename().string());
    }
    std::sort(layouts.begin(), layouts.end());
    return layouts;
}
