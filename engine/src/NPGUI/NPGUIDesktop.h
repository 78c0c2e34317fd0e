#pragma once

#include <string>
#include <vector>

#include "NPGUIMsg.h"
#include "NPGUIPanel.h"

class NPGUIWindow;

// The single root of the control tree: the focus, capture and event
// controls, the modal stack and the queue of posted messages.
//
// Invariants: when the capture control is set it is also the focus control.
// None of the held pointers outlives its control: a control that is removed
// from the tree or destroyed is dropped from every role, the modal stack and
// the queue first.
class NPGUIDesktop : public NPGUIPanel
{
    NP_DECLARE_RTTI
public:
    using WindowFactory = NPOwned<NPGUIWindow> (*)();

    static NPGUIDesktop* sInstance;
    static void Init();
    static void ShutDown();

    ~NPGUIDesktop() override;

    NPGUIControl* GetFocusCtrl() const { return m_pFocusCtrl; }
    NPGUIControl* GetCatchCtrl() const { return m_pCatchCtrl; }
    NPGUIControl* GetEventCtrl() const { return m_pEventCtrl; }
    void SetEventCtrl(NPGUIControl* c) { m_pEventCtrl = c; }
    void SetFocusCtrl(NPGUIControl* c);
    void SetCatchCtrl(NPGUIControl* c);

    NPGUIWindow* GetModalTop() const { return m_modal.empty() ? nullptr : m_modal.back(); }
    void AddModalWnd(NPGUIWindow* w);
    void DelModalWnd(NPGUIWindow* w);
    const std::vector<NPGUIWindow*>& GetModalStack() const { return m_modal; }

    void PostGUIMsg(const NPGUIMsg& msg);
    void ProcGUIMsg();
    size_t GetMsgCount() const { return m_msgs.size(); }
    // Takes a detached control whose deletion is posted (it held the
    // capture while its parent deleted it).
    void PostDelete(NPGUIControlOwned control);

    void Update(float dt) override;

    // Loads a window (made by the factory, or a plain window) from its XML
    // file, or with binary loading from path + ".bin", and adds it behind
    // the other windows. Null, with nothing added, when the file does not
    // load.
    NPGUIWindow* AddWindowFromFile(const std::string& path, WindowFactory factory = nullptr);

    // A control going away: it leaves every role, the modal stack and the
    // queue. Called by every control's destructor.
    static void ForgetControl(const NPGUIControl* control);

    void OnChildAdd(NPGUIEventArgs& args) override;
    void OnChildDel(NPGUIEventArgs& args) override;
    void OnEventChildDel(NPGUIEventArgs& args) override;

protected:
    // Made by Init; tests install a derived desktop in sInstance directly.
    NPGUIDesktop();

private:
    // True when c is `root` or inside it.
    static bool Within(const NPGUIControl* c, const NPGUIControl* root);
    void Process(const NPGUIMsg& msg);

    NPGUIControl* m_pFocusCtrl = nullptr; // not owned, all three
    NPGUIControl* m_pCatchCtrl = nullptr;
    NPGUIControl* m_pEventCtrl = nullptr;
    std::vector<NPGUIWindow*> m_modal; // not owned; top last
    std::vector<NPGUIMsg> m_msgs;
    std::vector<NPGUIControlOwned> m_pendingDelete;
};
