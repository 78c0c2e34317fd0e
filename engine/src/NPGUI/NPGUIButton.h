#pragma once

#include <string>
#include <vector>

#include "NPGUILabel.h"

class NPGUITemplateList;

// A label that can be pressed. It looks pressed (down frames, text moved by
// the pressed offset) while it holds the desktop's capture and the finger
// is over it; its text takes the pressed style for as long as it holds the
// capture. A click raises ButtonClick after the control base's MouseClick.
class NPGUIButton : public NPGUILabel
{
    NP_DECLARE_RTTI
public:
    explicit NPGUIButton(NPGUIWindow* window = nullptr);
    static NPGUIControlOwned NewControl();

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
    NPFontInfo GetRealFontInfo() const override;
    NPFontDraw GetRealFontDraw() override;

    void LoadXmlProperty(TiXmlElement* node) override;
    void SaveXmlProperty(TiXmlElement* node) override;
    bool LoadBinProperty(NPStream& stream) override;
    void SaveBinProperty(NPStream& stream) override;
    void CloningProperty(NPGUIControl* source) override;

    NPGUITemplateList* GetTemplates() override;
    static NPGUIControl* sGetTemplate(const std::string& name);
    static void sDelTemplateList();
    static void sAllTemplateLoad();
    static bool sBinTemplateLoad(NPStream& stream);
    static NPGUITemplateList& sTemplates();

    std::vector<NPGUIFrameRefWrap> m_DownFrame;
    NPVector2 m_TextDownDist = NPVector2(0.0f, 0.0f); // pixels
    std::vector<NPFontDraw> m_TextDownDrawList;

protected:
    // The rectangle frames are drawn in: the client rectangle with
    // DrawInner, else the whole control (control-local pixels).
    NPRect FrameRect() const;
    // The down frames in the frame rectangle (when DrawFrame is set).
    void RenderDownFrames();

private:
    NPVector2 m_TouchPT; // the last finger position seen, absolute pixels
};
