#include "NPGUILabel.h"

#include "NPBinHelper.h"
#include "NPConfig.h"
#include "NPFontImpl.h"
#include "NPGUIKey.h"
#include "NPGUILanguage.h"
#include "NPGUITemplateList.h"
#include "NPMatrix4x4.h"
#include "NPStream.h"
#include "NPStringUtil.h"
#include "NPXmlHelper.h"

NP_IMPLEMENT_RTTI(NPGUILabel, NPGUIControl)

namespace {
NPColor Multiply(const NPColor& a, const NPColor& b)
{
    return NPColor(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

// The three style value types in their file forms.
void ReadXml(TiXmlElement* e, NPFontDraw& v)
{
    NPXmlHelper::ImportValue(e, "", static_cast<NPFontDrawForm&>(v));
}
void ReadXml(TiXmlElement* e, NPFontInfo& v)
{
    NPXmlHelper::ImportValue(e, "", static_cast<NPFontInfoForm&>(v));
}
void ReadXml(TiXmlElement* e, NPGUIUnit& v)
{
    NPGUIUnitForm f{v.k, v.b};
    NPXmlHelper::ImportValue(e, "", f);
    v = NPGUIUnit(f.k, f.b);
}
void WriteXml(TiXmlNode* node, const char* name, const NPFontDraw& v)
{
    NPXmlHelper::ExportValue(node, name, static_cast<const NPFontDrawForm&>(v));
}
void WriteXml(TiXmlNode* node, const char* name, const NPFontInfo& v)
{
    NPXmlHelper::ExportValue(node, name, static_cast<const NPFontInfoForm&>(v));
}
void WriteXml(TiXmlNode* node, const char* name, const NPGUIUnit& v)
{
    NPXmlHelper::ExportValue(node, name, NPGUIUnitForm{v.k, v.b});
}
bool ReadBin(NPStream& s, NPFontDraw& v)
{
    return NPBinHelper::ImportValue(s, static_cast<NPFontDrawForm&>(v));
}
bool ReadBin(NPStream& s, NPFontInfo& v)
{
    return NPBinHelper::ImportValue(s, static_cast<NPFontInfoForm&>(v));
}
bool ReadBin(NPStream& s, NPGUIUnit& v)
{
    NPGUIUnitForm f;
    if (!NPBinHelper::ImportValue(s, f))
        return false;
    v = NPGUIUnit(f.k, f.b);
    return true;
}
void WriteBin(NPStream& s, const NPFontDraw& v)
{
    NPBinHelper::ExportValue(s, static_cast<const NPFontDrawForm&>(v));
}
void WriteBin(NPStream& s, const NPFontInfo& v)
{
    NPBinHelper::ExportValue(s, static_cast<const NPFontInfoForm&>(v));
}
void WriteBin(NPStream& s, const NPGUIUnit& v)
{
    NPBinHelper::ExportValue(s, NPGUIUnitForm{v.k, v.b});
}

// A single-valued element: read into the default and stored at entry 0,
// so an absent element resets entry 0.
template <class T>
void ReadSingleXml(TiXmlElement* node, const char* name, const T& fallback, std::vector<T>& list)
{
    T value = fallback;
    if (TiXmlElement* e = NPXmlHelper::ImportValue(node, name))
        ReadXml(e, value);
    list[0] = value;
}

// A list element: one entry per child element, whatever the child's name.
// A list element without children keeps one default entry: the accessors
// need entry 0.
template <class T>
void ReadListXml(TiXmlElement* node, const char* name, const T& fallback, std::vector<T>& list)
{
    TiXmlElement* root = NPXmlHelper::ImportValue(node, name);
    if (root == nullptr)
        return;
    std::vector<T> read;
    for (TiXmlElement* e = root->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
        T value = fallback;
        ReadXml(e, value);
        read.push_back(value);
    }
    if (read.empty())
        read.push_back(fallback);
    list = std::move(read);
}

template <class T>
void WriteListXml(TiXmlElement* node, const char* listName, const char* itemName, const std::vector<T>& list)
{
    TiXmlElement* root = NPXmlHelper::ExportValue(node, listName);
    for (const T& v : list)
        WriteXml(root, itemName, v);
}

// A count, then that many values. Each value is read before it is stored,
// so a count larger than the stream ends at the stream's end; a count of 0
// keeps one default entry, as in the XML form.
template <class T>
bool ReadListBin(NPStream& stream, const T& fallback, std::vector<T>& list)
{
    uint32_t count = 0;
    if (!NPBinHelper::ImportValue(stream, count))
        return false;
    std::vector<T> read;
    for (uint32_t i = 0; i < count; ++i) {
        T value = fallback;
        if (!ReadBin(stream, value))
            return false;
        read.push_back(value);
    }
    if (read.empty())
        read.push_back(fallback);
    list = std::move(read);
    return true;
}

template <class T>
void WriteListBin(NPStream& stream, const std::vector<T>& list)
{
    NPBinHelper::ExportValue(stream, static_cast<uint32_t>(list.size()));
    for (const T& v : list)
        WriteBin(stream, v);
}

template <class T>
const T& Current(const std::vector<T>& list)
{
    const size_t lang = NPConfig::mGlobalLang;
    return lang < list.size() ? list[lang] : list[0];
}
} // namespace

NPGUILabel::NPGUILabel(NPGUIWindow* window)
    : NPGUIControl(window), m_TextBackDrawList(1, NPFontDraw::Default), m_TextFontInfoList(1, NPFontInfo::Default),
      m_TextFontUnitList(1, DefaultFontUnit())
{}

NPGUIControlOwned NPGUILabel::NewControl()
{
    return NPGUIControlOwned(new NPGUILabel());
}

NPGUIUnit NPGUILabel::DefaultFontUnit()
{
    const float size = static_cast<float>(NPFontInfo::Default.size);
    const float height = NPConfig::mGUIDesktop.y;
    // Before the desktop has a size the relative form cannot be made: the
    // size is kept in pixels instead.
    if (height <= 0.0f)
        return NPGUIUnit(0.0f, size);
    return NPGUIUnit(size / height, 0.0f);
}

// ---------------------------------------------------------------- text

void NPGUILabel::SetTextA(const std::string& utf8)
{
    std::wstring text = NPStringUtil::UTF8ToUnicode(utf8);
    if (text == m_strText)
        return;
    m_strText = std::move(text);
    m_strTextKey.clear();
    NPGUIEventArgs args(this);
    OnTextChanged(args);
}

std::string NPGUILabel::GetTextA() const
{
    return NPStringUtil::UnicodeToUTF8(m_strText);
}

void NPGUILabel::OnTextChanged(NPGUIEventArgs& args)
{
    (void)args;
    Redraw();
}

void NPGUILabel::Retext()
{
    // Without a table (tools, tests, before the library starts) the text
    // read from the file stays.
    const NPGUILanguage* table = NPGUILanguage::GetInstance();
    if (m_strTextKey.empty() || table == nullptr)
        return;
    m_strText = table->GetText(m_strTextKey);
    Redraw();
}

// ---------------------------------------------------------------- styles

void NPGUILabel::SetTextBackDraw(const NPFontDraw& draw)
{
    const size_t lang = NPConfig::mGlobalLang;
    if (m_TextBackDrawList.size() < lang + 1)
        m_TextBackDrawList.resize(lang + 1, NPFontDraw::Default);
    m_TextBackDrawList[lang] = draw;
    Redraw();
}

const NPFontDraw& NPGUILabel::GetTextBackDraw() const
{
    return Current(m_TextBackDrawList);
}

const NPFontInfo& NPGUILabel::GetTextFontInfo() const
{
    return Current(m_TextFontInfoList);
}

const NPGUIUnit& NPGUILabel::GetTextFontUnit() const
{
    return Current(m_TextFontUnitList);
}

NPFontInfo NPGUILabel::GetRealFontInfo() const
{
    const NPFontDraw& draw = GetTextBackDraw();
    NPFontInfo font = GetTextFontInfo();
    const NPGUIUnitVec2 unit(NPGUIUnit(), GetTextFontUnit());
    font.size = static_cast<int32_t>(unit.ToReal(NPConfig::mGUIAdapter == 0).y);
    font.outline = (draw.drawFlag & kStrokeFlag) != 0 ? static_cast<int32_t>(draw.strokeWidth) : 0;
    return font;
}

NPFontDraw NPGUILabel::GetRealFontDraw()
{
    NPFontDraw draw = GetTextBackDraw();
    const NPColor tint = GetRenderRealColor();
    draw.normalColor = Multiply(draw.normalColor, tint);
    draw.shadowColor = Multiply(draw.shadowColor, tint);
    draw.strokeColor = Multiply(draw.strokeColor, tint);
    return draw;
}

// ---------------------------------------------------------------- drawing

NPVector2 NPGUILabel::RenderSize() const
{
    return m_RenderSZ.ToReal(m_bAcceptSZLS);
}

NPRect NPGUILabel::GetClientRect() const
{
    const NPVector2 size = RenderSize();
    return NPRect(m_ClientPD.left, m_ClientPD.top, static_cast<int>(size.x) - m_ClientPD.right,
                  static_cast<int>(size.y) - m_ClientPD.bottom);
}

NPMatrix4x4 NPGUILabel::TextTransform()
{
    const NPVector2 scale = GetRenderRealScale();
    const NPVector2 at = GetRenderRealPTAbs();
    NPMatrix4x4 m = NPMatrix4x4::Identity;
    m.At(0, 0) = scale.x;
    m.At(1, 1) = scale.y;
    m.At(0, 3) = at.x;
    m.At(1, 3) = at.y;
    return m;
}

void NPGUILabel::DrawText(const std::wstring& text, const NPRect& rect)
{
    DrawText(text, rect, GetRealFontInfo(), GetRealFontDraw(), m_uTextAlign, m_bTextSL);
}

void NPGUILabel::DrawText(const std::wstring& text, const NPRect& rect, const NPFontInfo& font, const NPFontDraw& draw,
                          uint8_t align, bool singleLine)
{
    NPFontImpl* engine = NPFontImpl::sInstance;
    if (engine == nullptr || text.empty())
        return;
    const uint32_t code = align > kMaxAlign ? 0u : align;
    const NPRect placed = engine->MearsureRect(text, font, draw, rect, singleLine, code);
    engine->DrawTextTrans(text, font, draw, placed, singleLine, TextTransform());
}

void NPGUILabel::RenderFore()
{
    if (m_strText.empty())
        return;
    DrawText(m_strText, GetClientRect());
}

// ---------------------------------------------------------------- files

void NPGUILabel::LoadXmlProperty(TiXmlElement* node)
{
    NPGUIControl::LoadXmlProperty(node);
    if (node == nullptr)
        return;
    NPXmlHelper::ImportValue(node, NPGUIKey::Text, m_strText);
    NPXmlHelper::ImportValue(node, NPGUIKey::TextKey, m_strTextKey);
    if (m_bTemplateLink)
        return;
    NPXmlHelper::ImportValue(node, NPGUIKey::TextSL, m_bTextSL);
    NPXmlHelper::ImportValue(node, NPGUIKey::TextAlign, m_uTextAlign);
    ReadSingleXml(node, NPGUIKey::TextBackDraw, NPFontDraw::Default, m_TextBackDrawList);
    ReadSingleXml(node, NPGUIKey::TextFontInfo, NPFontInfo::Default, m_TextFontInfoList);
    ReadSingleXml(node, NPGUIKey::TextFontUnit, DefaultFontUnit(), m_TextFontUnitList);
    ReadListXml(node, NPGUIKey::TextBackDrawList, NPFontDraw::Default, m_TextBackDrawList);
    ReadListXml(node, NPGUIKey::TextFontInfoList, NPFontInfo::Default, m_TextFontInfoList);
    ReadListXml(node, NPGUIKey::TextFontUnitList, DefaultFontUnit(), m_TextFontUnitList);
}

void NPGUILabel::SaveXmlProperty(TiXmlElement* node)
{
    NPGUIControl::SaveXmlProperty(node);
    if (node == nullptr)
        return;
    NPXmlHelper::ExportValue(node, NPGUIKey::Text, m_strText);
    NPXmlHelper::ExportValue(node, NPGUIKey::TextKey, m_strTextKey);
    if (m_bTemplateLink)
        return;
    NPXmlHelper::ExportValue(node, NPGUIKey::TextSL, m_bTextSL);
    NPXmlHelper::ExportValue(node, NPGUIKey::TextAlign, m_uTextAlign);
    WriteListXml(node, NPGUIKey::TextBackDrawList, NPGUIKey::TextBackDraw, m_TextBackDrawList);
    WriteListXml(node, NPGUIKey::TextFontInfoList, NPGUIKey::TextFontInfo, m_TextFontInfoList);
    WriteListXml(node, NPGUIKey::TextFontUnitList, NPGUIKey::TextFontUnit, m_TextFontUnitList);
}

bool NPGUILabel::LoadBinProperty(NPStream& stream)
{
    if (!NPGUIControl::LoadBinProperty(stream))
        return false;
    if (!NPBinHelper::ImportValue(stream, m_strText) || !NPBinHelper::ImportValue(stream, m_strTextKey))
        return false;
    if (m_bTemplateLink)
        return true;
    return NPBinHelper::ImportValue(stream, m_bTextSL) && NPBinHelper::ImportValue(stream, m_uTextAlign) &&
           ReadListBin(stream, NPFontDraw::Default, m_TextBackDrawList) &&
           ReadListBin(stream, NPFontInfo::Default, m_TextFontInfoList) &&
           ReadListBin(stream, DefaultFontUnit(), m_TextFontUnitList);
}

void NPGUILabel::SaveBinProperty(NPStream& stream)
{
    NPGUIControl::SaveBinProperty(stream);
    NPBinHelper::ExportValue(stream, m_strText);
    NPBinHelper::ExportValue(stream, m_strTextKey);
    if (m_bTemplateLink)
        return;
    NPBinHelper::ExportValue(stream, m_bTextSL);
    NPBinHelper::ExportValue(stream, m_uTextAlign);
    WriteListBin(stream, m_TextBackDrawList);
    WriteListBin(stream, m_TextFontInfoList);
    WriteListBin(stream, m_TextFontUnitList);
}

void NPGUILabel::CloningProperty(NPGUIControl* source)
{
    NPGUIControl::CloningProperty(source);
    const NPGUILabel* s = NPObjectRef::DynamicCast<NPGUILabel>(source);
    if (s == nullptr)
        return;
    m_strText = s->m_strText;
    m_bTextSL = s->m_bTextSL;
    m_strTextKey = s->m_strTextKey;
    m_uTextAlign = s->m_uTextAlign;
    m_TextBackDrawList = s->m_TextBackDrawList;
    m_TextFontInfoList = s->m_TextFontInfoList;
    m_TextFontUnitList = s->m_TextFontUnitList;
}

// ---------------------------------------------------------------- templates

NPGUITemplateList& NPGUILabel::sTemplates()
{
    static NPGUITemplateList list("NPGUILabel", &NPGUILabel::NewControl);
    return list;
}

NPGUITemplateList* NPGUILabel::GetTemplates()
{
    return &sTemplates();
}

NPGUIControl* NPGUILabel::sGetTemplate(const std::string& name)
{
    return sTemplates().Find(name);
}

void NPGUILabel::sDelTemplateList()
{
    sTemplates().Clear();
}

void NPGUILabel::sAllTemplateLoad()
{
    sTemplates().LoadAll(NPConfig::mGUITemplatePath);
}

bool NPGUILabel::sBinTemplateLoad(NPStream& stream)
{
    return sTemplates().LoadBin(stream);
}
