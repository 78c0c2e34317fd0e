/*
 * Turns a font description and a wide string into pixel widths, line breaks and textured glyph
 * quads. Glyph metrics come from font textures that GetFontTexture makes on first use and keeps,
 * by face for art fonts and by key for system fonts; the system ones share one FreeType creator.
 * Measuring and wrapping add up Step, WordAt cuts text into words, and LayoutLines joins words
 * into lines and gives each line to a callback that draws it or merely lets it be counted. Drawing
 * ends in DrawLineWith, which moves a pen along one line. Init must run before sInstance is used.
 */
#include "NPFontImpl.h"

#include <cmath>

#include "Debug.h"
#include "NP2DSRenderUtil.h"
#include "NP2DSTransRef.h"
#include "NPConfig.h"
#include "NPFontCreatorFT.h"
#include "NPFontTextureArt.h"
#include "NPFontTextureSys.h"
#include "NPStringUtil.h"

NPFontImpl* NPFontImpl::sInstance = nullptr;

const NPFontInfo NPFontInfo::Default;
const NPFontDraw NPFontDraw::Default;

namespace {
// The one control character that ends a line; the others stay in the text with no width and are
// not drawn.
constexpr wchar_t kLineFeed = L'\n';

bool IsControl(uint32_t character)
{
    return character <= 31;
}

// ASCII letters only. Digits, punctuation, accented letters and ideographs each form a word of
// their own in WordAt, so a line may break on either side of them.
bool IsLetter(uint32_t character)
{
    return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z');
}

// Drop-shadow direction codes to unit offsets; unknown codes do not move.
void ShadowOffset(uint32_t orientation, int k, float& dx, float& dy)
{
    // The orientation code is the row, and y grows downwards: code 0 with k = 2 gives (2, 2),
    // right and down, and code 4 with k = 3 gives (-3, 0), left.
    static const int kDirections[8][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}, {-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    if (orientation >= 8) {
        dx = dy = 0.0f;
        return;
    }
    dx = static_cast<float>(kDirections[orientation][0] * k);
    dy = static_cast<float>(kDirections[orientation][1] * k);
}

// The hook takes no instance, so it goes through the static pointer, which is null before Init and
// after ShutDown.
void SysFontReplaced()
{
    if (NPFontImpl::sInstance != nullptr)
        NPFontImpl::sInstance->DelSysFont();
}
} // namespace

void NPFontImpl::Init()
{
    // A repeated call keeps the existing instance with its atlases and only sets the hook again.
    if (sInstance == nullptr)
        sInstance = new NPFontImpl();
    NPConfig::sSysFontReplaced = SysFontReplaced;
}

void NPFontImpl::ShutDown()
{
    NPObjectRef::DeleteThis(sInstance);
    sInstance = nullptr;
    NPConfig::sSysFontReplaced = nullptr;
}

NPFontImpl::NPFontImpl() = default;

// The atlases go before the creator whose faces they were drawn from.
NPFontImpl::~NPFontImpl()
{
    // This empties the creator and the atlases while the creator object still exists; the reset
    // below then frees the creator itself.
    DelSysFont();
    m_artFonts.clear();
    m_pCreator.reset();
}

NPFontCreatorFT* NPFontImpl::GetFontCreator()
{
    if (!m_pCreator)
        m_pCreator = NPMakeOwned<NPFontCreatorFT>();
    return m_pCreator.get();
}

// Returns null for an art face beyond the configured list, so callers test the result. The object
// stays owned here, and a system atlas pointer is valid only until the next DelSysFont.
NPFontTexture* NPFontImpl::GetFontTexture(const NPFontInfo& font)
{
    if (font.IsArt()) {
        // The list may have grown since the last call. The vector is only ever enlarged here, so
        // art fonts already made keep their slots.
        if (m_artFonts.size() < NPConfig::mArtFontVec.size())
            m_artFonts.resize(NPConfig::mArtFontVec.size());
        if (font.face >= m_artFonts.size())
            return nullptr;
        if (!m_artFonts[font.face])
            m_artFonts[font.face] = NPMakeOwned<NPFontTextureArt>(font);
        return m_artFonts[font.face].get();
    }
    NPOwned<NPFontTextureSys>& atlas = m_sysFonts[font.Key()];
    // The map access above has already added an empty entry for a new key; it is filled here once
    // and found again by later calls with the same key.
    if (!atlas)
        atlas = NPMakeOwned<NPFontTextureSys>(font, GetFontCreator());
    return atlas.get();
}

// Art fonts are untouched and the creator object stays, so the next GetFontTexture call for a
// system font builds a new atlas with the same creator.
void NPFontImpl::DelSysFont()
{
    if (m_pCreator)
        m_pCreator->DeleteFont();
    m_sysFonts.clear();
}

// Looks only at whether the list has entries, not at whether this face is among them;
// GetFontTexture checks the art face index.
bool NPFontImpl::HasFonts(const NPFontInfo& font)
{
    return font.IsArt() ? !NPConfig::mArtFontVec.empty() : !NPConfig::mSysFontVec.empty();
}

float NPFontImpl::GlyphScale(const NPFontInfo& font, const NPRect& glyph)
{
    // Art glyphs with artfile 1 are scaled to the font size: size 24 with a glyph 32 pixels high
    // gives 0.75. A glyph of height 0 gets 1, which avoids a division by zero.
    const int height = glyph.bottom - glyph.top;
    if (font.artfile != 1 || height == 0)
        return 1.0f;
    return static_cast<float>(font.size) / static_cast<float>(height);
}

// The unit of all width sums. A character without a glyph still counts the gap.
int32_t NPFontImpl::Step(uint32_t character, const NPFontInfo& font, const NPFontDraw& draw)
{
    NPFontTexture* texture = GetFontTexture(font);
    const NPFontTexture::CharInfo* glyph = texture != nullptr ? texture->GetCharInfo(character) : nullptr;
    if (glyph == nullptr)
        return draw.horzGap;
    // The scaled advance is cut to whole pixels before the gap is added: scale 0.75, advance 21
    // and gap 2 give 15 + 2 = 17. DrawLineWith uses the same sum for its pen; if only one of them
    // changed, wrapped lines would no longer match their drawn width.
    return draw.horzGap + static_cast<int32_t>(GlyphScale(font, glyph->glyphRect) * glyph->advance);
}

int32_t NPFontImpl::MearsureSizeW(const std::wstring& text, const NPFontInfo& font, const NPFontDraw& draw)
{
    if (!HasFonts(font))
        return 0;
    // Three glyphs of advance 10 with a gap of 2 give 12 + 12 + 10 = 34.
    int32_t width = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint32_t c = static_cast<uint32_t>(text[i]);
        if (IsControl(c))
            continue;
        // The gap follows every glyph but the text's last character.
        width += Step(c, font, draw) - (i + 1 == text.size() ? draw.horzGap : 0);
    }
    return width;
}

