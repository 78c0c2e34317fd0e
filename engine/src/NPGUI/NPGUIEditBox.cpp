#include "NPGUIEditBox.h"

#include <algorithm>

#include "NP2DSRenderUtil.h"
#include "NPBinHelper.h"
#include "NPConfig.h"
#include "NPFontImpl.h"
#include "NPGUICaret.h"
#include "NPGUIDesktop.h"
#include "NPGUIKey.h"
#include "NPGUITemplateList.h"
#include "NPStream.h"
#include "NPXmlHelper.h"

NP_IMPLEMENT_RTTI(NPGUIEditBox, NPGUILabel)

NPGUIEditBox::NPGUIEditBox(NPGUIWindow* window) : NPGUILabel(window), m_pCaret(NPMakeOwned<NPGUICaret>())
{
    m_uTextAlign = kDefaultAlign;
}

NPGUIControlOwned NPGUIEditBox::NewControl()
{
    return NPGUIControlOwned(new NPGUIEditBox());
}

bool NPGUIEditBox::HasFocus() const
{
    const NPGUIDesktop* desktop = NPGUIDesktop::sInstance;
    return desktop != nullptr && desktop->GetFocusCtrl() == this;
}

// ---------------------------------------------------------------- measuring

std::wstring NPGUIEditBox::Masked(const std::wstring& text) const
{
    return m_bPassword ? std::wstring(text.size(), L'*') : text;
}

std::wstring NPGUIEditBox::Part(unsigned int from, unsigned int to) const
{
    const size_t length = m_strText.size();
    const size_t a = std::min<size_t>(from, length);
    const size_t b = std::min<size_t>(std::max(from, to), length);
    return m_strText.substr(a, b - a);
}

unsigned int NPGUIEditBox::GetCharIndex(const std::wstring& text, float x)
{
    NPFontImpl* engine = NPFontImpl::sInstance;
    if (engine == nullptr)
        return 0;
    return engine->GetCharIndex(Masked(text), GetRealFontInfo(), GetRealFontDraw(), x);
}

int NPGUIEditBox::GetTextWidth(const std::wstring& text)
{
    NPFontImpl* engine = NPFontImpl::sInstance;
    if (engine == nullptr || text.empty())
        return 0;
    return engine->MearsureSizeW(Masked(text), GetRealFontInfo(), GetRealFontDraw());
}

unsigned int NPGUIEditBox::GetShowCount()
{
    NPFontImpl* engine = NPFontImpl::sInstance;
    if (engine == nullptr || m_uFirstShown >= TextLength())
        return 0;
    const NPRect area = TextArea();
    const std::wstring fitted = engine->GetWidthText(Masked(Part(m_uFirstShown, TextLength())), GetRealFontInfo(),
                                                     GetRealFontDraw(), area.right - area.left);
    return static_cast<unsigned int>(fitted.size());
}

NPRect NPGUIEditBox::TextAreaAbs()
{
    return LocalToScreen(TextArea());
}

NPRect NPGUIEditBox::LocalToScreen(const NPRect& local)
{
    const NPVector2 scale = GetRenderRealScale();
    const NPVector2 at = GetRenderRealPTAbs();
    return NPRect(static_cast<int>(at.x + static_cast<float>(local.left) * scale.x),
                  static_cast<int>(at.y + static_cast<float>(local.top) * scale.y),
                  static_cast<int>(at.x + static_cast<float>(local.right) * scale.x),
                  static_cast<int>(at.y + static_cast<float>(local.bottom) * scale.y));
}

NPVector2 NPGUIEditBox::TouchToLocal(const NPVector2& point)
{
    // Touches carry screen pixels from the control's corner; the text area
    // and the glyph widths are in the control's own unscaled pixels.
    const NPVector2 scale = GetRenderRealScale();
    return NPVector2(scale.x != 0.0f ? point.x / scale.x : point.x, scale.y != 0.0f ? point.y / scale.y : point.y);
}

NPFontInfo NPGUIEditBox::GetRealFontInfo() const
{
    return m_strText.empty() ? RealFontInfoFor(m_HintTextDraw) : NPGUILabel::GetRealFontInfo();
}

NPFontDraw NPGUIEditBox::GetRealFontDraw()
{
    return m_strText.empty() ? TintedDraw(m_HintTextDraw) : NPGUILabel::GetRealFontDraw();
}

// ---------------------------------------------------------------- caret

void NPGUIEditBox::SetCaretVisible()
{
    if (m_uCaretIndex < m_uFirstShown)
        m_uFirstShown = m_uCaretIndex;
    // Ends at the latest when m_uFirstShown reaches the caret.
    while (m_uFirstShown + GetShowCount() < m_uCaretIndex)
        ++m_uFirstShown;
    Redraw();
}

void NPGUIEditBox::SetCaretRT()
{
    const NPRect area = TextArea();
    const int x = area.left + GetTextWidth(Part(m_uFirstShown, m_uCaretIndex));
    m_pCaret->SetCaretRT(LocalToScreen(NPRect(x, area.top, x + kCaretWidth, area.bottom)));
}

