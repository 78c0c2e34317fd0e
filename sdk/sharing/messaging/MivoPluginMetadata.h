#pragma once

#include "MivoApiObject.h"
#include "SharingKeyedArchive.h"

#include <map>

// The record by which a host announces itself to the messaging app on the
// plug-in registry pasteboard, one per bundle.
class MivoPluginMetadata : public SharingCoding
{
public:
    int32_t ApiVersion = 1;
    MivoText scheme;
    MivoText displayName;
    MivoText bundleIdentifier;
    MivoText version;
    // Icon file name to the file's bytes.
    std::optional<std::map<std::string, SharingBytes>> iconFiles;

    std::string className() const override { return "MivoPluginMetadata"; }
    void encodeWithCoder(SharingKeyedArchiver& coder) const override;
    // Reads the other keys only when "ApiVersion" is above 0.
    bool initWithCoder(SharingKeyedUnarchiver& coder) override;

    // Debug text: "ApiVersion: 1", "scheme: ...", ..., "iconFiles:", "{",
    // "iconname: ...", "iconsize: ..." per icon, "}", one per line.
    std::string description() const;
};