int32_t NPFontImpl::GetWordInfo(const std::wstring& text, const NPFontInfo& font, const NPFontDraw& draw,
                                int32_t maxWidth, std::wstring& word)
{
    return WordAt(text, 0, font, draw, maxWidth, word);
}

// Cuts one word from `start`: a run of letters, or a single other character. "ab, c" yields "ab",
// ",", " " and "c" in turn. The returned width includes the gap after the last glyph, which
// callers take off when they test the fit. An empty word with width 0 means that the text has
// ended or that its first character is wider than maxWidth.
int32_t NPFontImpl::WordAt(const std::wstring& text, size_t start, const NPFontInfo& font, const NPFontDraw& draw,
                           int32_t maxWidth, std::wstring& word)
{
    word.clear();
    int32_t width = 0;
    for (size_t i = start; i < text.size(); ++i) {
        const wchar_t ch = text[i];
        const uint32_t c = static_cast<uint32_t>(ch);
        if (IsControl(c)) {
            // A control character ends a word already begun, so a line feed after letters is
            // always found at the start of the next call, where the callers look for it.
            if (!word.empty())
                break;
            word.push_back(ch); // no width
            continue;
        }
        const int32_t step = Step(c, font, draw);
        if (IsLetter(c)) {
            // A letter run wider than maxWidth is cut here and its rest comes back as the next
            // word, so an overlong word is split rather than refused.
            if (width + step > maxWidth)
                break;
            width += step;
            word.push_back(ch);
            continue;
        }
        // Anything else is a word of its own.
        if (!word.empty() || step > maxWidth)
            break;
        word.push_back(ch);
        return width + step;
    }
    return width;
}