unsigned int NPGUIEditBox::GetTextIndexByPosition(const NPVector2& point)
{
    if (m_strText.empty())
        return 0;
    const float x = TouchToLocal(point).x - static_cast<float>(TextArea().left);
    const unsigned int shown = GetShowCount();
    return m_uFirstShown + GetCharIndex(Part(m_uFirstShown, m_uFirstShown + shown), x);
}

void NPGUIEditBox::SetCaretIndex(unsigned int index)
{
    m_uCaretIndex = std::min(index, TextLength());
}

// ---------------------------------------------------------------- text

void NPGUIEditBox::SetImeText(const std::wstring& text)
{
    m_strText = text;
    m_strTextKey.clear();
}

void NPGUIEditBox::OnTextChanged()
{
    NPGUIEventArgs args(this);
    OnTextChanged(args);
}

void NPGUIEditBox::ClearSelection()
{
    if (m_uSelStart == m_uSelEnd && m_uSelStart == 0)
        return;
    m_uSelStart = m_uSelEnd = 0;
    Redraw();
}

void NPGUIEditBox::OnTextChanged(NPGUIEventArgs& args)
{
    (void)args;
    ClearSelection();
    if (m_uCaretIndex > TextLength()) {
        m_uCaretIndex = TextLength();
        SetCaretVisible();
        SetCaretRT();
    }
    // A shorter text may leave the scroll position past its end.
    m_uFirstShown = std::min(m_uFirstShown, m_uCaretIndex);
    Redraw();
    if (NPGUIImeManager* manager = NPGUIImeManager::sInstance)
        manager->TextChangedByProgram(this);
    NPGUIEventArgs changed(this);
    HandleEvent(NPGUIEvent::EditBoxTextChanged, changed);
}

// ---------------------------------------------------------------- touches

void NPGUIEditBox::OnMouseDown(NPGUIEventArgs& args)
{
    NPGUILabel::OnMouseDown(args);
    ClearSelection();
    m_uSelAnchor = GetTextIndexByPosition(args.localPoint);
    m_uCaretIndex = std::min(m_uSelAnchor, TextLength());
    SetCaretVisible();
    SetCaretRT();
    if (NPGUIImeManager* manager = NPGUIImeManager::sInstance)
        manager->AttachWithIME(this);
    m_pCaret->Reset();
}

void NPGUIEditBox::OnMouseDrag(NPGUIEventArgs& args)
{
    NPGUILabel::OnMouseDrag(args);
    if (!WasDragHorz())
        return;
    const unsigned int index = std::min(GetTextIndexByPosition(args.localPoint), TextLength());
    if (index != m_uCaretIndex) {
        m_uCaretIndex = index;
        SetCaretVisible();
        SetCaretRT();
    }
    const unsigned int anchor = std::min(m_uSelAnchor, TextLength());
    m_uSelStart = std::min(anchor, m_uCaretIndex);
    m_uSelEnd = std::max(anchor, m_uCaretIndex);
    Redraw();
}

void NPGUIEditBox::OnLostFocus(NPGUIEventArgs& args)
{
    NPGUILabel::OnLostFocus(args);
    if (NPGUIImeManager* manager = NPGUIImeManager::sInstance)
        manager->DetachWithIME(this);
}

// ---------------------------------------------------------------- frame

void NPGUIEditBox::Update(float dt)
{
    NPGUILabel::Update(dt);
    if (HasFocus())
        m_pCaret->Update(dt);
}

void NPGUIEditBox::Render()
{
    NPGUILabel::Render();
    // The caret is a screen rectangle: it is drawn only where the control
    // is drawn as laid out.
    if (!HasFocus() || GetRenderRealScale() != NPVector2(1.0f, 1.0f) ||
        GetRenderRealAngle() != NPVector3(0.0f, 0.0f, 0.0f))
        return;
    const bool clipped = NP2DSRenderUtil::WasCliped();
    const NPRect previous = NP2DSRenderUtil::GetClipRT();
    NP2DSRenderUtil::SetCliped(true);
    NP2DSRenderUtil::SetClipRT(GetClipedRealRTAbs().GetIntersection(TextAreaAbs()));
    m_pCaret->Render();
    NP2DSRenderUtil::SetClipRT(previous);
    NP2DSRenderUtil::SetCliped(clipped);
}

void NPGUIEditBox::DrawSelection(unsigned int from, unsigned int count, const NPRect& row)
{
    if (m_uSelStart == m_uSelEnd)
        return;
    const unsigned int a = std::max(m_uSelStart, from);
    const unsigned int b = std::min(m_uSelEnd, from + count);
    if (a >= b)
        return;
    const int left = row.left + GetTextWidth(Part(from, a));
    const int width = GetTextWidth(Part(a, b));
    DrawColor(NPRect(left, row.top, left + width, row.bottom), NPColor::Blue);
}

