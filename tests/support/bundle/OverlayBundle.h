#pragma once

#include <nlohmann/json.hpp>

#include <string>

// The build's bundle with other deployment settings, for a game program a
// test runs (LUMORA_BUNDLE=Path()): a temporary folder whose entries link
// to the bundle's, except "Settings/deploy.json", which is the bundle's
// with `patch` merged in (a JSON merge patch: objects merge, other values
// replace). Removed with the object.
class OverlayBundle
{
public:
    explicit OverlayBundle(const nlohmann::json& patch);
    ~OverlayBundle();
    OverlayBundle(const OverlayBundle&) = delete;
    OverlayBundle& operator=(const OverlayBundle&) = delete;

    // False when the folder or the settings could not be made.
    bool Ok() const { return m_ok; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    bool m_ok = false;
};
