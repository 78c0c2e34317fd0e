#include "NPFontCreatorFT.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include "NPConfig.h"
#include "v3oFile.h"

namespace {
// FreeType's stream over an engine file (update folder first). The record
// belongs to the face it was opened for and is freed by the close call.
unsigned long StreamRead(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count)
{
    auto* file = static_cast<v3oFile*>(stream->descriptor.pointer);
    if (count == 0)
        return offset > stream->size ? 1 : 0; // a seek: non-zero is an error
    // FreeType's own position moves on seeks that never reach the file, so
    // the file's position is the one compared.
    if (static_cast<long>(offset) != v3oFileTell(file))
        v3oFileSeek(file, static_cast<long>(offset), SEEK_SET);
    return static_cast<unsigned long>(v3oFileRead(buffer, 1, count, file));
}

void StreamClose(FT_Stream stream)
{
    const std::unique_ptr<FT_StreamRec> record(stream);
    const v3oFileHandle file(static_cast<v3oFile*>(stream->descriptor.pointer));
}

// The record and the file pass to FreeType with the face (StreamClose ends
// them); null when the file is missing or empty.
FT_Stream OpenStream(const std::string& path)
{
    v3oFileHandle file(v3oFileOpen(path.c_str(), "rb", V3O_UPGRADE_DIR));
    if (!file)
        return nullptr;
    v3oFileSeek(file.get(), 0, SEEK_END);
    const long size = v3oFileTell(file.get());
    v3oFileSeek(file.get(), 0, SEEK_SET);
    if (size <= 0)
        return nullptr;
    auto stream = std::make_unique<FT_StreamRec>();
    stream->size = static_cast<unsigned long>(size);
    stream->pos = 0;
    stream->descriptor.pointer = file.release();
    stream->read = StreamRead;
    stream->close = StreamClose;
    return stream.release();
}

// Grows a glyph buffer to hold `bytes` (large glyphs of big sizes exceed
// any fixed buffer).
uint8_t* Reserve(std::vector<uint8_t>& buffer, size_t bytes)
{
    if (buffer.size() < bytes)
        buffer.resize(bytes);
    return buffer.data();
}

// Whether the box FreeType renders an outline in (its control box out to
// whole pixels) fits kMaxGlyphSide a side. Looked at before rendering: a
// damaged outline can claim a box whose bitmap would cost memory by its area.
bool OutlineFits(FT_Outline* outline)
{
    FT_BBox box{};
    FT_Outline_Get_CBox(outline, &box);
    const int64_t side = int64_t(NPFontCreatorFT::kMaxGlyphSide) * 64;
    const auto floor = [](FT_Pos v) { return int64_t(v) & ~int64_t(63); };
    const auto ceil = [](FT_Pos v) { return (int64_t(v) + 63) & ~int64_t(63); };
    return ceil(box.xMax) - floor(box.xMin) <= side && ceil(box.yMax) - floor(box.yMin) <= side;
}

void ClearGlyph(NPFontCreatorFT::FTInfo& info)
{
    info.width = 0;
    info.height = 0;
    info.bearingX = 0;
    info.bearingY = 0;
    info.advance = 0;
}
} // namespace

NPFontCreatorFT::NPFontCreatorFT()
{
    if (FT_Init_FreeType(&m_library) != 0)
        m_library = nullptr;
}

NPFontCreatorFT::~NPFontCreatorFT()
{
    DeleteFont();
    if (m_library != nullptr)
        FT_Done_FreeType(m_library);
}

void NPFontCreatorFT::DeleteFont()
{
    m_records.clear();
    for (auto& entry : m_faces) {
        if (entry.second != nullptr)
            FT_Done_Face(entry.second);
    }
    m_faces.clear();
}

FT_Face NPFontCreatorFT::GetFace(uint32_t faceIndex) const
{
    auto it = m_faces.find(faceIndex);
    return it != m_faces.end() ? it->second : nullptr;
}

FT_Face NPFontCreatorFT::OpenFace(uint32_t faceIndex)
{
    auto it = m_faces.find(faceIndex);
    if (it != m_faces.end())
        return it->second;
    FT_Face face = nullptr;
    if (m_library != nullptr && faceIndex < NPConfig::mSysFontVec.size()) {
        if (FT_Stream stream = OpenStream(NPConfig::mSysFontVec[faceIndex])) {
            FT_Open_Args args{};
            args.flags = FT_OPEN_STREAM;
            args.stream = stream;
            if (FT_Open_Face(m_library, &args, 0, &face) != 0)
                face = nullptr; // FreeType closed the stream
        }
    }
    m_faces[faceIndex] = face;
    return face;
}

