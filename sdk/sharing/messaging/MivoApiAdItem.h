#pragma once

#include "MivoApiObject.h"
#include "SharingKeyedArchive.h"

// An advertisement of the messaging app, kept on the ad items pasteboard.
class MivoApiAdItem : public SharingCoding
{
public:
    static constexpr int32_t kVersion = 1;

    MivoText title;
    MivoText description;
    MivoData imageData;
    // Absolute text of the target URL.
    MivoText target;

    std::string className() const override { return "MivoApiAdItem"; }
    void encodeWithCoder(SharingKeyedArchiver& coder) const override;
    // Reads the fields only when "version" is exactly kVersion.
    bool initWithCoder(SharingKeyedUnarchiver& coder) override;
};
