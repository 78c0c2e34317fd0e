#pragma once

#include <string>

#include "NPGUIButton.h"

class NPGUITemplateList;

// A button with a checked state, flipped by each click, and a check frame
// drawn over the box while checked. Its text sits to the right of the box.
class NPGUICheckBox : public NPGUIButton
{
    NP_DECLARE_RTTI
public:
    // The width of the text area right of the box, in pixels.
    static constexpr int kTextWidth = 200;

    explicit NPGUICheckBox(NPGUIWindow* window = nullptr) : NPGUIButton(window) {}
    static NPGUIControlOwned NewControl();

    // Raises CheckBoxChanged when the state changed and notify is set.
    virtual void SetChecked(bool checked, bool notify);
    bool WasChecked() const { return m_bChecked; }

    void OnMouseClick(NPGUIEventArgs& args) override;
    void RenderBack() override;
    NPRect GetTextRect() override;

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

    bool m_bChecked = false;
    NPGUIFrameRef m_CheckFrame = NPGUIFrameRef::Invalid;
};