int32_t NPFontCreatorFT::CharHeight26(const NPFontInfo& font)
{
    return font.size * 64 - (font.outline != 0 ? 2 * font.outline : 0);
}

NPFontCreatorFT::FTInfo* NPFontCreatorFT::CreateFont(const NPFontInfo& font)
{
    FTInfo& info = m_records[font.Key()];
    FT_Face face = OpenFace(font.face);
    if (face == nullptr)
        return &info;
    if (FT_Set_Char_Size(face, 0, CharHeight26(font), kDpi, kDpi) != 0)
        return &info;
    const FT_Size_Metrics& metrics = face->size->metrics;
    const long extra = 128L * font.outline; // two outlines, in 26.6
    info.lineHeight = static_cast<int32_t>((metrics.height + extra) >> 6);
    info.ascender = static_cast<int32_t>((metrics.ascender + extra) >> 6);
    return &info;
}

int32_t NPFontCreatorFT::GetLineHeight(const NPFontInfo& font)
{
    if (font.IsArt())
        return font.size;
    return CreateFont(font)->lineHeight;
}

int32_t NPFontCreatorFT::GetLineAscender(const NPFontInfo& font)
{
    if (font.IsArt())
        return 0;
    return CreateFont(font)->ascender;
}

NPFontCreatorFT::FTInfo* NPFontCreatorFT::CreateChar(const NPFontInfo& font, uint32_t character)
{
    return font.outline != 0 ? CreateCharOL(font, character) : CreateCharRG(font, character);
}

void NPFontCreatorFT::ExpandMono(const uint8_t* source, int32_t width, int32_t rows, int32_t pitch,
                                 uint8_t* destination)
{
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* row = source + static_cast<ptrdiff_t>(y) * pitch;
        for (int32_t x = 0; x < width; ++x)
            destination[y * width + x] = (row[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
    }
}

NPFontCreatorFT::FTInfo* NPFontCreatorFT::CreateCharRG(const NPFontInfo& font, uint32_t character)
{
    FTInfo* info = CreateFont(font);
    FT_Face face = GetFace(font.face);
    if (face == nullptr) {
        ClearGlyph(*info);
        return info;
    }
    if (FT_Get_Char_Index(face, character) == 0)
        character = kMissingGlyph;
    // Loaded, then rendered once its box is known to fit: a glyph the font
    // cannot give (damaged data, a box beyond any atlas) shows nothing rather
    // than the bitmap of the character made before it.
    const FT_GlyphSlot slot = face->glyph;
    if (FT_Load_Char(face, character, FT_LOAD_DEFAULT) != 0 ||
        (slot->format == FT_GLYPH_FORMAT_OUTLINE && !OutlineFits(&slot->outline)) ||
        (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)) {
        ClearGlyph(*info);
        return info;
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    int32_t width = static_cast<int32_t>(bitmap.width);
    int32_t rows = static_cast<int32_t>(bitmap.rows);
    // A bitmap without pixels may come without a buffer at all.
    if (bitmap.buffer == nullptr)
        width = rows = 0;
    if (width > kMaxGlyphSide || rows > kMaxGlyphSide) {
        ClearGlyph(*info);
        return info;
    }
    const int32_t pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        uint8_t* out = Reserve(info->coverage, static_cast<size_t>(width) * static_cast<size_t>(rows));
        for (int32_t y = 0; y < rows; ++y)
            std::memcpy(out + static_cast<ptrdiff_t>(y) * width, bitmap.buffer + static_cast<ptrdiff_t>(y) * pitch,
                        static_cast<size_t>(width));
    } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        ExpandMono(bitmap.buffer, width, rows, pitch,
                   Reserve(info->coverage, static_cast<size_t>(width) * static_cast<size_t>(rows)));
    } else {
        // Other pixel modes (colour bitmaps) are not made into glyphs: no
        // bitmap, but the pen still advances.
        width = 0;
        rows = 0;
    }
    info->width = width;
    info->height = rows;
    info->bearingX = static_cast<int32_t>(slot->metrics.horiBearingX / 64);
    info->bearingY = static_cast<int32_t>(slot->metrics.horiBearingY / 64);
    info->advance = static_cast<int32_t>(slot->metrics.horiAdvance / 64);
    return info;
}

