/*
 * Loads and saves a whole window tree and tracks its modal state and five role controls. Loading
 * reads the window's properties, which include the role names, then the children, and ends in
 * FinishLoading, which hands out ids. OnLoadChildren turns the names into weak pointers, and
 * OnEventChildDel clears them when their controls leave. Both savers write through ReplaceFile.
 */
#include "NPGUIWindow.h"

#include <cstdio>
#include <cstring>
#include <functional>

#include "NPFile.h"
#include "NPGUIControlOfBody.h"
#include "NPGUIDesktop.h"
#include "NPXmlHelper.h"

NP_IMPLEMENT_RTTI(NPGUIWindow, NPGUIPanel)

template class NPGUIPropertiesOf<NPGUIWindow, NPGUIPanel>;

NPGUIWindow::NPGUIWindow() : m_ids(NPMakeOwned<NPIDAllocator>(kWindowIDs))
{
    // A window is its own owning window, at the root of its tree.
    m_pWindow = this;
}

// Waiting for the base destructor would be too late, because this class's members are destroyed
// before it runs.
NPGUIWindow::~NPGUIWindow()
{
    // The subtree goes while the allocator and the role pointers exist.
    DestroyChildren();
}

bool NPGUIWindow::IsKindOfName(const NPGUIControl* c, const char* className)
{
    if (c == nullptr)
        return false;
    // Walks from the control's own class up through its bases, comparing names by content, so a
    // toggle also counts as a button.
    for (const NPRTTI* r = c->GetRTTI(); r != nullptr; r = r->GetParent())
        if (std::strcmp(r->GetName(), className) == 0)
            return true;
    return false;
}

void NPGUIWindow::SetRole(NPGUIControl*& role, std::string& name, NPGUIControl* c, const char* className)
{
    if (c == nullptr) {
        role = nullptr;
        name.clear();
        return;
    }
    // A control outside this window or of the wrong class is ignored and the earlier role stays;
    // only null clears one.
    if (!c->WasAncestor(this) || !IsKindOfName(c, className))
        return;
    role = c;
    name = c->GetName();
}

NPGUIControl* NPGUIWindow::Resolve(const std::string& name, const char* className)
{
    if (name.empty())
        return nullptr;
    NPGUIControl* c = RecChildByName(name);
    // The type is checked after the name lookup, so a match of the wrong class gives null and no
    // further search.
    return IsKindOfName(c, className) ? c : nullptr;
}

void NPGUIWindow::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIPanel::OnLoadChildren(args);
    // Each role is overwritten, so a name that no longer resolves leaves null rather than an old
    // pointer.
    m_pOkayCtrl = Resolve(m_strOkayCtrl, kButton);
    m_pDenyCtrl = Resolve(m_strDenyCtrl, kButton);
    m_pHideCtrl = Resolve(m_strHideCtrl, kButton);
    m_pHeadCtrl = Resolve(m_strHeadCtrl, kLabel);
    m_pTextCtrl = Resolve(m_strTextCtrl, kLabel);
}

void NPGUIWindow::OnShow(NPGUIEventArgs& args)
{
    NPGUIPanel::OnShow(args);
    // The desktop may not exist when a window is shown, so its modal list is touched only if there
    // is one.
    if (m_bModal && NPGUIDesktop::sInstance != nullptr)
        NPGUIDesktop::sInstance->AddModalWnd(this);
}

void NPGUIWindow::OnHide(NPGUIEventArgs& args)
{
    NPGUIPanel::OnHide(args);
    if (m_bModal && NPGUIDesktop::sInstance != nullptr)
        NPGUIDesktop::sInstance->DelModalWnd(this);
}

void NPGUIWindow::ClearRolesIn(const NPGUIControl* removed)
{
    NPGUIControl** roles[] = {&m_pOkayCtrl, &m_pDenyCtrl, &m_pHideCtrl, &m_pHeadCtrl, &m_pTextCtrl};
    // Only the pointers are cleared; the stored names stay. The test climbs parent links, so those
    // inside the removed subtree must still be intact.
    for (NPGUIControl** role : roles)
        if (*role != nullptr && (*role == removed || (*role)->WasAncestor(removed)))
            *role = nullptr;
}

