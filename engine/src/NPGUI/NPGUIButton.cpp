#include "NPGUIButton.h"

#include <algorithm>
#include <cmath>

#include "NPBinHelper.h"
#include "NPConfig.h"
#include "NPGUIDesktop.h"
#include "NPGUIKey.h"
#include "NPGUIStyleList.h"
#include "NPGUITemplateList.h"
#include "NPGUIValueIO.h"
#include "NPStream.h"
#include "NPXmlHelper.h"

NP_IMPLEMENT_RTTI(NPGUIButton, NPGUILabel)

namespace {
// Whole pixels of an offset read from a file: kept to a range an int holds
// (a value that is not a number is 0).
int Pixels(float v)
{
    constexpr float kLimit = 1 << 20;
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::max(-kLimit, std::min(v, kLimit)));
}
} // namespace

using namespace NPGUIStyleList;

NPGUIButton::NPGUIButton(NPGUIWindow* window) : NPGUILabel(window), m_TextDownDrawList(1, NPFontDraw::Default) {}

NPGUIControlOwned NPGUIButton::NewControl()
{
    return NPGUIControlOwned(new NPGUIButton());
}

NPGUIFrameRef NPGUIButton::GetDownFrame() const
{
    return m_DownFrame.empty() ? NPGUIFrameRef::Invalid : m_DownFrame[0].m_Frame;
}

void NPGUIButton::SetDownFrame(const NPGUIFrameRef& frame)
{
    m_DownFrame.assign(1, NPGUIFrameRefWrap(frame, NPColor::White));
    Redraw();
}

const NPFontDraw& NPGUIButton::GetTextDownDraw() const
{
    return Current(m_TextDownDrawList);
}

// ---------------------------------------------------------------- pressing

bool NPGUIButton::WasCaught() const
{
    const NPGUIDesktop* desktop = NPGUIDesktop::sInstance;
    return desktop != nullptr && desktop->GetCatchCtrl() == this;
}

bool NPGUIButton::WasPressed()
{
    return WasCaught() && HitTest(m_TouchPT);
}

void NPGUIButton::OnMouseDown(NPGUIEventArgs& args)
{
    m_TouchPT = args.screenPoint;
    NPGUILabel::OnMouseDown(args);
    Redraw();
}

void NPGUIButton::OnMouseRise(NPGUIEventArgs& args)
{
    m_TouchPT = args.screenPoint;
    NPGUILabel::OnMouseRise(args);
    Redraw();
}

void NPGUIButton::OnMouseDrag(NPGUIEventArgs& args)
{
    m_TouchPT = args.screenPoint;
    NPGUILabel::OnMouseDrag(args);
    Redraw();
}

void NPGUIButton::OnMouseClick(NPGUIEventArgs& args)
{
    NPGUILabel::OnMouseClick(args);
    HandleEvent(NPGUIEvent::ButtonClick, args);
}

// ---------------------------------------------------------------- drawing

NPRect NPGUIButton::FrameRect() const
{
    if (m_bDrawInner)
        return GetClientRect();
    const NPVector2 size = RenderSize();
    return NPRect(0, 0, static_cast<int>(size.x), static_cast<int>(size.y));
}

void NPGUIButton::RenderDownFrames()
{
    if (!m_bDrawFrame)
        return;
    const NPRect rect = FrameRect();
    for (const NPGUIFrameRefWrap& f : m_DownFrame)
        DrawFrame(rect, f.m_Color, f.m_Frame, m_uDrawAlign);
}

void NPGUIButton::RenderBack()
{
    if (WasPressed())
        RenderDownFrames();
    else
        NPGUILabel::RenderBack();
}

NPRect NPGUIButton::GetTextRect()
{
    NPRect rect = GetClientRect();
    if (WasPressed()) {
        const int dx = Pixels(m_TextDownDist.x);
        const int dy = Pixels(m_TextDownDist.y);
        rect = NPRect(rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy);
    }
    return rect;
}

void NPGUIButton::RenderFore()
{
    if (!m_strText.empty())
        DrawText(m_strText, GetTextRect());
}

NPFontInfo NPGUIButton::GetRealFontInfo() const
{
    return RealFontInfoFor(WasCaught() ? GetTextDownDraw() : GetTextBackDraw());
}

NPFontDraw NPGUIButton::GetRealFontDraw()
{
    return TintedDraw(WasCaught() ? GetTextDownDraw() : GetTextBackDraw());
}

// ---------------------------------------------------------------- files

