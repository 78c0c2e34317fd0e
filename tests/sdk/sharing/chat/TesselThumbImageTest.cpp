/*
 * Checks decoding and scaling of pictures and the thumbnail a message keeps. A fixture PNG is
 * decoded, halved and given to setThumbImage, and the bytes left in thumbData are decoded again to
 * show that they hold a picture of the same width.
 */
#include "AppCommunicateData.h"
#include "AtomicFile.h"
#include "SharingImage.h"
#include "SharingImageCheck.h"

#include <gtest/gtest.h>

namespace {

SharingBytes Thumb()
{
    std::string bytes;
    EXPECT_TRUE(AtomicFile::Read(std::string(CHAT_FIXTURE_DIR) + "/thumb32768.png", bytes));
    return SharingBytes(bytes.begin(), bytes.end());
}

} // namespace

TEST(TesselThumbImage, PictureIsScaledAndEncodedAsJpeg)
{
    const SharingBytes png = Thumb();
    const auto image = SharingImage::Decode(png.data(), png.size());
    ASSERT_TRUE(image);
    EXPECT_EQ(8u, image->width());
    const SharingImage half = image->Scaled(0.5);
    EXPECT_EQ(4u, half.width());
    EXPECT_EQ(4u, half.height());
    // Eight pixels times 0.01 is 0.08, yet the width does not drop below one pixel.
    EXPECT_EQ(1u, image->Scaled(0.01).width());

    TesselMediaMessage message;
    message.thumbData = {1, 2, 3};
    // A null image leaves the bytes already stored untouched rather than clearing them.
    message.setThumbImage(nullptr);
    EXPECT_EQ((SharingBytes{1, 2, 3}), message.thumbData);
    message.setThumbImage(&half);
    ASSERT_GE(message.thumbData.size(), 2u);
    // FF D8 is the marker that opens a JPEG, so the thumbnail was encoded anew and is not the
    // PNG's data.
    EXPECT_EQ(0xFF, message.thumbData[0]);
    EXPECT_EQ(0xD8, message.thumbData[1]);
    EXPECT_TRUE(SharingImageCheck::DecodesAsImage(message.thumbData.data(), message.thumbData.size()));
    const auto back = SharingImage::Decode(message.thumbData.data(), message.thumbData.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(4u, back->width());
}

TEST(TesselThumbImage, DamagedPicturesDecodeToNothing)
{
    SharingBytes png = Thumb();
    // Forty bytes still hold the PNG signature and the complete header chunk, 8 + 25 = 33, so the
    // decoder has to notice the missing picture data.
    SharingBytes cut(png.begin(), png.begin() + 40);
    // This is a proper JPEG opening with nothing after it; recognising the format by its first
    // bytes must not be enough.
    SharingBytes jpegHead = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'};
    for (const SharingBytes& bytes : {cut, jpegHead, SharingBytes(100, 0x5A), SharingBytes{}})
        EXPECT_FALSE(SharingImage::Decode(bytes.data(), bytes.size()));
}