std::wstring NPFontImpl::GetWidthText(const std::wstring& text, const NPFontInfo& font, const NPFontDraw& draw,
                                      int32_t maxWidth)
{
    std::wstring fitted;
    if (!HasFonts(font))
        return fitted;
    int32_t used = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        // The line feed is kept as the last character of the result, so the result's length tells
        // a caller how much of the text was used.
        if (text[pos] == kLineFeed) {
            fitted.push_back(kLineFeed);
            break;
        }
        std::wstring word;
        const int32_t width = WordAt(text, pos, font, draw, maxWidth, word);
        // Both tests are needed: a lone control character has width 0 too, but its word is not
        // empty and the loop must move past it.
        if (word.empty() && width == 0)
            break;
        // The gap after the last glyph need not fit. With steps of 12, a gap of 2 and maxWidth 34,
        // "abc" comes as "ab" (24) and "c" (12), and 24 + 12 - 2 = 34 still fits.
        if (used + width - draw.horzGap > maxWidth)
            break;
        fitted += word;
        used += width;
        pos += word.size();
    }
    return fitted;
}

// Walks the line in steps and returns the character whose span holds x. A negative x gives 0, an x
// past the end gives the number of characters counted.
uint32_t NPFontImpl::GetCharIndex(const std::wstring& text, const NPFontInfo& font, const NPFontDraw& draw, float x)
{
    if (x < 0.0f || !HasFonts(font))
        return 0;
    uint32_t counted = 0;
    float start = 0.0f;
    for (wchar_t ch : text) {
        // Line feeds take neither width nor a number, so the result counts the characters without
        // them.
        if (ch == kLineFeed)
            continue;
        const float end = start + static_cast<float>(Step(static_cast<uint32_t>(ch), font, draw));
        // The span is half open, so a border belongs to the character on its right: with steps of
        // 10, x = 10 gives index 1.
        if (start <= x && x < end)
            return counted;
        start = end;
        ++counted;
    }
    return counted;
}

// The layout of several lines: the pen starts at the rectangle's top-left
// (or the start position, whose offset counts as used width); a line feed
// or a word that no longer fits ends a line (a space that no longer fits
// ends it and is dropped; a run of characters since the line's last blank
// moves whole to the next line); a word that does not fit even at the
// start of a line ends the layout. `line` draws or counts a line and
// returns the pen after it; `count` receives the number of lines.
template <class LineFn>
NPVector2 NPFontImpl::LayoutLines(const std::wstring& text, const NPFontInfo& font, const NPFontDraw& draw,
                                  const NPRect& rect, bool useStart, const NPVector2& start, LineFn line,
                                  uint32_t* count)
{
    const int32_t maxWidth = rect.right - rect.left;
    const float lineStep = static_cast<float>(GetFontCreator()->GetLineHeight(font) + draw.vertGap);
    NPVector2 pen = useStart ? start : NPVector2(static_cast<float>(rect.left), static_cast<float>(rect.top));
    // Width used up before the start position, rounded down: start x 30.7 with the rectangle's
    // left at 10 counts as 20.
    int32_t used = useStart ? static_cast<int32_t>(std::floor(pen.x)) - rect.left : 0;
    NPVector2 after = pen;
    uint32_t lines = 0;
    std::wstring collected;
    // Ends the current line, even an empty one, so two line feeds in a row leave a blank line.
    // Later lines start at the rectangle's left, also when the first one began at the start
    // position.
    auto breakLine = [&]() {
        after = line(collected, pen);
        collected.clear();
        ++lines;
        pen = NPVector2(static_cast<float>(rect.left), pen.y + lineStep);
        used = 0;
    };
    size_t pos = 0;
    while (true) {
        if (pos < text.size() && text[pos] == kLineFeed) {
            breakLine();
            ++pos;
            continue;
        }
        if (pos >= text.size())
            break;
        std::wstring word;
        const int32_t width = WordAt(text, pos, font, draw, maxWidth, word);
        if (word.empty() && width == 0)
            break;
        if (used + width - draw.horzGap > maxWidth) {
            // Breaking here would offer the same word to a line of the same width again, without
            // end.
            if (used == 0)
                break;
            // A line breaks at a blank: the run of characters written
            // since the line's last blank (a word with its full stop, a
            // number with its unit) moves to the next line whole, so that
            // no line starts with ". ". A line without a blank breaks where
            // it is full.
            const size_t blank = collected.find_last_of(L' ');
            // When "It is 5" is collected and "." does not fit, the last blank is at 5 and the
            // size is 7, so pos goes back by 1 to the "5", the line becomes "It is" and the next
            // one begins "5.".
            if (word != L" " && pos > 0 && text[pos - 1] != L' ' && blank != std::wstring::npos &&
                blank + 1 < collected.size()) {
                // The line's text is an unbroken piece of `text` ending at pos, so lengths in it
                // can be subtracted from pos. The moved run holds no blank, so if it overflows
                // again it breaks in place and the layout still advances.
                pos -= collected.size() - (blank + 1);
                collected.resize(blank);
            }
            breakLine();
            // The space a line broke at ends that line: the next one starts
            // with the word after it, not with a blank.
            if (word == L" ")
                pos += word.size();
            continue;
        }
        collected += word;
        pos += word.size();
        used += width;
    }
    // A text that ends in a line feed has nothing left here: "a\n" counts one line, and the
    // returned pen is the one after "a".
    if (!collected.empty()) {
        after = line(collected, pen);
        ++lines;
    }
    if (count != nullptr)
        *count = lines;
    return after;
}

