/*
 * Builds a temporary bundle out of symbolic links, with a settings file of its own. The
 * constructor links the top level, then the settings folder entry by entry, and writes the merged
 * settings last. m_ok turns true only if that write succeeds, so an early return leaves Ok()
 * false.
 */
#include "OverlayBundle.h"

#include "AtomicFile.h"
#include "LinuxPaths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
constexpr const char* kSettingsFolder = "Settings";
constexpr const char* kDeployFile = "deploy.json";
} // namespace

OverlayBundle::OverlayBundle(const nlohmann::json& patch)
{
    std::string folder = (fs::temp_directory_path() / "lumora-bundle-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        return;
    // mkdtemp has put the real name into folder. It is kept before any link is made, so the
    // destructor also removes a half-built folder.
    m_path = folder;
    const fs::path bundle = LinuxPaths::BundleDir();
    std::error_code error;
    // Everything but the settings folder is the bundle's own.
    for (const fs::directory_entry& entry : fs::directory_iterator(bundle, error)) {
        if (entry.path().filename() == kSettingsFolder)
            continue;
        fs::create_symlink(entry.path(), fs::path(m_path) / entry.path().filename(), error);
        if (error)
            return;
    }
    const fs::path settings = fs::path(m_path) / kSettingsFolder;
    fs::create_directory(settings, error);
    for (const fs::directory_entry& entry : fs::directory_iterator(bundle / kSettingsFolder, error)) {
        if (entry.path().filename() == kDeployFile)
            continue;
        fs::create_symlink(entry.path(), settings / entry.path().filename(), error);
        if (error)
            return;
    }
    std::string text;
    if (error || !AtomicFile::Read((bundle / kSettingsFolder / kDeployFile).string(), text))
        return;
    // Bad text gives a discarded value instead of an exception; that is no object, so it ends here
    // too.
    nlohmann::json deploy = nlohmann::json::parse(text, nullptr, false);
    if (!deploy.is_object())
        return;
    // Patching {"a":{"b":1,"c":3}} with {"a":{"b":2}} gives {"a":{"b":2,"c":3}}; a null in the
    // patch removes its key.
    deploy.merge_patch(patch);
    m_ok = AtomicFile::Write((settings / kDeployFile).string(), deploy.dump(1));
}

OverlayBundle::~OverlayBundle()
{
    if (m_path.empty())
        return;
    std::error_code error;
    // Links are removed, never followed into the bundle.
    fs::remove_all(m_path, error);
}
