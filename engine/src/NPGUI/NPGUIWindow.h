#pragma once

#include <string>

#include "NPGUIControlOf.h"
#include "NPGUIPanel.h"
#include "NPIDAllocator.h"
#include "NPNeedSave.h"
#include "NPOwned.h"

// A top-level panel loaded from a window file: it hands out the ids of the
// controls inside it, may be modal, and knows five conventional controls by
// name. The roles are weak: a role whose control leaves the window (alone or
// with an ancestor) is cleared.
class NPGUIWindow : public NPGUIPropertiesOf<NPGUIWindow, NPGUIPanel>, public NPNeedSave
{
    NP_DECLARE_RTTI
public:
    NPGUIWindow();
    ~NPGUIWindow() override;

    NPIDAllocator& GetIDAllocator() { return *m_ids; }
    // While a window file is read, controls without a file id get theirs
    // only after every file id of the tree is marked, so a new id never
    // equals the file id of a control read later.
    bool IsLoading() const { return m_bLoading; }

    bool LoadXmlFile(const std::string& path);
    bool LoadXmlFileEx(const std::string& path);
    bool SaveXmlFile(const std::string& path);
    bool LoadBinFile(const std::string& path);
    bool SaveBinFile(const std::string& path);

    // Roles resolve to buttons (OK, deny, close) and labels (title, text)
    // only, recognised by their run-time type.
    void SetOkayCtrl(NPGUIControl* c) { SetRole(m_pOkayCtrl, m_strOkayCtrl, c, kButton); }
    void SetDenyCtrl(NPGUIControl* c) { SetRole(m_pDenyCtrl, m_strDenyCtrl, c, kButton); }
    void SetHideCtrl(NPGUIControl* c) { SetRole(m_pHideCtrl, m_strHideCtrl, c, kButton); }
    void SetHeadCtrl(NPGUIControl* c) { SetRole(m_pHeadCtrl, m_strHeadCtrl, c, kLabel); }
    void SetTextCtrl(NPGUIControl* c) { SetRole(m_pTextCtrl, m_strTextCtrl, c, kLabel); }
    NPGUIControl* GetOkayCtrl() const { return m_pOkayCtrl; }
    NPGUIControl* GetDenyCtrl() const { return m_pDenyCtrl; }
    NPGUIControl* GetHideCtrl() const { return m_pHideCtrl; }
    NPGUIControl* GetHeadCtrl() const { return m_pHeadCtrl; }
    NPGUIControl* GetTextCtrl() const { return m_pTextCtrl; }

    void OnLoadChildren(NPGUIEventArgs& args) override;
    void OnShow(NPGUIEventArgs& args) override;
    void OnHide(NPGUIEventArgs& args) override;
    void OnEventChildDel(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;

    // Clears every role whose control is `removed` or inside it.
    void ClearRolesIn(const NPGUIControl* removed);

    std::string m_strOkayCtrl;
    std::string m_strDenyCtrl;
    std::string m_strHideCtrl;
    std::string m_strHeadCtrl;
    std::string m_strTextCtrl;
    bool m_bModal = false;
    bool m_bStartVisible = true;
    std::string m_strClassName = "UserWindow";
    bool m_bDialogTemplate = false;

    template <class V>
    static void Properties(V& v)
    {
        using namespace NPGUIProp;
        v(NPGUIKey::Modal, &NPGUIWindow::m_bModal, kLinked);
        v(NPGUIKey::OkayCtrl, &NPGUIWindow::m_strOkayCtrl, kFiles | kLinked);
        v(NPGUIKey::DenyCtrl, &NPGUIWindow::m_strDenyCtrl, kFiles | kLinked);
        v(NPGUIKey::HideCtrl, &NPGUIWindow::m_strHideCtrl, kFiles | kLinked);
        v(NPGUIKey::HeadCtrl, &NPGUIWindow::m_strHeadCtrl, kFiles | kLinked);
        v(NPGUIKey::TextCtrl, &NPGUIWindow::m_strTextCtrl, kFiles | kLinked);
        // Layout-editor metadata.
        v("StartVisible", &NPGUIWindow::m_bStartVisible, kXml | kEditor | kLinked);
        v("ClassName", &NPGUIWindow::m_strClassName, kXml | kEditor | kLinked);
        v("DialogTemplate", &NPGUIWindow::m_bDialogTemplate, kXml | kEditor | kLinked);
    }

    static constexpr const char* kButton = "NPGUIButton";
    static constexpr const char* kLabel = "NPGUILabel";
    // Whether the control's class is `className` or derives from it.
    static bool IsKindOfName(const NPGUIControl* c, const char* className);

private:
    void SetRole(NPGUIControl*& role, std::string& name, NPGUIControl* c, const char* className);
    NPGUIControl* Resolve(const std::string& name, const char* className);

    // Gives ids to the controls that read none, once the tree is in.
    void FinishLoading();

    NPOwned<NPIDAllocator> m_ids;
    bool m_bLoading = false;
    NPGUIControl* m_pOkayCtrl = nullptr; // not owned, all five
    NPGUIControl* m_pDenyCtrl = nullptr;
    NPGUIControl* m_pHideCtrl = nullptr;
    NPGUIControl* m_pHeadCtrl = nullptr;
    NPGUIControl* m_pTextCtrl = nullptr;
};