void NPGUIButton::LoadXmlProperty(TiXmlElement* node)
{
    NPGUILabel::LoadXmlProperty(node);
    if (node == nullptr || m_bTemplateLink)
        return;
    std::vector<NPGUIFrameRefWrapForm> forms;
    const NPGUIFrameRefWrapForm start; // white
    NPXmlHelper::ImportArrayWith(
        node, NPGUIKey::DownFrame, forms, start, &start,
        [](TiXmlNode* n, const char* name, NPGUIFrameRefWrapForm& f) { NPXmlHelper::ImportValue(n, name, f); });
    for (const NPGUIFrameRefWrapForm& f : forms)
        m_DownFrame.push_back(NPGUIValueIO::FromForm(f));
    NPXmlHelper::ImportValue(node, NPGUIKey::TextDownDist, m_TextDownDist);
    ReadSingleXml(node, NPGUIKey::TextDownDraw, NPFontDraw::Default, m_TextDownDrawList);
    ReadListXml(node, NPGUIKey::TextDownDrawList, NPFontDraw::Default, m_TextDownDrawList);
    NPGUIFrameRef single;
    if (NPGUIValueIO::ImportXml(node, NPGUIKey::DownFrame, single) && single != NPGUIFrameRef::Invalid)
        m_DownFrame.push_back(NPGUIFrameRefWrap(single, NPColor::White));
    // Without pressed frames of its own a button shows its back frames
    // greyed while pressed.
    if (m_DownFrame.empty())
        for (const NPGUIFrameRefWrap& f : m_BackFrame)
            m_DownFrame.push_back(NPGUIFrameRefWrap(f.m_Frame, NPColor::Gray));
}

void NPGUIButton::SaveXmlProperty(TiXmlElement* node)
{
    NPGUILabel::SaveXmlProperty(node);
    if (node == nullptr || m_bTemplateLink)
        return;
    std::vector<NPGUIFrameRefWrapForm> forms;
    for (const NPGUIFrameRefWrap& w : m_DownFrame)
        forms.push_back(NPGUIValueIO::ToForm(w));
    NPXmlHelper::ExportArrayWith(node, NPGUIKey::DownFrame, forms,
                                 [](TiXmlNode* root, const char* name, const NPGUIFrameRefWrapForm& f) {
                                     NPXmlHelper::ExportValue(root, name, f);
                                 });
    NPXmlHelper::ExportValue(node, NPGUIKey::TextDownDist, m_TextDownDist);
    WriteListXml(node, NPGUIKey::TextDownDrawList, NPGUIKey::TextDownDraw, m_TextDownDrawList);
}

bool NPGUIButton::LoadBinProperty(NPStream& stream)
{
    if (!NPGUILabel::LoadBinProperty(stream))
        return false;
    if (m_bTemplateLink)
        return true;
    uint32_t frames = 0;
    if (!NPBinHelper::ImportValue(stream, frames))
        return false;
    std::vector<NPGUIFrameRefWrap> down;
    // Each entry is read before it is stored: a count beyond the stream
    // ends at the stream's end.
    for (uint32_t i = 0; i < frames; ++i) {
        NPGUIFrameRefWrap w(NPGUIFrameRef::Invalid, NPColor::White);
        if (!NPGUIValueIO::ImportBin(stream, w))
            return false;
        down.push_back(w);
    }
    m_DownFrame = std::move(down);
    return NPBinHelper::ImportValue(stream, m_TextDownDist) &&
           ReadListBin(stream, NPFontDraw::Default, m_TextDownDrawList);
}

void NPGUIButton::SaveBinProperty(NPStream& stream)
{
    NPGUILabel::SaveBinProperty(stream);
    if (m_bTemplateLink)
        return;
    NPBinHelper::ExportValue(stream, static_cast<uint32_t>(m_DownFrame.size()));
    for (const NPGUIFrameRefWrap& w : m_DownFrame)
        NPGUIValueIO::ExportBin(stream, w);
    NPBinHelper::ExportValue(stream, m_TextDownDist);
    WriteListBin(stream, m_TextDownDrawList);
}

void NPGUIButton::CloningProperty(NPGUIControl* source)
{
    NPGUILabel::CloningProperty(source);
    const NPGUIButton* s = NPObjectRef::DynamicCast<NPGUIButton>(source);
    if (s == nullptr)
        return;
    m_DownFrame = s->m_DownFrame;
    m_TextDownDist = s->m_TextDownDist;
    m_TextDownDrawList = s->m_TextDownDrawList;
}

// ---------------------------------------------------------------- templates

NPGUITemplateList& NPGUIButton::sTemplates()
{
    static NPGUITemplateList list("NPGUIButton", &NPGUIButton::NewControl);
    return list;
}

NPGUITemplateList* NPGUIButton::GetTemplates()
{
    return &sTemplates();
}

NPGUIControl* NPGUIButton::sGetTemplate(const std::string& name)
{
    return sTemplates().Find(name);
}

void NPGUIButton::sDelTemplateList()
{
    sTemplates().Clear();
}

void NPGUIButton::sAllTemplateLoad()
{
    sTemplates().LoadAll(NPConfig::mGUITemplatePath);
}

bool NPGUIButton::sBinTemplateLoad(NPStream& stream)
{
    return sTemplates().LoadBin(stream);
}
