/*
 * Checks how text is measured, wrapped, aligned and drawn, mostly with an art font whose glyphs
 * advance 10, so the expected numbers can be worked out by hand. Measuring tests compare returned
 * sizes or fitted text. Most drawing tests install a local render pool, draw, and then read the
 * collected quads in drawing order. That pool pointer is shared state: it is set back to null
 * before the local pool goes out of scope.
 */
#include "FontFixture.h"
#include "NP2DSRenderPool.h"
#include "NP2DSRenderUtil.h"

namespace {
class FontLayout : public FontFixture
{
};

TEST_F(FontLayout, WidthAddsTheGapBetweenGlyphs)
{
    NPFontDraw draw;
    draw.horzGap = 2;
    const NPFontInfo art = Art();
    struct Case
    {
        std::wstring text;
        int32_t width;
    };
    // "abc" is 3 x 10 plus two gaps of 2. The added \x01 has no width, but c is no longer last and
    // gains its gap, giving 36; control characters alone measure 0.
    const Case cases[] = {{L"abc", 34}, {L"abc\x01", 36}, {L"", 0}, {L"\x01\x02", 0}, {L"a", 10}};
    for (const Case& c : cases)
        EXPECT_EQ(Font().MearsureSizeW(c.text, art, draw), c.width) << c.text.size();
}

TEST_F(FontLayout, WordsWrapAtLettersAndSingleCharacters)
{
    const NPFontInfo art = Art();
    const NPFontDraw draw;
    std::wstring word;
    // The return value is the word's width and the last argument receives its text. A blank is a
    // word of its own, and digits come one at a time, so a number may break anywhere.
    EXPECT_EQ(Font().GetWordInfo(L"ab cd", art, draw, 100, word), 20);
    EXPECT_EQ(word, L"ab");
    EXPECT_EQ(Font().GetWordInfo(L" cd", art, draw, 100, word), 10);
    EXPECT_EQ(word, L" ");
    // A run of letters wider than the line is cut where it stops fitting.
    EXPECT_EQ(Font().GetWordInfo(L"abcdef", art, draw, 35, word), 30);
    EXPECT_EQ(word, L"abc");
    EXPECT_EQ(Font().GetWordInfo(L"12", art, draw, 100, word), 10);
    EXPECT_EQ(word, L"1");

    struct Case
    {
        std::wstring text;
        int32_t width;
        std::wstring fitted;
    };
    // A text that fits exactly is kept, as 30 pixels hold "ab ". The line feed belongs to the
    // fitted text. When not even one glyph fits the result is empty, so a loop stepping by its
    // length would make no progress.
    const Case cases[] = {
        {L"ab cd", 30, L"ab "}, {L"ab cd", 50, L"ab cd"}, {L"ab\ncd", 100, L"ab\n"},
        {L"1234", 25, L"12"},   {L"abc", 5, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Font().GetWidthText(c.text, art, draw, c.width), c.fitted);
}

TEST_F(FontLayout, HeightCountsTheLaidOutLines)
{
    NPFontDraw draw;
    draw.vertGap = 3; // line step 12 + 3
    const NPFontInfo art = Art();
    struct Case
    {
        std::wstring text;
        int32_t width;
        int32_t height;
    };
    // Height is the number of lines times 15. A closing line feed opens no further line, and a
    // width too small for one glyph gives 0. "1234" at 25 holds two digits a line, hence 30.
    const Case cases[] = {
        {L"abc\n", 100, 15}, {L"ab\ncd", 100, 30}, {L"", 100, 0},       {L"ab cd", 30, 30},
        {L"1234", 25, 30},   {L"abc", 5, 0},       {L"abcdef", 35, 30},
        // The space the line breaks at is dropped: no line of a lone blank.
        {L"ab cd", 25, 30},  {L"ab cd ef", 25, 45},
        // A word with its full stop moves whole to the next line.
        {L"ab cd.", 50, 30}, {L"ab cd. ef", 50, 45},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Font().MearsureSizeH(c.text, art, draw, NPRect(0, 0, c.width, 100), false), c.height) << c.width;
    // With the last argument true the line feed no longer starts a second line, so the height
    // stays one step.
    EXPECT_EQ(Font().MearsureSizeH(L"ab\ncd", art, draw, NPRect(0, 0, 100, 100), true), 15);
    EXPECT_EQ(Font().MearsureSizeH(L"ab", art, draw, NPRect(0, 0, 0, 100), false), 0);
}

TEST_F(FontLayout, RectangleAlignsOneLineTexts)
{
    // Size 10 sets the line height, while the unscaled glyphs still advance 10, so "ab" measures
    // 20 x 10.
    const NPFontInfo art = Art(10);
    const NPFontDraw draw;
    const NPRect box(0, 0, 100, 50);
    struct Case
    {
        uint32_t alignment;
        NPRect expected;
    };
    // The values are not bit flags; they fit a 3 x 3 grid counted row by row. 4 is row 1, column
    // 1, centred both ways: x = (100 - 20) / 2 = 40 and y = (50 - 10) / 2 = 20. 6 is bottom left.
    const Case cases[] = {
        {0, NPRect(0, 0, 20, 10)},   {1, NPRect(40, 0, 60, 10)},   {2, NPRect(80, 0, 100, 10)},
        {4, NPRect(40, 20, 60, 30)}, {8, NPRect(80, 40, 100, 50)}, {6, NPRect(0, 40, 20, 50)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Font().MearsureRect(L"ab", art, draw, box, false, c.alignment), c.expected) << c.alignment;
    // Text as wide as the box spans it and takes its laid-out height.
    EXPECT_EQ(Font().MearsureRect(L"ab cd", art, draw, NPRect(0, 0, 30, 50), false, 1), NPRect(0, 0, 30, 20));
    EXPECT_EQ(Font().MearsureRect(L"ab", art, draw, NPRect(0, 0, 0, 0), false, 0), NPRect::Empty);
}

TEST_F(FontLayout, CharacterIndexUnderAPosition)
{
    const NPFontInfo art = Art();
    const NPFontDraw draw;
    struct Case
    {
        float x;
        uint32_t index;
    };
    // The line feed is not counted: b spans 10 to 20 as index 1 and c is index 2. Positions left
    // of the text give 0, and those past it give 3, one after the last character.
    const Case cases[] = {{-1, 0}, {0, 0}, {9.5f, 0}, {10, 1}, {25, 2}, {30, 3}, {500, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(Font().GetCharIndex(L"a\nbc", art, draw, c.x), c.index) << c.x;
}

TEST_F(FontLayout, EmptyFontListMeasuresNothing)
{
    NPConfig::mArtFontVec.clear();
    const NPFontDraw draw;
    EXPECT_EQ(Font().MearsureSizeW(L"abc", Art(), draw), 0);
    EXPECT_EQ(Font().GetWidthText(L"abc", Art(), draw, 100), L"");
    // Away from the origin, so that an unchanged position differs from a zeroed one.
    const NPVector2 start(3, 4);
    const NPVector2 end = Font().DrawTextW(L"abc", Art(), draw, NPRect(0, 0, 50, 50), false, true, start);
    EXPECT_EQ(end, start);
    EXPECT_EQ(Step().GetDrawSequence(), 0);
}

TEST_F(FontLayout, ScaledArtFontDrawsAtItsSize)
{
    // Glyphs 48 high drawn at size 24: half size, half advance.
    const NPFontInfo tall(1, 24, 0, 1);
    const NPFontDraw draw;
    EXPECT_EQ(Font().MearsureSizeW(L"ab", tall, draw), 20);
    NP2DSRenderPool pool;
    NP2DSRenderUtil::SetRenderPool(&pool);
    const NPVector2 end = Font().DrawLine(L"a", tall, draw, NPVector2(4, 2));
    NP2DSRenderUtil::SetRenderPool(nullptr);
    // The returned position is the pen after the glyph: x moves by the halved advance, 4 + 10, and
    // y stays.
    EXPECT_EQ(end, NPVector2(14, 2));
    ASSERT_EQ(pool.GetElements().size(), 1u);
    const NP2DSRenderPool::RenderElem* quad = pool.GetElements()[0];
    EXPECT_EQ(quad->program, NPFontImpl::kTexEnvModulate);
    EXPECT_EQ(quad->filter, NPFontImpl::kFilterLinear);
    EXPECT_FLOAT_EQ(quad->vertices[1].x, 14.0f); // 4 + 20 / 2
    EXPECT_FLOAT_EQ(quad->vertices[1].y, 26.0f); // 2 + 48 / 2
}

TEST_F(FontLayout, ShadowCopiesFollowTheirDirection)
{
    NPFontDraw draw;
    draw.drawFlag = NPFontDraw::kShadow;
    draw.shadowOrien = 3;
    draw.shadowWidth = 2;
    NP2DSRenderPool pool;
    NP2DSRenderUtil::SetRenderPool(&pool);
    Font().DrawLine(L"a", Art(), draw, NPVector2(10, 10));
    NP2DSRenderUtil::SetRenderPool(nullptr);
    ASSERT_EQ(pool.GetElements().size(), 3u);
    // Direction 3 shifts by -1 and then -2 on both axes, one copy per pixel of width. The glyph
    // itself comes last, at 10, so it covers its shadow.
    const float xs[3] = {9, 8, 10};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(pool.GetElements()[i]->vertices[0].x, xs[i]) << i;
        EXPECT_FLOAT_EQ(pool.GetElements()[i]->vertices[0].y, xs[i]) << i;
        EXPECT_EQ(pool.GetElements()[i]->program, NPFontImpl::kTexEnvColor);
    }
    EXPECT_EQ(pool.GetElements()[0]->vertices[0].r, 0); // shadow black
    EXPECT_EQ(pool.GetElements()[2]->vertices[0].r, 255);
}

TEST_F(FontLayout, OutlinedArtGlyphIsDrawnEightTimesAroundAndUnderlined)
{
    NPFontDraw draw;
    draw.drawFlag = NPFontDraw::kUnderline;
    NP2DSRenderPool pool;
    NP2DSRenderUtil::SetRenderPool(&pool);
    Font().DrawLine(L"ab", NPFontInfo(0, 12, 1, 2), draw, NPVector2(10, 10));
    NP2DSRenderUtil::SetRenderPool(nullptr);
    // An outline of 1 draws eight copies round each glyph before the glyph itself. The one
    // underline spans both advances, x 10 to 30, and lies directly under the 12-pixel line at y
    // 22.
    ASSERT_EQ(pool.GetElements().size(), 19u); // 2 x (8 + 1) + underline
    const NP2DSRenderPool::RenderElem* line = pool.GetElements().back();
    EXPECT_EQ(line->program, 4u);
    EXPECT_FLOAT_EQ(line->vertices[0].x, 10.0f);
    EXPECT_FLOAT_EQ(line->vertices[0].y, 22.0f);
    EXPECT_FLOAT_EQ(line->vertices[1].x, 30.0f);
    EXPECT_FLOAT_EQ(line->vertices[1].y, 23.0f);
}

TEST_F(FontLayout, WrappedTextDrawsLineByLine)
{
    NPFontDraw draw;
    NP2DSRenderPool pool;
    NP2DSRenderUtil::SetRenderPool(&pool);
    // The box is 30 wide, so "ab " just fits and its blank is drawn too. "cd" starts at y 5 + 12 =
    // 17 and ends at x 5 + 20 = 25.
    const NPVector2 end = Font().DrawTextW(L"ab cd", Art(), draw, NPRect(5, 5, 35, 100), false, false, NPVector2());
    NP2DSRenderUtil::SetRenderPool(nullptr);
    EXPECT_EQ(end, NPVector2(25, 17));
    ASSERT_EQ(pool.GetElements().size(), 5u); // a, b, space, c, d
    EXPECT_FLOAT_EQ(pool.GetElements()[3]->vertices[0].x, 5.0f);
    EXPECT_FLOAT_EQ(pool.GetElements()[3]->vertices[0].y, 17.0f);
}

// A line that breaks at a space starts the next one with the word after it.
TEST_F(FontLayout, WrappedLineStartsWithTheWordAfterTheSpace)
{
    NPFontDraw draw;
    NP2DSRenderPool pool;
    NP2DSRenderUtil::SetRenderPool(&pool);
    // Only 25 wide: the blank no longer fits and produces no quad, and c starts at the left edge.
    Font().DrawTextW(L"ab cd", Art(), draw, NPRect(5, 5, 30, 100), false, false, NPVector2());
    NP2DSRenderUtil::SetRenderPool(nullptr);
    ASSERT_EQ(pool.GetElements().size(), 4u); // a, b, then c, d
    EXPECT_FLOAT_EQ(pool.GetElements()[2]->vertices[0].x, 5.0f);
    EXPECT_FLOAT_EQ(pool.GetElements()[2]->vertices[0].y, 17.0f);
}
// A line breaks only at a blank: the run since the line's last blank (a
// word and its full stop, "(10K)") moves whole, so that no line starts
// with "."; a run wider than a line breaks where the line is full.
TEST_F(FontLayout, WrappedLinesBreakOnlyAtBlanks)
{
    NPFontDraw draw;
    NP2DSRenderPool pool;
    NP2DSRenderUtil::SetRenderPool(&pool);
    // "ab cd" alone would fit the 50 pixels, but the full stop makes 60, so "cd." moves as one
    // run. The blank before it yields no quad although it had room.
    Font().DrawTextW(L"ab cd.", Art(), draw, NPRect(5, 5, 55, 100), false, false, NPVector2());
    NP2DSRenderUtil::SetRenderPool(nullptr);
    ASSERT_EQ(pool.GetElements().size(), 5u); // a, b, then c, d, .
    EXPECT_FLOAT_EQ(pool.GetElements()[2]->vertices[0].x, 5.0f);
    EXPECT_FLOAT_EQ(pool.GetElements()[2]->vertices[0].y, 17.0f);
    EXPECT_FLOAT_EQ(pool.GetElements()[4]->vertices[0].x, 25.0f);
    EXPECT_FLOAT_EQ(pool.GetElements()[4]->vertices[0].y, 17.0f);

    // No blank on the line: it breaks where it is full.
    NP2DSRenderPool whole;
    NP2DSRenderUtil::SetRenderPool(&whole);
    // Five glyphs fill the 50 pixels, so e is the first one on the second line.
    Font().DrawTextW(L"abcd.ef", Art(), draw, NPRect(5, 5, 55, 100), false, false, NPVector2());
    NP2DSRenderUtil::SetRenderPool(nullptr);
    ASSERT_EQ(whole.GetElements().size(), 7u);
    EXPECT_FLOAT_EQ(whole.GetElements()[4]->vertices[0].y, 5.0f); // "abcd." fills the first line
    EXPECT_FLOAT_EQ(whole.GetElements()[5]->vertices[0].x, 5.0f);
    EXPECT_FLOAT_EQ(whole.GetElements()[5]->vertices[0].y, 17.0f);
}
} // namespace