void NPFontCreatorFT::Raster(int y, int count, const FT_Span* spans, void* user)
{
    auto* list = static_cast<std::vector<Span>*>(user);
    for (int i = 0; i < count; ++i)
        list->push_back(Span{spans[i].x, y, spans[i].len, spans[i].coverage});
}

void NPFontCreatorFT::RenderSpans(FT_Outline* outline, std::vector<Span>& spans)
{
    FT_Raster_Params params{};
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT;
    params.gray_spans = Raster;
    params.user = &spans;
    FT_Outline_Render(m_library, outline, &params);
}

NPFontCreatorFT::FTInfo* NPFontCreatorFT::CreateCharOL(const NPFontInfo& font, uint32_t character)
{
    FTInfo* info = CreateFont(font);
    FT_Face face = GetFace(font.face);
    if (face == nullptr) {
        ClearGlyph(*info);
        return info;
    }
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, character), FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || !OutlineFits(&face->glyph->outline)) {
        ClearGlyph(*info); // as for plain glyphs: nothing, not the last glyph
        return info;
    }
    std::vector<Span> inner;
    std::vector<Span> border;
    RenderSpans(&face->glyph->outline, inner);

    bool borderFits = true;
    FT_Stroker stroker = nullptr;
    if (FT_Stroker_New(m_library, &stroker) == 0) {
        FT_Stroker_Set(stroker, static_cast<FT_Fixed>(font.outline) * 64, FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
        FT_Glyph glyph = nullptr;
        if (FT_Get_Glyph(face->glyph, &glyph) == 0) {
            FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1);
            if (glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
                FT_Outline* stroked = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
                borderFits = OutlineFits(stroked);
                if (borderFits)
                    RenderSpans(stroked, border);
            }
            FT_Done_Glyph(glyph);
        }
        FT_Stroker_Done(stroker);
    }
    if (!borderFits) {
        ClearGlyph(*info);
        return info;
    }

    const FT_Glyph_Metrics& metrics = face->glyph->metrics;
    info->bearingX = static_cast<int32_t>(metrics.horiBearingX / 64);
    info->bearingY = static_cast<int32_t>((metrics.horiBearingY + 64L * font.outline) / 64);
    info->advance = static_cast<int32_t>((metrics.horiAdvance + 64L * font.outline) / 64);
    if (inner.empty() || border.empty()) {
        // A blank character (a space): no bitmap, but its own advance (with
        // the outline, as every outlined glyph), so that words keep the gap
        // the face gives them; a line height's advance would part them by
        // four spaces' width and push lines past their rectangles.
        info->width = info->height = info->bearingX = info->bearingY = 0;
        return info;
    }
    int32_t minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
    for (const std::vector<Span>* list : {&inner, &border}) {
        for (const Span& span : *list) {
            minX = std::min(minX, span.x);
            maxX = std::max(maxX, span.x + span.length - 1);
            minY = std::min(minY, span.y);
            maxY = std::max(maxY, span.y);
        }
    }
    // A box beyond any atlas comes from a damaged outline, not a real glyph:
    // it would cost memory by its area. The font cannot give that glyph.
    if (int64_t(maxX) - minX >= kMaxGlyphSide || int64_t(maxY) - minY >= kMaxGlyphSide) {
        ClearGlyph(*info);
        return info;
    }
    info->width = maxX - minX + 1;
    info->height = maxY - minY + 1;
    const size_t bytes = static_cast<size_t>(info->width) * static_cast<size_t>(info->height);
    auto fill = [&](const std::vector<Span>& spans, std::vector<uint8_t>& buffer) {
        uint8_t* out = Reserve(buffer, bytes);
        std::memset(out, 0, bytes);
        for (const Span& span : spans) {
            const int32_t row = minY + info->height - 1 - span.y;
            std::memset(out + static_cast<ptrdiff_t>(row) * info->width + (span.x - minX), span.coverage,
                        static_cast<size_t>(span.length));
        }
    };
    fill(inner, info->coverage);
    fill(border, info->stroke);
    return info;
}
