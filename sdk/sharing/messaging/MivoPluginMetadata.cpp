/*
 * Archives a plug-in record, reads it back and prints it. One table of keys and member pointers
 * drives the text fields in all three methods, so a new text field needs one more row there. The
 * version and the icons are handled separately.
 */
#include "MivoPluginMetadata.h"

namespace {

constexpr const char* kPluginKeyApiVersion = "ApiVersion";
constexpr const char* kKeyIconFiles = "iconFiles";

struct PluginTextField
{
    const char* key;
    MivoText MivoPluginMetadata::*field;
};

// In the archive's and the debug text's order.
const PluginTextField kTexts[] = {
    {"scheme", &MivoPluginMetadata::scheme},
    {"displayName", &MivoPluginMetadata::displayName},
    {"bundleIdentifier", &MivoPluginMetadata::bundleIdentifier},
    {"version", &MivoPluginMetadata::version},
};

} // namespace

void MivoPluginMetadata::encodeWithCoder(SharingKeyedArchiver& coder) const
{
    coder.encodeInt32(kPluginKeyApiVersion, ApiVersion);
    for (const PluginTextField& f : kTexts)
        coder.encodeObject(f.key, this->*f.field);
    if (iconFiles) {
        // An empty map is written as an empty dictionary and so stays distinct from an absent map,
        // which takes the other branch.
        SharingPlistValue::Dictionary icons;
        for (const auto& icon : *iconFiles)
            icons[icon.first] = SharingPlistValue(icon.second);
        coder.encodePropertyList(kKeyIconFiles, SharingPlistValue(std::move(icons)));
    } else {
        coder.encodeObject(kKeyIconFiles, std::optional<std::string>());
    }
}

bool MivoPluginMetadata::initWithCoder(SharingKeyedUnarchiver& coder)
{
    ApiVersion = coder.decodeInt32(kPluginKeyApiVersion);
    // Fields are cleared before the version check, so a reused object keeps no old values. With a
    // version of 0 or less they stay empty and the result is still true.
    for (const PluginTextField& f : kTexts)
        this->*f.field = std::nullopt;
    iconFiles.reset();
    if (ApiVersion <= 0)
        return true;
    for (const PluginTextField& f : kTexts)
        this->*f.field = coder.decodeString(f.key);
    const std::optional<SharingPlistValue> icons = coder.decodePropertyList(kKeyIconFiles);
    if (icons && icons->asDictionary()) {
        iconFiles.emplace();
        // Entries whose value is not data are skipped, so the map may end up smaller than the
        // dictionary.
        for (const auto& icon : *icons->asDictionary())
            if (const SharingBytes* bytes = icon.second.asData())
                (*iconFiles)[icon.first] = *bytes;
    }
    return true;
}

std::string MivoPluginMetadata::description() const
{
    std::string out = "ApiVersion: " + std::to_string(ApiVersion) + "\n";
    for (const PluginTextField& f : kTexts)
        out += std::string(f.key) + ": " + (this->*f.field).value_or("(null)") + "\n";
    out += "iconFiles:\n{\n";
    if (iconFiles) {
        for (const auto& icon : *iconFiles)
            out += "iconname: " + icon.first + "\niconsize: " + std::to_string(icon.second.size()) + "\n";
    }
    out += "}";
    return out;
}
