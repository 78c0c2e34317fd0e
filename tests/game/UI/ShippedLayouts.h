#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "LinuxPaths.h"
#include "NPGUIControl.h"
#include "NPGUIDesktop.h"
#include "NPGUIWindow.h"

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

// A control as a failure names it: its names from under the desktop down,
// "Panel/Row/OK_Button".
inline std::string ShippedControlPath(const NPGUIControl& control)
{
    std::string path = control.GetName();
    for (const NPGUIControl* c = control.GetParent(); c != nullptr && c != NPGUIDesktop::sInstance; c = c->GetParent())
        path = c->GetName() + "/" + path;
    return path;
}

// Loads every shipped window layout onto `desktop` in turn, hands it to
// `visit(window, layout)` and takes it off again; a layout that does not
// load is a fault.
template <class Visit>
void VisitShippedWindows(NPGUIDesktop& desktop, const std::vector<std::string>& layouts,
                         std::vector<std::string>& faults, Visit visit)
{
    for (const std::string& layout : layouts) {
        NPGUIWindow* window = desktop.AddWindowFromFile(layout);
        if (window == nullptr) {
            faults.push_back(layout + ": does not load");
            continue;
        }
        visit(*window, layout);
        desktop.DelChild(window, true);
    }
}

// The faults of a sweep, one to a line, for a failure message.
inline std::string ShippedFaultList(const std::vector<std::string>& faults)
{
    std::string list;
    for (const std::string& fault : faults)
        list += "\n  " + fault;
    return list;
}