int32_t NPFontImpl::MearsureSizeH(const std::wstring& text, const NPFontInfo& font, const NPFontDraw& draw,
                                  const NPRect& rect, bool singleLine)
{
    if (!HasFonts(font) || rect.left >= rect.right || rect.top >= rect.bottom)
        return 0;
    // Each line counts its vertical gap, the last one too: line height 20, gap 4 and three lines
    // give 72. Lines below the rectangle's bottom also count.
    const int32_t lineStep = GetFontCreator()->GetLineHeight(font) + draw.vertGap;
    if (singleLine)
        return lineStep;
    uint32_t lines = 0;
    // Runs the same line breaking as the drawing methods with a callback that draws nothing, so
    // the height agrees with text drawn from the rectangle's corner.
    LayoutLines(
        text, font, draw, rect, false, NPVector2(), [](const std::wstring&, const NPVector2& pen) { return pen; },
        &lines);
    return static_cast<int32_t>(lines) * lineStep;
}

NPRect NPFontImpl::MearsureRect(const std::wstring& text, const NPFontInfo& font, const NPFontDraw& draw,
                                const NPRect& rect, bool singleLine, uint32_t alignment)
{
    const bool rectEmpty = rect.left >= rect.right || rect.top >= rect.bottom;
    if (!HasFonts(font) || (!singleLine && rectEmpty))
        return NPRect::Empty;
    const int32_t width = MearsureSizeW(text, font, draw);
    const int32_t rectW = rect.right - rect.left;
    const int32_t rectH = rect.bottom - rect.top;
    NPRect result;
    // Wrapped text takes the rectangle's full width, so only the vertical alignment can move it.
    if (!singleLine && width >= rectW) {
        result = NPRect(rect.left, rect.top, rect.right, rect.top + MearsureSizeH(text, font, draw, rect, false));
    } else {
        const int32_t height = GetFontCreator()->GetLineHeight(font) + draw.vertGap;
        result = NPRect(rect.left, rect.top, rect.left + width, rect.top + height);
        // Alignment 5 is right (5 % 3 = 2) and middle (5 / 3 = 1): a 40 x 20 text in a 100 x 60
        // rectangle at the origin moves by 60 and 20. A single line wider than the rectangle gets
        // a negative dx and sticks out on the left.
        int32_t dx = 0;
        if (alignment % 3 == 1)
            dx = (rectW - width) / 2;
        else if (alignment % 3 == 2)
            dx = rectW - width;
        result.left += dx;
        result.right += dx;
    }
    const int32_t height = result.bottom - result.top;
    int32_t dy = 0;
    if (alignment / 3 == 1)
        dy = (rectH - height) / 2;
    else if (alignment / 3 == 2)
        dy = rect.bottom - result.bottom;
    result.top += dy;
    result.bottom += dy;
    return result;
}

