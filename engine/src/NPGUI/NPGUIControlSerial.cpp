// NPGUIControl: factory, templates, file forms and cloning.
#include <map>

#include "NPBinHelper.h"
#include "NPGUIControl.h"
#include "NPGUIKey.h"
#include "NPGUIPropertyWalk.h"
#include "NPGUITemplateList.h"
#include "NPGUIWindow.h"
#include "NPStream.h"
#include "NPXmlHelper.h"

namespace {
std::map<std::string, NPGUIControlFactory>& Factories()
{
    // A local static exists from the first call on, so factories can be added even while other
    // globals are still being constructed.
    static std::map<std::string, NPGUIControlFactory> map;
    return map;
}

// Depth of the trees being read or cloned right now (main thread only).
int sTreeDepth = 0;

// Counts the nested child walks of loading and cloning together, so a template cloned while a file
// is read adds to the file's depth. The destructor keeps the count right on early returns. The
// root's walk has depth 1; the walk at depth 64 still adds children, but those, at depth 65, get
// none of their own.
struct DepthGuard
{
    DepthGuard() { ++sTreeDepth; }
    ~DepthGuard() { --sTreeDepth; }
    bool TooDeep() const { return sTreeDepth > NPGUIControl::kMaxTreeDepth; }
};

// A linked control becomes a copy of its template but keeps its identity
// (the linked entries of its list); without the template it stays as it
// is.
void CopyTemplate(NPGUIControl& control)
{
    NPGUIControl* t = control.GetTemplate(control.m_strTemplateLinkCtrl);
    if (t == nullptr)
        return;
    NPGUIProp::Undo identity;
    // CloneFrom overwrites the identity too, including the link name, so it is saved first and put
    // back afterwards. The clone goes through the virtual calls and therefore brings the derived
    // classes' values and the children as well.
    NPGUIProp::KeepForm(control, NPGUIProp::kAll, NPGUIProp::Part::Linked, identity);
    control.CloneFrom(t);
    identity.Restore();
}
} // namespace

// ---------------------------------------------------------------- factory

void NPGUIControl::AddControlFactory(const std::string& className, NPGUIControlFactory factory)
{
    // A second registration under the same name replaces the first.
    Factories()[className] = factory;
}

NPGUIControlOwned NPGUIControl::NewControl(const std::string& className)
{
    auto it = Factories().find(className);
    if (it == Factories().end() || it->second == nullptr)
        return nullptr;
    return it->second();
}

void NPGUIControl::ClearControlFactories()
{
    Factories().clear();
}

// ---------------------------------------------------------------- templates

std::vector<NPGUIControl*> NPGUIControl::GetTemplateList()
{
    NPGUITemplateList* list = GetTemplates();
    return list != nullptr ? list->Live() : std::vector<NPGUIControl*>();
}

NPGUIControl* NPGUIControl::GetTemplate(const std::string& name)
{
    NPGUITemplateList* list = GetTemplates();
    return list != nullptr ? list->Find(name) : nullptr;
}

NPGUIControl* NPGUIControl::AddTemplate()
{
    NPGUITemplateList* list = GetTemplates();
    // Template names are unique within a class's list: a name already taken gives null and leaves
    // the list as it was.
    if (list == nullptr || list->Find(GetName()) != nullptr)
        return nullptr;
    NPGUIControlOwned copy = Clone();
    if (!copy)
        return nullptr;
    copy->m_bTemplate = true;
    // A linked control writes only its identity and no children, so the links are cut through the
    // whole copy to make the template complete in itself.
    copy->DelTemplateLink();
    if (copy->m_RenderPT != NPGUIUnitVec2::Zero) {
        copy->m_RenderPT = NPGUIUnitVec2::Zero;
        NPGUIEventArgs args(copy.get());
        copy->OnRenderPTChanged(args);
    }
    return list->Add(std::move(copy));
}

NPGUIControl* NPGUIControl::DelTemplate()
{
    if (NPGUITemplateList* list = GetTemplates())
        list->Remove(this);
    return this;
}

void NPGUIControl::SetTemplateLink(bool link)
{
    // Changes the flag only, down the whole subtree; the template names stay, unlike in
    // DelTemplateLink.
    m_bTemplateLink = link;
    for (const NPGUIControlOwned& c : m_children)
        c->SetTemplateLink(link);
}

void NPGUIControl::DelTemplateLink()
{
    m_bTemplateLink = false;
    m_strTemplateLinkCtrl.clear();
    for (const NPGUIControlOwned& c : m_children)
        c->DelTemplateLink();
}

// ---------------------------------------------------------------- XML

