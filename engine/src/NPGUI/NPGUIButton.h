#pragma once

#include <string>
#include <vector>

#include "NPGUIControlOf.h"
#include "NPGUILabel.h"

// A label that can be pressed. It looks pressed (down frames, text moved by
// the pressed offset) while it holds the desktop's capture and the finger
// is over it; its text takes the pressed style for as long as it holds the
// capture. A click raises ButtonClick after the control base's MouseClick.
class NPGUIButton : public NPGUIControlOf<NPGUIButton, NPGUILabel>
{
    NP_DECLARE_RTTI
public:
    explicit NPGUIButton(NPGUIWindow* window = nullptr);

    NPGUIFrameRef GetDownFrame() const;
    void SetDownFrame(const NPGUIFrameRef& frame);
    const NPFontDraw& GetTextDownDraw() const;

    // Holding the desktop's capture, and pressed when the last finger
    // position is also over the control.
    bool WasCaught() const;
    bool WasPressed();
    // The rectangle the text is drawn in (control-local pixels): the client
    // rectangle, moved by the pressed offset while pressed.
    virtual NPRect GetTextRect();

    void OnMouseDown(NPGUIEventArgs& args) override;
    void OnMouseRise(NPGUIEventArgs& args) override;
    void OnMouseDrag(NPGUIEventArgs& args) override;
    void OnMouseClick(NPGUIEventArgs& args) override;
    void RenderBack() override;
    void RenderFore() override;
    NPRect GetShownTextRectAbs() override;
    NPFontInfo GetRealFontInfo() const override;
    NPFontDraw GetRealFontDraw() override;

    std::vector<NPGUIFrameRefWrap> m_DownFrame;
    NPVector2 m_TextDownDist = NPVector2(0.0f, 0.0f); // pixels
    std::vector<NPFontDraw> m_TextDownDrawList;

    template <class V>
    static void Properties(V& v)
    {
        using namespace NPGUIProp;
        v(NPGUIKey::DownFrame, &NPGUIButton::m_DownFrame);
        v(NPGUIKey::TextDownDist, &NPGUIButton::m_TextDownDist);
        v({NPGUIKey::TextDownDrawList, NPGUIKey::TextDownDraw}, &NPGUIButton::m_TextDownDrawList, kAll,
          NPFontDraw::Default);
        v.XmlStep(&NPGUIButton::GreyDownFramesWhenNone);
    }

protected:
    // The rectangle frames are drawn in: the client rectangle with
    // DrawInner, else the whole control (control-local pixels).
    NPRect FrameRect() const;
    // The down frames in the frame rectangle (when DrawFrame is set).
    void RenderDownFrames();
    // Without pressed frames of its own, a button read from XML shows its
    // back frames greyed while pressed.
    void GreyDownFramesWhenNone(TiXmlElement* node);

private:
    NPVector2 m_TouchPT; // the last finger position seen, absolute pixels
};
