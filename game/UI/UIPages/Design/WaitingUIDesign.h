#pragma once

#include "NPGUIWindow.h"

class NPGUIButton;
class NPGUILabel;
class NPGUIPanel;
class NPGUIPicture;

// The layout of the waiting page (type 15): the loading picture and the
// message area with its text and two buttons.
class WaitingUIDesign : public NPGUIWindow
{
    NP_DECLARE_RTTI
public:
    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();

    void OnLoadChildren(NPGUIEventArgs& args) override;

    NPGUIPicture* m_ploading_Picture = nullptr;
    NPGUIPanel* m_pMessage_Panel = nullptr;
    NPGUILabel* m_pMessage_LabelLabel = nullptr;
    NPGUIButton* m_pMessage_Button = nullptr;
    NPGUIButton* m_pCancel_Button = nullptr;
};