void NPGUIWindow::OnEventChildDel(NPGUIEventArgs& args)
{
    // The whole removed subtree, not only the removed control: a role inside
    // it would otherwise outlive its control.
    ClearRolesIn(args.other);
}

void NPGUIWindow::OnEventButtonClick(NPGUIEventArgs& args)
{
    // An unset role is null too, so without the first test an event with no sender would match it
    // and hide the window.
    if (args.sender != nullptr && args.sender == m_pHideCtrl)
        SetHideAnimPlay();
}

void NPGUIWindow::FinishLoading()
{
    // The flag drops before the ids are given, as IsLoading tells controls to wait. The window
    // itself is skipped: its allocator serves only the controls inside it.
    m_bLoading = false;
    for (size_t i = 0; i < GetChildCount(); ++i)
        GetChild(i)->SetIDRecur(*m_ids);
}

bool NPGUIWindow::LoadXmlFile(const std::string& path)
{
    TiXmlDocument doc;
    if (!NPXmlHelper::LoadFile(doc, path.c_str()))
        return false;
    // A file that parses but has no Window element changes nothing and still returns true.
    if (TiXmlElement* root = doc.FirstChildElement("Window")) {
        m_bLoading = true;
        LoadXmlProperty(root);
        LoadXmlChildren(root);
        FinishLoading();
    }
    return true;
}

bool NPGUIWindow::LoadXmlFileEx(const std::string& path)
{
    TiXmlDocument editorDoc;
    TiXmlElement* editor = nullptr;
    // The companion file is optional: without it editor stays null and the load goes on. editorDoc
    // owns the element, so it must live until both Ex calls are done.
    if (NPXmlHelper::LoadFile(editorDoc, (path + ".Editor").c_str()))
        editor = editorDoc.FirstChildElement("Window");
    TiXmlDocument doc;
    if (!NPXmlHelper::LoadFile(doc, path.c_str()))
        return false;
    if (TiXmlElement* root = doc.FirstChildElement("Window")) {
        m_bLoading = true;
        LoadXmlPropertyEx(root, editor);
        LoadXmlChildrenEx(root, editor);
        FinishLoading();
    }
    return true;
}

namespace {
// Writes through a temporary file renamed into place, so a failed write
// leaves the previous file whole.
bool ReplaceFile(const std::string& path, const std::function<bool(const std::string&)>& write)
{
    // The temporary sits beside the target, so the rename stays within one directory.
    const std::string temp = path + ".tmp";
    if (!write(temp)) {
        std::remove(temp.c_str());
        return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}
} // namespace

bool NPGUIWindow::SaveXmlFile(const std::string& path)
{
    TiXmlDocument doc;
    // The document takes ownership of the declaration, so it is not deleted here.
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    TiXmlElement* root = NPXmlHelper::ExportValue(&doc, "Window");
    SaveXmlProperty(root);
    SaveXmlChildren(root);
    return ReplaceFile(path, [&doc](const std::string& temp) { return doc.SaveFile(temp.c_str()); });
}

bool NPGUIWindow::LoadBinFile(const std::string& path)
{
    NPFile file;
    if (!file.Open(path.c_str(), NPFile::kRead | NPFile::kBinary, V3O_UPGRADE_DIR))
        return false;
    m_bLoading = true;
    // Properties come before children, the order SaveBinFile writes, and a failed property read
    // skips the children.
    const bool ok = LoadBinProperty(file) && LoadBinChildren(file);
    // This runs after a failed read as well, so the loading flag never stays set and the controls
    // that did arrive get ids.
    FinishLoading();
    return ok;
}

bool NPGUIWindow::SaveBinFile(const std::string& path)
{
    return ReplaceFile(path, [this](const std::string& temp) {
        NPFile file;
        if (!file.Open(temp.c_str(), NPFile::kWrite | NPFile::kBinary, nullptr))
            return false;
        SaveBinProperty(file);
        SaveBinChildren(file);
        // The file is closed before ReplaceFile renames it.
        file.Close();
        return true;
    });
}