template <class ReadPart>
bool NPGUIControl::ReadRecord(ReadPart readPart)
{
    // The identity comes first because it holds the link flag that decides what follows. The XML
    // reader reports success each time, so only a binary record can stop here or at the second
    // part.
    if (!readPart(NPGUIProp::Part::Linked))
        return false;
    if (m_bTemplateLink) {
        CopyTemplate(*this);
        // The children just cloned carry the flags of the template's children, so the link is
        // spread to them here. The control stays linked even when its template was not found.
        SetTemplateLink(true);
    } else {
        if (!readPart(NPGUIProp::Part::Own))
            return false;
        // Set only for padding that came from the file itself; a linked control received the
        // template's flag with the clone.
        m_bPaddingUnzoomed = true;
    }
    Recalc();
    return true;
}

void NPGUIControl::LoadXmlProperty(TiXmlElement* node)
{
    if (node != nullptr)
        ReadRecord([this, node](NPGUIProp::Part part) {
            NPGUIProp::ReadXmlForm(*this, node, part);
            return true;
        });
}

void NPGUIControl::ReadAcceptUERS(TiXmlElement* node)
{
    // Only a bool text counts: the element is read once from each side.
    bool asFalse = false;
    bool asTrue = true;
    NPXmlHelper::ImportValue(node, NPGUIKey::AcceptUERS, asFalse);
    NPXmlHelper::ImportValue(node, NPGUIKey::AcceptUERS, asTrue);
    // With the text "true" both variables end up true and both flags are set. With a missing or
    // non-bool element they stay false and true, differ, and the flags keep their values.
    if (asFalse == asTrue)
        m_bAcceptPTLS = m_bAcceptSZLS = asTrue;
}

void NPGUIControl::SaveXmlProperty(TiXmlElement* node)
{
    if (node != nullptr)
        NPGUIProp::WriteXmlForm(*this, node, m_bTemplateLink);
}

void NPGUIControl::FinishChildren(NPGUIEventArgs& args)
{
    OnLoadChildren(args);
    UpdateInvalid();
    // Cleared last, so an Invalid() raised by either step above leaves no layout pending after
    // loading.
    m_bInvalid = false;
}

void NPGUIControl::LoadXmlChildren(TiXmlElement* node)
{
    DepthGuard depth;
    NPGUIEventArgs args(this);
    // Reports the properties as loaded, so LoadXmlProperty has to run before this method.
    OnLoadProperty(args);
    TiXmlElement* children = node != nullptr ? NPXmlHelper::ImportValue(node, NPGUIKey::Children) : nullptr;
    // A linked control already has its children from the template, copied while its properties
    // were read; adding the file's would double them.
    if (!m_bTemplateLink && !m_bOwnChildren && children != nullptr && !depth.TooDeep())
        for (TiXmlElement* e = children->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
            NPGUIControlOwned child = NewControl(e->Value());
            if (!child)
                continue; // unknown class: skipped with its subtree
            child->LoadXmlProperty(e);
            // The child's properties are read before it is attached because its z-order place
            // depends on AlwaysTop, and its children after, when it has a parent. Adding at the
            // back keeps the file's order, front first.
            NPGUIControl* c = AddChild(std::move(child), true);
            c->LoadXmlChildren(e);
        }
    FinishChildren(args);
}

void NPGUIControl::SaveXmlChildren(TiXmlElement* node)
{
    if (node == nullptr || m_bTemplateLink || m_bOwnChildren || m_children.empty())
        return;
    TiXmlElement* children = NPXmlHelper::ExportValue(node, NPGUIKey::Children);
    for (const NPGUIControlOwned& c : m_children) {
        // The element is named after the class, which is the name LoadXmlChildren passes to
        // NewControl.
        TiXmlElement* e = NPXmlHelper::ExportValue(children, c->GetClassName());
        c->SaveXmlProperty(e);
        c->SaveXmlChildren(e);
    }
}

void NPGUIControl::LoadXmlPropertyEx(TiXmlElement* node, TiXmlElement* editor)
{
    LoadXmlProperty(node);
    if (editor != nullptr)
        NPGUIProp::ReadEditorForm(*this, editor);
}

void NPGUIControl::LoadXmlChildrenEx(TiXmlElement* node, TiXmlElement* editor)
{
    (void)editor; // the companion's data is the root's only
    DepthGuard depth;
    NPGUIEventArgs args(this);
    OnLoadProperty(args);
    TiXmlElement* children = node != nullptr ? NPXmlHelper::ImportValue(node, NPGUIKey::Children) : nullptr;
    if (!m_bTemplateLink && children != nullptr && !depth.TooDeep())
        for (TiXmlElement* e = children->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
            NPGUIControlOwned child = NewControl(e->Value());
            if (!child)
                continue;
            child->LoadXmlPropertyEx(e, nullptr);
            NPGUIControl* c = AddChild(std::move(child), true);
            c->LoadXmlChildrenEx(e, nullptr);
        }
    FinishChildren(args);
}

// ---------------------------------------------------------------- binary

