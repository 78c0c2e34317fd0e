#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "NP2DSRenderStep.h"
#include "NPColor.h"
#include "NPFontDraw.h"
#include "NPFontInfo.h"
#include "NPMatrix4x4.h"
#include "NPObjectRef.h"
#include "NPOwned.h"
#include "NPRect.h"
#include "NPVector2.h"

class NPFontCreatorFT;
class NPFontTexture;
class NPFontTextureArt;
class NPFontTextureSys;

// Measures, wraps and draws wide text (one character per element) with
// glyphs from system-font atlases or art fonts; every glyph is a textured
// quad through the sprite drawing utilities. Widths and heights are whole
// pixels, positions floats. A font whose list (system or art) is empty
// measures 0 and draws nothing.
class NPFontImpl : public NPObjectRef
{
public:
    // Batcher programs and filters of the passes.
    static constexpr uint32_t kTexEnvModulate = NP2DSRenderStep::kModulate; // texture x colour (scaled art fonts)
    static constexpr uint32_t kTexEnvColor = NP2DSRenderStep::kColor;       // colour with the texture's alpha
    static constexpr uint32_t kFilterNearest = 0;
    static constexpr uint32_t kFilterLinear = 1;

    static NPFontImpl* sInstance;
    // Creates the instance when there is none / deletes it with the
    // creator, atlases and art fonts.
    static void Init();
    static void ShutDown();

    NPFontImpl();
    ~NPFontImpl() override;

    // The art font of the face or the atlas of the font key, made on first
    // use.
    NPFontTexture* GetFontTexture(const NPFontInfo& font);
    NPFontCreatorFT* GetFontCreator();

    // The width of the text on one line; characters 0 to 31 count nothing.
    int32_t MearsureSizeW(const std::wstring& text, const NPFontInfo& font, const NPFontDraw& draw);
    // The next word from the start of the text, into `word`; its width.
    int32_t GetWordInfo(const std::wstring& text, const NPFontInfo& font, const NPFontDraw& draw, int32_t maxWidth,
                        std::wstring& word);
    // The longest leading run of whole words that fits in maxWidth.
    std::wstring GetWidthText(const std::wstring& text, const NPFontInfo& font, const NPFontDraw& draw,
                              int32_t maxWidth);
    // The index of the character under x on one line.
    uint32_t GetCharIndex(const std::wstring& text, const NPFontInfo& font, const NPFontDraw& draw, float x);
    // The height of the text laid out in the rectangle.
    int32_t MearsureSizeH(const std::wstring& text, const NPFontInfo& font, const NPFontDraw& draw, const NPRect& rect,
                          bool singleLine);
    // The rectangle the text occupies; alignment 0..8: / 3 top, middle,
    // bottom; % 3 left, centre, right.
    NPRect MearsureRect(const std::wstring& text, const NPFontInfo& font, const NPFontDraw& draw, const NPRect& rect,
                        bool singleLine, uint32_t alignment);

    // One line with its top-left at the position; the pen after it.
    NPVector2 DrawLine(const std::wstring& text, const NPFontInfo& font, const NPFontDraw& draw,
                       const NPVector2& position);
    NPVector2 DrawLineTrans(const std::wstring& text, const NPFontInfo& font, const NPFontDraw& draw,
                            const NPVector2& position, const NPMatrix4x4& matrix);
    // The text wrapped in the rectangle (or one line); the pen after the
    // last line.
    NPVector2 DrawTextW(const std::wstring& text, const NPFontInfo& font, const NPFontDraw& draw, const NPRect& rect,
                        bool singleLine, bool useStart, const NPVector2& start);
    NPVector2 DrawTextA(const std::string& text, const NPFontInfo& font, const NPFontDraw& draw, const NPRect& rect,
                        bool singleLine, bool useStart, const NPVector2& start);
    NPVector2 DrawTextTrans(const std::wstring& text, const NPFontInfo& font, const NPFontDraw& draw,
                            const NPRect& rect, bool singleLine, const NPMatrix4x4& matrix);

    // One glyph quad: the glyph rectangle of the texture slot scaled, then
    // moved to (x, y) (then through the matrix).
    static void DrawChar(uint32_t slot, const NPRect& glyph, float x, float y, const NPColor& colour, uint32_t texEnv,
                         uint32_t filter, const NPVector2& scale);
    static void DrawCharTrans(uint32_t slot, const NPRect& glyph, float x, float y, float scale, const NPColor& colour,
                              uint32_t texEnv, uint32_t filter, const NPMatrix4x4& matrix);

    // Drops every system glyph, face and atlas (the system font list changed).
    void DelSysFont();

    // The glyph scale of a font for a glyph: size / glyph height for art
    // fonts with artfile 1, else 1.
    static float GlyphScale(const NPFontInfo& font, const NPRect& glyph);

private:
    static bool HasFonts(const NPFontInfo& font);
    // GetWordInfo from position `start` of the text.
    int32_t WordAt(const std::wstring& text, size_t start, const NPFontInfo& font, const NPFontDraw& draw,
                   int32_t maxWidth, std::wstring& word);
    // The glyph's width step: HorzGrap + the scaled advance, truncated.
    int32_t Step(uint32_t character, const NPFontInfo& font, const NPFontDraw& draw);
    // Lays the text out in lines of at most the rectangle's width, calling
    // `line` with each line's text and pen; see the source.
    template <class LineFn>
    NPVector2 LayoutLines(const std::wstring& text, const NPFontInfo& font, const NPFontDraw& draw, const NPRect& rect,
                          bool useStart, const NPVector2& start, LineFn line, uint32_t* count);
    NPVector2 DrawLineWith(const std::wstring& text, const NPFontInfo& font, const NPFontDraw& draw,
                           const NPVector2& position, const NPMatrix4x4* matrix);

    NPOwned<NPFontCreatorFT> m_pCreator;
    std::map<uint32_t, NPOwned<NPFontTextureSys>> m_sysFonts;
    std::vector<NPOwned<NPFontTextureArt>> m_artFonts; // by face
};