void NPGUIEditBox::RenderFore()
{
    const NPRect area = TextArea();
    if (m_strText.empty()) {
        if (!m_strHintText.empty())
            DrawText(m_strHintText, area);
        return;
    }
    const unsigned int shown = GetShowCount();
    DrawSelection(m_uFirstShown, shown, area);
    DrawText(Masked(Part(m_uFirstShown, m_uFirstShown + shown)), area);
}

// ---------------------------------------------------------------- files

void NPGUIEditBox::LoadXmlProperty(TiXmlElement* node)
{
    NPGUILabel::LoadXmlProperty(node);
    if (node == nullptr || m_bTemplateLink)
        return;
    NPXmlHelper::ImportValue(node, NPGUIKey::MaxLength, m_uMaxLength);
    NPXmlHelper::ImportValue(node, NPGUIKey::Password, m_bPassword);
    NPXmlHelper::ImportValue(node, NPGUIKey::ReadOnly, m_bReadOnly);
    NPXmlHelper::ImportValue(node, NPGUIKey::NumberOnly, m_bNumberOnly);
    NPXmlHelper::ImportValue(node, NPGUIKey::HintText, m_strHintText);
    NPXmlHelper::ImportValue(node, NPGUIKey::HintTextDraw, static_cast<NPFontDrawForm&>(m_HintTextDraw));
}

void NPGUIEditBox::SaveXmlProperty(TiXmlElement* node)
{
    NPGUILabel::SaveXmlProperty(node);
    if (node == nullptr || m_bTemplateLink)
        return;
    NPXmlHelper::ExportValue(node, NPGUIKey::MaxLength, m_uMaxLength);
    NPXmlHelper::ExportValue(node, NPGUIKey::Password, m_bPassword);
    NPXmlHelper::ExportValue(node, NPGUIKey::ReadOnly, m_bReadOnly);
    NPXmlHelper::ExportValue(node, NPGUIKey::NumberOnly, m_bNumberOnly);
    NPXmlHelper::ExportValue(node, NPGUIKey::HintText, m_strHintText);
    NPXmlHelper::ExportValue(node, NPGUIKey::HintTextDraw, static_cast<const NPFontDrawForm&>(m_HintTextDraw));
}

bool NPGUIEditBox::LoadBinProperty(NPStream& stream)
{
    if (!NPGUILabel::LoadBinProperty(stream))
        return false;
    if (m_bTemplateLink)
        return true;
    return NPBinHelper::ImportValue(stream, m_uMaxLength) && NPBinHelper::ImportValue(stream, m_bPassword) &&
           NPBinHelper::ImportValue(stream, m_bReadOnly) && NPBinHelper::ImportValue(stream, m_bNumberOnly) &&
           NPBinHelper::ImportValue(stream, m_strHintText) &&
           NPBinHelper::ImportValue(stream, static_cast<NPFontDrawForm&>(m_HintTextDraw));
}

void NPGUIEditBox::SaveBinProperty(NPStream& stream)
{
    NPGUILabel::SaveBinProperty(stream);
    if (m_bTemplateLink)
        return;
    NPBinHelper::ExportValue(stream, m_uMaxLength);
    NPBinHelper::ExportValue(stream, m_bPassword);
    NPBinHelper::ExportValue(stream, m_bReadOnly);
    NPBinHelper::ExportValue(stream, m_bNumberOnly);
    NPBinHelper::ExportValue(stream, m_strHintText);
    NPBinHelper::ExportValue(stream, static_cast<const NPFontDrawForm&>(m_HintTextDraw));
}

void NPGUIEditBox::CloningProperty(NPGUIControl* source)
{
    NPGUILabel::CloningProperty(source);
    const NPGUIEditBox* s = NPObjectRef::DynamicCast<NPGUIEditBox>(source);
    if (s == nullptr)
        return;
    m_uMaxLength = s->m_uMaxLength;
    m_bPassword = s->m_bPassword;
    m_bReadOnly = s->m_bReadOnly;
    m_bNumberOnly = s->m_bNumberOnly;
    m_strHintText = s->m_strHintText;
    m_HintTextDraw = s->m_HintTextDraw;
}

// ---------------------------------------------------------------- templates

NPGUITemplateList& NPGUIEditBox::sTemplates()
{
    static NPGUITemplateList list("NPGUIEditBox", &NPGUIEditBox::NewControl);
    return list;
}

NPGUITemplateList* NPGUIEditBox::GetTemplates()
{
    return &sTemplates();
}

NPGUIControl* NPGUIEditBox::sGetTemplate(const std::string& name)
{
    return sTemplates().Find(name);
}

void NPGUIEditBox::sDelTemplateList()
{
    sTemplates().Clear();
}

void NPGUIEditBox::sAllTemplateLoad()
{
    sTemplates().LoadAll(NPConfig::mGUITemplatePath);
}

bool NPGUIEditBox::sBinTemplateLoad(NPStream& stream)
{
    return sTemplates().LoadBin(stream);
}