bool NPGUIControl::LoadBinProperty(NPStream& stream)
{
    // A short stream leaves the control as it was.
    NPGUIProp::Undo undo;
    // ReadBinRecord is not virtual, so this reads the base list only; classes with their own list
    // override this method and run their whole chain.
    if (ReadBinRecord(stream, undo))
        return true;
    undo.Restore();
    return false;
}

bool NPGUIControl::ReadBinRecord(NPStream& stream, NPGUIProp::Undo& undo)
{
    // Both parts record into the same undo, so a failure in the second also takes back the
    // identity.
    return ReadRecord(
        [this, &stream, &undo](NPGUIProp::Part part) { return NPGUIProp::ReadBinForm(*this, stream, part, undo); });
}

void NPGUIControl::SaveBinProperty(NPStream& stream)
{
    NPGUIProp::WriteBinForm(*this, stream, NPGUIProp::PartOf(*this));
}

bool NPGUIControl::LoadBinChildren(NPStream& stream)
{
    DepthGuard depth;
    NPGUIEventArgs args(this);
    OnLoadProperty(args);
    // Must match the test in SaveBinChildren: such a control has no count in the stream, and
    // reading one would take bytes of the next record.
    if (!m_bTemplateLink && !m_bOwnChildren) {
        uint32_t count = 0;
        // From here on a failure returns without FinishChildren and leaves the children read so
        // far attached, so the control is only fit to be discarded.
        if (!NPBinHelper::ImportValue(stream, count) || depth.TooDeep())
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            std::string className;
            if (!NPBinHelper::ImportValue(stream, className))
                return false;
            // Without a per-child length an unknown class cannot be
            // skipped: the file is unreadable from here.
            NPGUIControlOwned child = NewControl(className);
            if (!child || !child->LoadBinProperty(stream))
                return false;
            NPGUIControl* c = AddChild(std::move(child), true);
            if (!c->LoadBinChildren(stream))
                return false;
        }
    }
    FinishChildren(args);
    return true;
}

void NPGUIControl::SaveBinChildren(NPStream& stream)
{
    if (m_bTemplateLink || m_bOwnChildren)
        return;
    // The count is written even when it is zero, since the reader expects it. Two children give 2,
    // then for each its class name, property record and own child block, depth first.
    NPBinHelper::ExportValue(stream, static_cast<uint32_t>(m_children.size()));
    for (const NPGUIControlOwned& c : m_children) {
        NPBinHelper::ExportValue(stream, std::string(c->GetClassName()));
        c->SaveBinProperty(stream);
        c->SaveBinChildren(stream);
    }
}

// ---------------------------------------------------------------- cloning

NPGUIControlOwned NPGUIControl::Clone(NPGUIWindow* window)
{
    (void)window;
    // The copy is made by class name, so a class without a registered factory cannot be cloned and
    // gives null.
    NPGUIControlOwned copy = NewControl(GetClassName());
    if (!copy)
        return nullptr;
    copy->CloningProperty(this);
    copy->CloningChildren(this);
    return copy;
}

void NPGUIControl::CloneFrom(NPGUIControl* source)
{
    // The children are deleted before the copying starts, so a control cloned from itself would
    // lose them.
    if (source == nullptr || source == this || source->WasAncestor(this))
        return;
    // Children a control makes itself are never copied, and the control
    // keeps pointers to them: they stay.
    if (!m_bOwnChildren)
        DelChildren();
    // Both calls are virtual and start at the control's own class, so derived values are copied
    // before any child is made.
    CloningProperty(source);
    CloningChildren(source);
}

void NPGUIControl::CloningProperty(NPGUIControl* source)
{
    if (source == nullptr)
        return;
    NPGUIProp::CloneForm(*this, *source);
    // The copied geometry makes the cached absolute values stale.
    Recalc();
}

void NPGUIControl::CloningChildren(NPGUIControl* source)
{
    DepthGuard depth;
    NPGUIEventArgs args(this);
    OnLoadProperty(args);
    if (source != nullptr && !m_bOwnChildren && !depth.TooDeep()) {
        // Walks a snapshot, so a change to the source's list by a handler called meanwhile cannot
        // break the loop; the children themselves must stay alive.
        std::vector<NPGUIControl*> from;
        for (const NPGUIControlOwned& c : source->m_children)
            from.push_back(c.get());
        for (NPGUIControl* child : from) {
            NPGUIControlOwned copy = NewControl(child->GetClassName());
            if (!copy)
                continue;
            copy->CloningProperty(child);
            // Attached between properties and children, in the same order as in the loaders;
            // Clone() would build the subtree before the copy had a parent.
            NPGUIControl* c = AddChild(std::move(copy), true);
            c->CloningChildren(child);
        }
    }
    // Runs for a null source or a tree that is too deep as well, so each OnLoadProperty here is
    // followed by its OnLoadChildren.
    FinishChildren(args);
}
