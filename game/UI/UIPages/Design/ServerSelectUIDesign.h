#pragma once

#include "NPGUIWindow.h"

class NPGUIButton;

// The layout of the server selection page (page type 14): one member per bound
// control, null until the layout has loaded. The controls belong to the
// window's tree.
class ServerSelectUIDesign : public NPGUIWindow
{
    NP_DECLARE_RTTI
public:
    ServerSelectUIDesign() = default;
    ~ServerSelectUIDesign() override = default;
    void OnLoadChildren(NPGUIEventArgs& args) override;

    // The binding table, in binding order: each member with its control's
    // name (or name format, numbers from 1) and class.
    template <class V>
    void Members(V& v);

    NPGUIButton* m_pServer_Button[18] = {};
    NPGUIButton* m_pstart_Button = nullptr;
    NPGUIButton* m_poffline_Button = nullptr;
};

template <class V>
void ServerSelectUIDesign::Members(V& v)
{
    v.Array(m_pServer_Button, "Server%d_Button");
    v.Bind(m_pstart_Button, "start_Button");
    v.Bind(m_poffline_Button, "offline_Button");
}
