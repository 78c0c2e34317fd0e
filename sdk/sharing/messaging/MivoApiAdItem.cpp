/*
 * Writes an advertisement to a keyed archive and reads it back, with the key strings and the
 * version number forming the stored format that both directions must share.
 */
#include "MivoApiAdItem.h"

namespace {

constexpr const char* kKeyVersion = "version";
constexpr const char* kKeyTitle = "title";
constexpr const char* kKeyDescription = "desc";
constexpr const char* kKeyImageData = "imgdata";
constexpr const char* kKeyTarget = "target";

} // namespace

void MivoApiAdItem::encodeWithCoder(SharingKeyedArchiver& coder) const
{
    coder.encodeInt32(kKeyVersion, kVersion);
    coder.encodeObject(kKeyTitle, title);
    coder.encodeObject(kKeyDescription, description);
    coder.encodeData(kKeyImageData, imageData);
    coder.encodeURL(kKeyTarget, target);
}

bool MivoApiAdItem::initWithCoder(SharingKeyedUnarchiver& coder)
{
    *this = MivoApiAdItem();
    // The reset has already run, so an archive of version 2 succeeds yet leaves a blank item
    // rather than old values.
    if (coder.decodeInt32(kKeyVersion) != kVersion)
        return true;
    title = coder.decodeString(kKeyTitle);
    description = coder.decodeString(kKeyDescription);
    imageData = coder.decodeData(kKeyImageData);
    target = coder.decodeURL(kKeyTarget);
    return true;
}
