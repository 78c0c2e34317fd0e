#include <fstream>

#include "FontFixture.h"
#include "NP2DSTextureCache.h"
#include "NPFontCreatorFT.h"
#include "NPFontTextureSys.h"
#include "Reproducers.h"

namespace {
class Glyphs : public FontFixture
{
protected:
    NPFontCreatorFT& Creator() { return *Font().GetFontCreator(); }

    // The system font with the outline of 'A' damaged (a contour count far
    // past its data).
    static std::string FontWithDamagedA()
    {
        std::ifstream in(kSystemFont, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto u16 = [&](size_t at) { return uint32_t(uint8_t(bytes[at])) << 8 | uint8_t(bytes[at + 1]); };
        auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
        size_t glyf = 0, loca = 0, head = 0;
        for (size_t i = 0, tables = u16(4); i < tables; ++i) {
            const size_t record = 12 + 16 * i;
            const std::string tag = bytes.substr(record, 4);
            if (tag == "glyf")
                glyf = u32(record + 8);
            else if (tag == "loca")
                loca = u32(record + 8);
            else if (tag == "head")
                head = u32(record + 8);
        }
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        FT_Init_FreeType(&library);
        FT_New_Face(library, kSystemFont, 0, &face);
        const uint32_t index = FT_Get_Char_Index(face, 'A');
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        const bool longOffsets = u16(head + 50) != 0;
        const size_t at = glyf + (longOffsets ? u32(loca + 4 * index) : 2 * u16(loca + 2 * index));
        bytes[at] = '\x7f';
        bytes[at + 1] = '\xff';
        return bytes;
    }
};

int g_redraws = 0;
void CountRedraw()
{
    ++g_redraws;
}

TEST_F(Glyphs, CharacterHeightIsSizeInSixtyFourthsLessTwoOutlines)
{
    EXPECT_EQ(NPFontCreatorFT::CharHeight26(NPFontInfo(0, 12)), 768);
    EXPECT_EQ(NPFontCreatorFT::CharHeight26(NPFontInfo(0, 12, 2)), 764);
    const int32_t plain = Creator().GetLineHeight(NPFontInfo(0, 12));
    const int32_t outlined = Creator().GetLineHeight(NPFontInfo(0, 12, 2));
    EXPECT_GT(plain, 12);
    // The outlined font is set a little smaller and its lines 4 pixels taller.
    EXPECT_GE(outlined - plain, 3);
    EXPECT_LE(outlined - plain, 4);
    EXPECT_EQ(Creator().GetLineHeight(NPFontInfo(0, 30, 0, 1)), 30);
    EXPECT_EQ(Creator().GetLineAscender(NPFontInfo(0, 30, 0, 1)), 0);
}

// The creator's line metrics are those FreeType gives for size x 64 (less
// two outlines) at 96 dpi, the outlined ones 2 x outline pixels taller.
TEST_F(Glyphs, LineMetricsComeFromTheRequestedCharacterHeightAt96Dpi)
{
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, kSystemFont, 0, &face), 0);
    struct Case
    {
        int32_t size, outline, height26;
    };
    const Case cases[] = {{12, 0, 768}, {12, 2, 764}, {20, 1, 1278}};
    for (const Case& c : cases) {
        ASSERT_EQ(FT_Set_Char_Size(face, 0, c.height26, 96, 96), 0);
        const NPFontInfo font(0, c.size, c.outline);
        EXPECT_EQ(Creator().GetLineHeight(font), (face->size->metrics.height + 128 * c.outline) >> 6) << c.size;
        EXPECT_EQ(Creator().GetLineAscender(font), (face->size->metrics.ascender + 128 * c.outline) >> 6) << c.size;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

TEST_F(Glyphs, PlainAndOutlinedGlyphsShareTheirMetricsRules)
{
    const NPFontCreatorFT::FTInfo plain = *Creator().CreateChar(NPFontInfo(0, 24), 'H');
    const NPFontCreatorFT::FTInfo outlined = *Creator().CreateChar(NPFontInfo(0, 24, 2), 'H');
    ASSERT_GT(plain.width, 0);
    ASSERT_GT(plain.height, 0);
    EXPECT_NEAR(outlined.width, plain.width + 4, 2);
    EXPECT_NEAR(outlined.height, plain.height + 4, 2);
    EXPECT_NEAR(outlined.bearingY, plain.bearingY + 2, 1);
    EXPECT_NEAR(outlined.advance, plain.advance + 2, 1);
    // The stroke covers more than the glyph.
    size_t covered = 0, stroked = 0;
    for (int32_t i = 0; i < outlined.width * outlined.height; ++i) {
        covered += outlined.coverage[static_cast<size_t>(i)] > 0;
        stroked += outlined.stroke[static_cast<size_t>(i)] > 0;
    }
    EXPECT_GT(covered, 0u);
    EXPECT_GT(stroked, covered);

    // A space has no bitmap; it advances as the plain space does, by the
    // outline more, and far less than a line height.
    const NPFontCreatorFT::FTInfo plainSpace = *Creator().CreateChar(NPFontInfo(0, 24), ' ');
    const NPFontCreatorFT::FTInfo space = *Creator().CreateChar(NPFontInfo(0, 24, 2), ' ');
    EXPECT_EQ(space.width, 0);
    EXPECT_EQ(space.height, 0);
    ASSERT_GT(plainSpace.advance, 0);
    EXPECT_NEAR(space.advance, plainSpace.advance + 2, 1);
    EXPECT_LT(space.advance, space.lineHeight / 2);
}

// Outlined text (a label's stroke style) keeps the face's word gaps: each
// character, spaces too, is wider by the outline only, so a sentence that
// fits its rectangle plainly still fits it, outline added.
TEST_F(Glyphs, OutlinedWordsKeepThePlainWordGaps)
{
    const std::wstring text = L"tap two tiles of a kind";
    const NPFontDraw draw;
    const int32_t plain = Font().MearsureSizeW(text, NPFontInfo(0, 24), draw);
    const int32_t outlined = Font().MearsureSizeW(text, NPFontInfo(0, 24, 2), draw);
    const int32_t outlines = 2 * static_cast<int32_t>(text.size());
    ASSERT_GT(plain, 0);
    EXPECT_NEAR(outlined, plain + outlines, static_cast<int32_t>(text.size()));
    const NPRect box(0, 0, plain + outlines + 4, 200);
    EXPECT_EQ(Font().MearsureSizeH(text, NPFontInfo(0, 24, 2), draw, box, false),
              Creator().GetLineHeight(NPFontInfo(0, 24, 2)) + draw.vertGap);
}

TEST_F(Glyphs, UnmappedCharactersShowTheWhiteSquare)
{
    const NPFontCreatorFT::FTInfo square = *Creator().CreateChar(NPFontInfo(0, 20), 0x25A1);
    const NPFontCreatorFT::FTInfo unmapped = *Creator().CreateChar(NPFontInfo(0, 20), 0xE000);
    EXPECT_EQ(unmapped.width, square.width);
    EXPECT_EQ(unmapped.advance, square.advance);
}

TEST_F(Glyphs, AGlyphTheFontCannotGiveIsEmpty)
{
    Write("damaged.ttf", FontWithDamagedA());
    NPConfig::mSysFontVec = {Root() + "damaged.ttf"};
    Font().DelSysFont();
    for (int32_t outline : {0, 2}) {
        const NPFontInfo font(0, 24, outline);
        const NPFontCreatorFT::FTInfo* before = Creator().CreateChar(font, 'B');
        ASSERT_GT(before->width, 0) << outline;
        const NPFontCreatorFT::FTInfo* damaged = Creator().CreateChar(font, 'A');
        EXPECT_EQ(damaged->width, 0) << outline;
        EXPECT_EQ(damaged->height, 0) << outline;
        EXPECT_EQ(damaged->advance, 0) << outline;
    }
    // Text around it measures only the good glyphs.
    const NPFontDraw draw;
    EXPECT_EQ(Font().MearsureSizeW(L"BAB", NPFontInfo(0, 24), draw),
              2 * Font().MearsureSizeW(L"B", NPFontInfo(0, 24), draw));
}

TEST_F(Glyphs, GlyphsLargerThanTheOldBufferGrowIt)
{
    const NPFontCreatorFT::FTInfo* big = Creator().CreateChar(NPFontInfo(0, 300), 'W');
    ASSERT_GT(big->width * big->height, 65536);
    EXPECT_GE(big->coverage.size(), static_cast<size_t>(big->width * big->height));
    const NPFontCreatorFT::FTInfo* outlined = Creator().CreateChar(NPFontInfo(0, 300, 3), 'W');
    EXPECT_GE(outlined->stroke.size(), static_cast<size_t>(outlined->width * outlined->height));
}

TEST_F(Glyphs, MonoBitmapsExpandByTheirRowPitch)
{
    // Width 10: two bytes a row. Row 0 is 1010000011, row 1 all set.
    const uint8_t rows[4] = {0xA0, 0xC0, 0xFF, 0xFF};
    uint8_t out[20] = {};
    NPFontCreatorFT::ExpandMono(rows, 10, 2, 2, out);
    const uint8_t first[10] = {255, 0, 255, 0, 0, 0, 0, 0, 255, 255};
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(out[x], first[x]) << x;
        EXPECT_EQ(out[10 + x], 255) << x;
    }
    // FreeType pads mono rows to whole 16-bit words: width 3 with a pitch of
    // 2 reads the second row from byte 2, not byte 1.
    const uint8_t padded[4] = {0xE0, 0xFF, 0x40, 0xFF};
    uint8_t narrow[6] = {};
    NPFontCreatorFT::ExpandMono(padded, 3, 2, 2, narrow);
    const uint8_t expected[6] = {255, 255, 255, 0, 255, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(narrow[i], expected[i]) << i;
}

TEST_F(Glyphs, MissingFontFileDrawsNothing)
{
    // Not a font, and a font cut short after its tables' directory.
    Write("broken.ttf", "not a font at all");
    std::ifstream real(kSystemFont, std::ios::binary);
    std::string head(4096, '\0');
    real.read(&head[0], static_cast<std::streamsize>(head.size()));
    Write("cut.ttf", head);
    NPConfig::mSysFontVec = {"/nonexistent/none.ttf", "", Root() + "broken.ttf", Root() + "cut.ttf"};
    Font().DelSysFont();
    const NPFontDraw draw;
    for (uint32_t face : {0u, 1u, 2u, 3u, 7u}) {
        EXPECT_EQ(Font().MearsureSizeW(L"abc", NPFontInfo(face, 12), draw), 0);
        Font().DrawTextW(L"abc", NPFontInfo(face, 12, 1), draw, NPRect(0, 0, 60, 60), false, false, NPVector2());
        Font().DrawLine(L"abc", NPFontInfo(face, 12), draw, NPVector2());
    }
    EXPECT_EQ(Step().GetDrawSequence(), 0);
}

TEST_F(Glyphs, ReplacingTheSystemFontDropsTheAtlases)
{
    const NPFontDraw draw;
    const int32_t before = Font().MearsureSizeW(L"abc", NPFontInfo(0, 12), draw);
    EXPECT_GT(before, 0);
    NPConfig::ReplaceSysFont(0, "/nonexistent/none.ttf");
    EXPECT_EQ(Font().MearsureSizeW(L"abc", NPFontInfo(0, 12), draw), 0);
    NPConfig::ReplaceSysFont(0, kSystemFont);
    EXPECT_EQ(Font().MearsureSizeW(L"abc", NPFontInfo(0, 12), draw), before);
}

TEST_F(Glyphs, AtlasResetsWhenAGlyphMayNotFit)
{
    g_redraws = 0;
    NPFontTextureSys::sRedrawAll = CountRedraw;
    auto* atlas = static_cast<NPFontTextureSys*>(Font().GetFontTexture(NPFontInfo(0, 16)));
    ASSERT_EQ(atlas->GetWidth(), 1024u);
    ASSERT_EQ(atlas->GetHeight(), 512u);
    ASSERT_NE(atlas->GetAtlas(), NPFontTexture::kNoTexture);
    atlas->GetCharInfo('A');
    ASSERT_EQ(atlas->GetGlyphCount(), 1u);

    struct Case
    {
        int32_t x, y, row;
        bool reset;
    };
    const Case cases[] = {
        {1000, 480, 20, true},
        {900, 100, 20, false},
        {1020, 490, 10, true},
        {0, 0, 0, false},
        // Room across but not below: the glyph would leave the atlas.
        {0, 500, 10, true},
        {0, 490, 10, false},
    };
    for (const Case& c : cases) {
        atlas->m_iCursorX = c.x;
        atlas->m_iCursorY = c.y;
        atlas->m_iRowHeight = c.row;
        const int before = g_redraws;
        atlas->AddCharInfoCheck(16, 16);
        EXPECT_EQ(g_redraws - before, c.reset ? 1 : 0) << c.x << "," << c.y;
        EXPECT_EQ(atlas->m_iCursorX, c.reset ? 0 : c.x);
    }
    EXPECT_EQ(atlas->GetGlyphCount(), 0u);
    NPFontTextureSys::sRedrawAll = nullptr;
}

TEST_F(Glyphs, AtlasPacksRowByRow)
{
    NPFontTextureSys::SetDefaultFontTextureSize(64, 64);
    auto* atlas = static_cast<NPFontTextureSys*>(Font().GetFontTexture(NPFontInfo(0, 10)));
    NPFontTextureSys::SetDefaultFontTextureSize(1024, 512);
    ASSERT_EQ(atlas->GetWidth(), 64u);
    const uint8_t pixels[30 * 12] = {};
    EXPECT_EQ(atlas->Upload(30, 10, pixels), NPRect(0, 0, 30, 10));
    EXPECT_EQ(atlas->Upload(30, 12, pixels), NPRect(30, 0, 60, 12));
    EXPECT_EQ(atlas->Upload(30, 5, pixels), NPRect(0, 12, 30, 17));
    EXPECT_EQ(atlas->m_iRowHeight, 5);
}
} // namespace

TEST_F(Glyphs, GlyphsWiderThanAnyAtlasComeBackEmpty)
{
    // At 8000 pixels 'H' is nearly 6000 pixels wide: more than kMaxGlyphSide,
    // as only damaged font data or sizes give.
    for (int32_t outline : {0, 2}) {
        const NPFontCreatorFT::FTInfo huge = *Creator().CreateChar(NPFontInfo(0, 8000, outline), 'H');
        EXPECT_EQ(huge.width, 0) << outline;
        EXPECT_EQ(huge.height, 0) << outline;
        const NPFontCreatorFT::FTInfo usual = *Creator().CreateChar(NPFontInfo(0, 24, outline), 'H');
        EXPECT_GT(usual.width, 0) << outline;
        EXPECT_GT(usual.height, 0) << outline;
    }
}

// A 394-byte font whose white square (also the glyph of every unmapped
// character) has a box of some 25,600 x 30,500 pixels at 24 pixels: FreeType
// would allocate and clear about 780 MB to render it. The box is looked at
// before anything is rendered, so the peak memory hardly moves; the glyph
// comes back empty.
TEST_F(Glyphs, AGlyphBoxBeyondAnyAtlasIsRefusedBeforeItIsRendered)
{
    const std::string input = RegressionInput("font", "rendered-glyph-box-of-780-megabytes");
    ASSERT_EQ(input.size(), 394u);
    constexpr size_t kHarnessBytes = 10; // the harness's size, outline and characters
    Write("huge.ttf", input.substr(kHarnessBytes));
    NPConfig::mSysFontVec = {Root() + "huge.ttf"};
    Font().DelSysFont();
    for (int32_t outline : {0, 2}) {
        const long before = PeakResidentKB(true);
        if (before < 0)
            GTEST_SKIP() << "no peak resident size from the kernel";
        const NPFontCreatorFT::FTInfo glyph =
            *Creator().CreateChar(NPFontInfo(0, 24, outline), NPFontCreatorFT::kMissingGlyph);
        const long grown = PeakResidentKB(false) - before;
        EXPECT_EQ(glyph.width, 0) << outline;
        EXPECT_EQ(glyph.height, 0) << outline;
        EXPECT_LT(grown, 64L * 1024) << outline << ": kB more at the peak";
    }
}