namespace {
// One glyph of the texture slot through `m` (which places its top-left).
void DrawGlyph(uint32_t slot, const NPRect& glyph, const NPMatrix4x4& m, const NPColor& colour, uint32_t texEnv,
               uint32_t filter)
{
    NP2DSRenderUtil::ImageArea area;
    area.srcX = static_cast<float>(glyph.left);
    area.srcY = static_cast<float>(glyph.top);
    area.srcW = static_cast<float>(glyph.right - glyph.left);
    area.srcH = static_cast<float>(glyph.bottom - glyph.top);
    area.textureId = slot;
    area.alphaBlend = true;
    NP2DSRenderUtil::DrawImage(area, m, colour, texEnv, filter, 0, 0, slot);
}

// Scale (sx, sy), then move to (x, y).
NPMatrix4x4 ScaleThenMove(float sx, float sy, float x, float y)
{
    // Elements 12 and 13 hold the move, which is not scaled: a corner at x = 10 with scale 0.5 and
    // move 100 lands on 105.
    NPMatrix4x4 m = NPMatrix4x4::Identity;
    m.m[0] = sx;
    m.m[5] = sy;
    m.m[12] = x;
    m.m[13] = y;
    return m;
}
} // namespace

void NPFontImpl::DrawChar(uint32_t slot, const NPRect& glyph, float x, float y, const NPColor& colour, uint32_t texEnv,
                          uint32_t filter, const NPVector2& scale)
{
    DrawGlyph(slot, glyph, ScaleThenMove(scale.x, scale.y, x, y), colour, texEnv, filter);
}

void NPFontImpl::DrawCharTrans(uint32_t slot, const NPRect& glyph, float x, float y, float scale, const NPColor& colour,
                               uint32_t texEnv, uint32_t filter, const NPMatrix4x4& matrix)
{
    // The glyph is placed in the line first and the caller's matrix acts on the result, so a whole
    // text turns or scales as one piece.
    DrawGlyph(slot, glyph, matrix * ScaleThenMove(scale, scale, x, y), colour, texEnv, filter);
}

// Shared by the plain and the transformed drawing; a null matrix means none. The returned pen is
// in the line's own coordinates, before the matrix, which is what LayoutLines needs to place
// lines.
NPVector2 NPFontImpl::DrawLineWith(const std::wstring& text, const NPFontInfo& font, const NPFontDraw& draw,
                                   const NPVector2& position, const NPMatrix4x4* matrix)
{
    NPVector2 pen = position;
    NPFontTexture* texture = HasFonts(font) ? GetFontTexture(font) : nullptr;
    if (texture == nullptr)
        return pen;
    const float ascender = static_cast<float>(GetFontCreator()->GetLineAscender(font));
    const bool scaledArt = font.artfile == 1;
    // Scaled art fonts keep their texture colours, tinted and smoothed. Other fonts use the
    // texture only as a mask for the text colour.
    const uint32_t mainTexEnv = scaledArt ? kTexEnvModulate : kTexEnvColor;
    const uint32_t filter = scaledArt ? kFilterLinear : kFilterNearest;
    const std::string utf8 = font.IsArt() ? std::string() : NPStringUtil::UnicodeToUTF8(text);
    auto quad = [&](const NPFontTexture::CharInfo* glyph, const NPRect& rect, float x, float y, float scale,
                    const NPColor& colour, uint32_t texEnv) {
        if (matrix != nullptr)
            DrawCharTrans(glyph->texture, rect, x, y, scale, colour, texEnv, filter, *matrix);
        else
            DrawChar(glyph->texture, rect, x, y, colour, texEnv, filter, NPVector2(scale, scale));
    };
    for (wchar_t ch : text) {
        const uint32_t c = static_cast<uint32_t>(ch);
        if (IsControl(c))
            continue;
        const NPFontTexture::CharInfo* glyph = texture->GetCharInfo(c);
        if (glyph == nullptr)
            continue;
        const float scale = GlyphScale(font, glyph->glyphRect);
        const float advance = static_cast<float>(draw.horzGap + static_cast<int32_t>(scale * glyph->advance));
        const NPRect& r = glyph->glyphRect;
        // An empty box has nothing to draw, but the pen must still advance or the spaces would
        // vanish.
        if (r.right <= r.left || r.bottom <= r.top) {
            // Spaces, and every glyph of a font whose file did not open.
            pen.x += advance;
            continue;
        }
        const float gx = pen.x + static_cast<float>(glyph->bearingX);
        // The baseline lies `ascender` below the pen and the glyph's top lies bearingY above the
        // baseline: pen 100, ascender 18 and bearing 14 put the top at 104.
        const float gy = pen.y - static_cast<float>(glyph->bearingY) + ascender;
        // Each glyph is drawn from back to front: outline, shadow, then the face. Art fonts have
        // no stroke bitmap, so shifted copies of the glyph in the stroke colour form their
        // outline.
        if (font.outline != 0) {
            if (font.IsArt()) {
                const float o = static_cast<float>(font.outline);
                for (const auto& offset : NP2DSTransRef::kOutlineOffsets)
                    quad(glyph, glyph->glyphRect, gx + offset[0] * o, gy + offset[1] * o, scale, draw.strokeColor,
                         kTexEnvColor);
            } else {
                // The stroke bitmap has the same box as the glyph, so it goes to the same position
                // without an offset.
                quad(glyph, glyph->outlineRect, gx, gy, scale, draw.strokeColor, kTexEnvColor);
            }
        }
        if ((draw.drawFlag & NPFontDraw::kShadow) != 0) {
            // One copy per pixel of shadow width makes a solid trail: width 2 with code 0 draws at
            // (1, 1) and (2, 2). Width 0 draws none.
            for (uint32_t k = 1; k <= draw.shadowWidth; ++k) {
                float dx = 0.0f;
                float dy = 0.0f;
                ShadowOffset(draw.shadowOrien, static_cast<int>(k), dx, dy);
                quad(glyph, glyph->glyphRect, gx + dx, gy + dy, scale, draw.shadowColor, kTexEnvColor);
            }
        }
        quad(glyph, glyph->glyphRect, gx, gy, scale, draw.normalColor, mainTexEnv);
        pen.x += advance;
        if (!font.IsArt())
            Debug::AddNullNameTextureMapString(glyph->texture, utf8);
    }
    // A bar one pixel high, placed the font size below the line's top. It runs to the final pen
    // and so also lies under the gap after the last glyph.
    if ((draw.drawFlag & NPFontDraw::kUnderline) != 0) {
        const float size = static_cast<float>(font.size);
        NP2DSRenderUtil::DrawRect(NPVector2(position.x, position.y + size), NPVector2(pen.x, position.y + size + 1.0f),
                                  matrix != nullptr ? *matrix : NPMatrix4x4::Identity, draw.normalColor);
    }
    return pen;
}

