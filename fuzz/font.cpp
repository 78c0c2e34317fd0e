// Font files through FreeType: NPFontCreatorFT opens the file named by the
// system font list, then makes plain, outlined and stroked glyphs.
//
// Input: the size byte, the outline byte, four characters (16 bits each,
// big-endian), then the font file.
#include "FuzzSupport.h"
#include "NPConfig.h"
#include "NPFontCreatorFT.h"
#include "NPFontInfo.h"
#include "NPOwned.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One creator (and FreeType library) for the process; each input's face
    // is closed again by DeleteFont.
    static NPOwned<NPFontCreatorFT> creator(new NPFontCreatorFT());

    fuzz::Input in(data, size);
    const int pixels = 4 + in.Byte() % 60;
    const int outline = in.Byte() % 4;
    uint32_t characters[4];
    for (uint32_t& c : characters)
        c = in.U16();
    NPConfig::mSysFontVec = {fuzz::WriteTempFile("font.ttf", in.Data(), in.Left())};

    const NPFontInfo plain(0, pixels);
    const NPFontInfo outlined(0, pixels, outline);
    creator->GetLineHeight(plain);
    creator->GetLineAscender(outlined);
    for (uint32_t c : characters) {
        creator->CreateChar(plain, c);
        creator->CreateCharRG(plain, c);
        creator->CreateCharOL(outlined, c);
    }
    creator->DeleteFont();
    return 0;
}
