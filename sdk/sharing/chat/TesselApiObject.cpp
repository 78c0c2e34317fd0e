/*
 * Fills a message's thumbnail by encoding a picture and moving the bytes in.
 */
#include "TesselApiObject.h"

#include "SharingImage.h"

void TesselMediaMessage::setThumbImage(const SharingImage* image)
{
    if (!image)
        return;
    if (auto jpeg = image->EncodeJpeg(kThumbJpegQuality))
        thumbData = std::move(*jpeg);
}