NPVector2 NPFontImpl::DrawLine(const std::wstring& text, const NPFontInfo& font, const NPFontDraw& draw,
                               const NPVector2& position)
{
    return DrawLineWith(text, font, draw, position, nullptr);
}

NPVector2 NPFontImpl::DrawLineTrans(const std::wstring& text, const NPFontInfo& font, const NPFontDraw& draw,
                                    const NPVector2& position, const NPMatrix4x4& matrix)
{
    return DrawLineWith(text, font, draw, position, &matrix);
}

NPVector2 NPFontImpl::DrawTextW(const std::wstring& text, const NPFontInfo& font, const NPFontDraw& draw,
                                const NPRect& rect, bool singleLine, bool useStart, const NPVector2& start)
{
    const NPVector2 pen = useStart ? start : NPVector2(static_cast<float>(rect.left), static_cast<float>(rect.top));
    if (!HasFonts(font) || text.empty())
        return pen;
    // A single line is neither wrapped nor cut at the rectangle's right edge; only the rectangle's
    // corner or the start position matters.
    if (singleLine)
        return DrawLine(text, font, draw, pen);
    return LayoutLines(
        text, font, draw, rect, useStart, start,
        [&](const std::wstring& line, const NPVector2& at) { return DrawLine(line, font, draw, at); }, nullptr);
}

NPVector2 NPFontImpl::DrawTextA(const std::string& text, const NPFontInfo& font, const NPFontDraw& draw,
                                const NPRect& rect, bool singleLine, bool useStart, const NPVector2& start)
{
    return DrawTextW(NPStringUtil::UTF8ToUnicode(text), font, draw, rect, singleLine, useStart, start);
}

NPVector2 NPFontImpl::DrawTextTrans(const std::wstring& text, const NPFontInfo& font, const NPFontDraw& draw,
                                    const NPRect& rect, bool singleLine, const NPMatrix4x4& matrix)
{
    const NPVector2 pen(static_cast<float>(rect.left), static_cast<float>(rect.top));
    if (!HasFonts(font) || text.empty())
        return pen;
    if (singleLine)
        return DrawLineTrans(text, font, draw, pen, matrix);
    // Lines are broken in untransformed coordinates, so the matrix never changes where the text
    // wraps; it acts only when each line is drawn.
    return LayoutLines(
        text, font, draw, rect, false, pen,
        [&](const std::wstring& line, const NPVector2& at) { return DrawLineTrans(line, font, draw, at, matrix); },
        nullptr);
}
