#pragma once

#include "NPGUIWindow.h"

class NPGUIButton;
class NPGUILabel;
class NPGUIPanel;
class NPGUIPicture;
class NPGUIRemotePicture;
class NPGUIScrollPanel;

// The layout of the notice board (page type 17): a notice's title and text
// (in a scroll panel) or its downloaded picture, and its buttons: close and
// link, or a single close button.
class BoardUIDesign : public NPGUIWindow
{
    NP_DECLARE_RTTI
public:

    // Binds the table; the downloaded picture starts hidden.
    void OnLoadChildren(NPGUIEventArgs& args) override;

    template <class V>
    void Members(V& v);

    NPGUIPanel* m_pUIActive_Panel = nullptr;
    NPGUILabel* m_ptitle_Label = nullptr;
    NPGUILabel* m_ptext_Label = nullptr;
    NPGUIButton* m_pOK1_Button = nullptr;
    NPGUIButton* m_pOK2_Button = nullptr;
    NPGUIButton* m_pOK3_Button = nullptr;
    NPGUIRemotePicture* m_pDownload_Picture = nullptr;
    NPGUIPicture* m_pback_Picture = nullptr;
    NPGUIScrollPanel* m_ptext_ScrollPanel = nullptr;
};

template <class V>
void BoardUIDesign::Members(V& v)
{
    v.Bind(m_pUIActive_Panel, "UIActive_Panel");
    v.Bind(m_ptitle_Label, "title_Label");
    v.Bind(m_ptext_Label, "text_Label");
    v.Bind(m_pOK1_Button, "OK1_Button");
    v.Bind(m_pOK2_Button, "OK2_Button");
    v.Bind(m_pOK3_Button, "OK3_Button");
    v.Bind(m_pDownload_Picture, "Download_Picture");
    v.Bind(m_pback_Picture, "back_Picture");
    v.Bind(m_ptext_ScrollPanel, "text_ScrollPanel");
}
