// NPGUIControl: factory, templates, file forms and cloning.
#include <map>

#include "NPBinHelper.h"
#include "NPGUIControl.h"
#include "NPGUIKey.h"
#include "NPGUITemplateList.h"
#include "NPGUIValueIO.h"
#include "NPGUIWindow.h"
#include "NPStream.h"
#include "NPXmlHelper.h"

namespace {
std::map<std::string, NPGUIControlFactory>& Factories()
{
    static std::map<std::string, NPGUIControlFactory> map;
    return map;
}

// Depth of the trees being read or cloned right now (main thread only).
int sTreeDepth = 0;

struct DepthGuard
{
    DepthGuard() { ++sTreeDepth; }
    ~DepthGuard() { --sTreeDepth; }
    bool TooDeep() const { return sTreeDepth > NPGUIControl::kMaxTreeDepth; }
};

using FrameForm = NPGUIFrameRefWrapForm;

void ReadBackFrameList(TiXmlElement* node, std::vector<NPGUIFrameRefWrap>& list)
{
    std::vector<FrameForm> forms;
    const FrameForm start; // white
    NPXmlHelper::ImportArrayWith(
        node, NPGUIKey::BackFrame, forms, start, &start,
        [](TiXmlNode* n, const char* name, FrameForm& f) { NPXmlHelper::ImportValue(n, name, f); });
    for (const FrameForm& f : forms)
        list.push_back(NPGUIValueIO::FromForm(f));
}

void WriteBackFrameList(TiXmlElement* node, const std::vector<NPGUIFrameRefWrap>& list)
{
    std::vector<FrameForm> forms;
    for (const NPGUIFrameRefWrap& w : list)
        forms.push_back(NPGUIValueIO::ToForm(w));
    NPXmlHelper::ExportArrayWith(
        node, NPGUIKey::BackFrame, forms,
        [](TiXmlNode* root, const char* name, const FrameForm& f) { NPXmlHelper::ExportValue(root, name, f); });
}

// A bool element whose text is a bool: an element with another text does
// not count as present.
bool ImportValidBool(TiXmlElement* node, const char* name, bool& value)
{
    bool asFalse = false;
    bool asTrue = true;
    NPXmlHelper::ImportValue(node, name, asFalse);
    NPXmlHelper::ImportValue(node, name, asTrue);
    if (asFalse != asTrue)
        return false;
    value = asTrue;
    return true;
}

// The identity values that a template copy never overrides.
struct Identity
{
    uint32_t id = NPGUIControl::kNoID;
    bool templateLink = false;
    std::string templateLinkCtrl;
    std::string name;
    std::string control;
    NPGUIUnitVec2 renderPT = NPGUIUnitVec2::Zero;
    std::string userText;
    uint8_t alignHorz = 0;
    uint8_t alignVert = 0;
    bool visible = true;
};
} // namespace

// ---------------------------------------------------------------- factory

void NPGUIControl::AddControlFactory(const std::string& className, NPGUIControlFactory factory)
{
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
    if (list == nullptr || list->Find(GetName()) != nullptr)
        return nullptr;
    NPGUIControlOwned copy = Clone();
    if (!copy)
        return nullptr;
    copy->m_bTemplate = true;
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

void NPGUIControl::LoadXmlProperty(TiXmlElement* node)
{
    if (node == nullptr)
        return;
    Identity id;
    id.templateLinkCtrl = m_strTemplateLinkCtrl;
    NPXmlHelper::ImportAttri(node, NPGUIKey::ID, id.id);
    NPXmlHelper::ImportAttri(node, NPGUIKey::TemplateLink, id.templateLink);
    NPXmlHelper::ImportAttri(node, NPGUIKey::TemplateLinkCtrl, id.templateLinkCtrl);
    id.name = GetName();
    id.control = m_strControl;
    id.userText = m_strUserText;
    NPXmlHelper::ImportAttri(node, NPGUIKey::Name, id.name);
    NPXmlHelper::ImportAttri(node, NPGUIKey::Control, id.control);
    NPGUIValueIO::ImportXml(node, NPGUIKey::RenderPT, id.renderPT);
    NPXmlHelper::ImportValue(node, NPGUIKey::UserText, id.userText);
    bool generate = false;
    NPXmlHelper::ImportValue(node, NPGUIKey::Generate, generate);
    NPXmlHelper::ImportValue(node, NPGUIKey::AlignHorz, id.alignHorz);
    NPXmlHelper::ImportValue(node, NPGUIKey::AlignVert, id.alignVert);
    NPXmlHelper::ImportValue(node, NPGUIKey::Visible, id.visible);
    if (generate) {
        NPXmlHelper::ImportValue(node, NPGUIKey::Member, m_strMember);
        NPXmlHelper::ImportValue(node, NPGUIKey::MemberArray, m_bMemberArray);
        NPXmlHelper::ImportValue(node, NPGUIKey::MemberArrayIndex, m_uMemberArrayIndex);
        NPXmlHelper::ImportValue(node, NPGUIKey::Modifiers, m_uModifiers);
    }
    if (id.templateLink) {
        if (NPGUIControl* t = GetTemplate(id.templateLinkCtrl))
            CloneFrom(t);
    } else
        ReadXmlValues(node);
    SetID(id.id);
    m_bTemplateLink = id.templateLink;
    m_strTemplateLinkCtrl = id.templateLinkCtrl;
    SetName(id.name);
    m_strControl = id.control;
    m_RenderPT = id.renderPT;
    m_strUserText = id.userText;
    m_bGenerate = generate;
    m_uAlignHorz = id.alignHorz;
    m_uAlignVert = id.alignVert;
    m_bVisible = id.visible;
    if (id.templateLink)
        SetTemplateLink(true);
    Recalc();
}

void NPGUIControl::ReadXmlValues(TiXmlElement* node)
{
    if (NPGUIValueIO::ImportXml(node, NPGUIKey::RenderSZ, m_RenderSZ))
        m_ClientSZ = m_RenderSZ;
    NPXmlHelper::ImportValue(node, NPGUIKey::ClientPD, m_ClientPD);
    m_bPaddingUnzoomed = true;
    NPXmlHelper::ImportValue(node, NPGUIKey::Template, m_bTemplate);
    NPXmlHelper::ImportValue(node, NPGUIKey::Pivot, m_Pivot);
    NPXmlHelper::ImportValue(node, NPGUIKey::Scale, m_Scale);
    NPXmlHelper::ImportValue(node, NPGUIKey::Angle, m_Angle);
    NPXmlHelper::ImportValue(node, NPGUIKey::Alpha, m_fAlpha);
    NPXmlHelper::ImportValue(node, NPGUIKey::Color, m_Color);
    NPXmlHelper::ImportValue(node, NPGUIKey::DrawAlign, m_uDrawAlign);
    NPXmlHelper::ImportValue(node, NPGUIKey::DrawColor, m_bDrawColor);
    NPXmlHelper::ImportValue(node, NPGUIKey::DrawFrame, m_bDrawFrame);
    NPXmlHelper::ImportValue(node, NPGUIKey::DrawInner, m_bDrawInner);
    ReadBackFrameList(node, m_BackFrame);
    NPXmlHelper::ImportValue(node, NPGUIKey::Enable, m_bEnable);
    NPXmlHelper::ImportValue(node, NPGUIKey::AlwaysTop, m_bAlwaysTop);
    NPXmlHelper::ImportValue(node, NPGUIKey::AcceptPTLS, m_bAcceptPTLS);
    NPXmlHelper::ImportValue(node, NPGUIKey::AcceptSZLS, m_bAcceptSZLS);
    NPXmlHelper::ImportValue(node, NPGUIKey::AcceptHits, m_bAcceptHits);
    NPXmlHelper::ImportValue(node, NPGUIKey::AcceptClip, m_bAcceptClip);
    NPXmlHelper::ImportValue(node, NPGUIKey::ParentClip, m_bParentClip);
    NPXmlHelper::ImportValue(node, NPGUIKey::AcceptMove, m_bAcceptMove);
    NPGUIValueIO::ImportXml(node, NPGUIKey::ShowAnimData, m_ShowAnimData);
    NPGUIValueIO::ImportXml(node, NPGUIKey::HideAnimData, m_HideAnimData);
    NPGUIValueIO::ImportXml(node, NPGUIKey::DeadAnimData, m_DeadAnimData);
    NPGUIValueIO::ImportXml(node, NPGUIKey::DownAnimData, m_DownAnimData);
    NPGUIValueIO::ImportXml(node, NPGUIKey::RiseAnimData, m_RiseAnimData);
    NPGUIValueIO::ImportXml(node, NPGUIKey::UserAnimData, m_UserAnimData);
    NPXmlHelper::ImportValue(node, NPGUIKey::FireAnimClip, m_bFireAnimClip);
    NPXmlHelper::ImportValue(node, NPGUIKey::ShowSFXFile, m_strShowSFXFile);
    NPXmlHelper::ImportValue(node, NPGUIKey::HideSFXFile, m_strHideSFXFile);
    NPXmlHelper::ImportValue(node, NPGUIKey::DownSFXFile, m_strDownSFXFile);
    NPXmlHelper::ImportValue(node, NPGUIKey::RiseSFXFile, m_strRiseSFXFile);
    bool uers = false;
    if (ImportValidBool(node, NPGUIKey::AcceptUERS, uers))
        m_bAcceptPTLS = m_bAcceptSZLS = uers;
    NPGUIFrameRef single;
    if (NPGUIValueIO::ImportXml(node, NPGUIKey::BackFrame, single) && single != NPGUIFrameRef::Invalid)
        m_BackFrame.push_back(NPGUIFrameRefWrap(single, NPColor::White));
    if (TiXmlElement* list = NPXmlHelper::ImportValue(node, NPGUIKey::FireAnimList))
        for (TiXmlElement* e = list->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
            auto actor = NPMakeOwned<NPGUIActorRef>();
            actor->LoadXml(e);
            m_fireAnims.push_back(std::move(actor));
        }
}

void NPGUIControl::SaveXmlProperty(TiXmlElement* node)
{
    if (node == nullptr)
        return;
    NPXmlHelper::ExportAttri(node, NPGUIKey::ID, static_cast<uint32_t>(GetID()));
    NPXmlHelper::ExportAttri(node, NPGUIKey::Name, GetName());
    NPXmlHelper::ExportAttri(node, NPGUIKey::Control, m_strControl);
    NPXmlHelper::ExportAttri(node, NPGUIKey::TemplateLink, m_bTemplateLink);
    NPXmlHelper::ExportAttri(node, NPGUIKey::TemplateLinkCtrl, m_strTemplateLinkCtrl);
    NPGUIValueIO::ExportXml(node, NPGUIKey::RenderPT, m_RenderPT);
    NPXmlHelper::ExportValue(node, NPGUIKey::UserText, m_strUserText);
    NPXmlHelper::ExportValue(node, NPGUIKey::AlignHorz, m_uAlignHorz);
    NPXmlHelper::ExportValue(node, NPGUIKey::AlignVert, m_uAlignVert);
    NPXmlHelper::ExportValue(node, NPGUIKey::Visible, m_bVisible);
    if (m_bGenerate) {
        NPXmlHelper::ExportValue(node, NPGUIKey::Generate, m_bGenerate);
        NPXmlHelper::ExportValue(node, NPGUIKey::Member, m_strMember);
        NPXmlHelper::ExportValue(node, NPGUIKey::MemberArray, m_bMemberArray);
        NPXmlHelper::ExportValue(node, NPGUIKey::MemberArrayIndex, m_uMemberArrayIndex);
        NPXmlHelper::ExportValue(node, NPGUIKey::Modifiers, m_uModifiers);
    }
    if (m_bTemplateLink)
        return;
    NPXmlHelper::ExportValue(node, NPGUIKey::Template, m_bTemplate);
    NPGUIValueIO::ExportXml(node, NPGUIKey::RenderSZ, m_RenderSZ);
    NPXmlHelper::ExportValue(node, NPGUIKey::ClientPD, m_ClientPD);
    NPXmlHelper::ExportValue(node, NPGUIKey::Pivot, m_Pivot);
    NPXmlHelper::ExportValue(node, NPGUIKey::Scale, m_Scale);
    NPXmlHelper::ExportValue(node, NPGUIKey::Angle, m_Angle);
    NPXmlHelper::ExportValue(node, NPGUIKey::Alpha, m_fAlpha);
    NPXmlHelper::ExportValue(node, NPGUIKey::Color, m_Color);
    NPXmlHelper::ExportValue(node, NPGUIKey::DrawAlign, m_uDrawAlign);
    WriteBackFrameList(node, m_BackFrame);
    NPXmlHelper::ExportValue(node, NPGUIKey::DrawColor, m_bDrawColor);
    NPXmlHelper::ExportValue(node, NPGUIKey::DrawFrame, m_bDrawFrame);
    NPXmlHelper::ExportValue(node, NPGUIKey::DrawInner, m_bDrawInner);
    NPXmlHelper::ExportValue(node, NPGUIKey::Enable, m_bEnable);
    NPXmlHelper::ExportValue(node, NPGUIKey::AlwaysTop, m_bAlwaysTop);
    NPXmlHelper::ExportValue(node, NPGUIKey::AcceptPTLS, m_bAcceptPTLS);
    NPXmlHelper::ExportValue(node, NPGUIKey::AcceptSZLS, m_bAcceptSZLS);
    NPXmlHelper::ExportValue(node, NPGUIKey::AcceptHits, m_bAcceptHits);
    NPXmlHelper::ExportValue(node, NPGUIKey::AcceptClip, m_bAcceptClip);
    NPXmlHelper::ExportValue(node, NPGUIKey::ParentClip, m_bParentClip);
    NPXmlHelper::ExportValue(node, NPGUIKey::AcceptMove, m_bAcceptMove);
    NPGUIValueIO::ExportXml(node, NPGUIKey::ShowAnimData, m_ShowAnimData);
    NPGUIValueIO::ExportXml(node, NPGUIKey::HideAnimData, m_HideAnimData);
    NPGUIValueIO::ExportXml(node, NPGUIKey::DeadAnimData, m_DeadAnimData);
    NPGUIValueIO::ExportXml(node, NPGUIKey::DownAnimData, m_DownAnimData);
    NPGUIValueIO::ExportXml(node, NPGUIKey::RiseAnimData, m_RiseAnimData);
    NPGUIValueIO::ExportXml(node, NPGUIKey::UserAnimData, m_UserAnimData);
    NPXmlHelper::ExportValue(node, NPGUIKey::FireAnimClip, m_bFireAnimClip);
    NPXmlHelper::ExportValue(node, NPGUIKey::ShowSFXFile, m_strShowSFXFile);
    NPXmlHelper::ExportValue(node, NPGUIKey::HideSFXFile, m_strHideSFXFile);
    NPXmlHelper::ExportValue(node, NPGUIKey::DownSFXFile, m_strDownSFXFile);
    NPXmlHelper::ExportValue(node, NPGUIKey::RiseSFXFile, m_strRiseSFXFile);
    if (!m_fireAnims.empty()) {
        TiXmlElement* list = NPXmlHelper::ExportValue(node, NPGUIKey::FireAnimList);
        for (const NPOwned<NPGUIActorRef>& actor : m_fireAnims)
            actor->SaveXml(NPXmlHelper::ExportValue(list, NPGUIKey::FireAnim));
    }
}

void NPGUIControl::FinishChildren(NPGUIEventArgs& args)
{
    OnLoadChildren(args);
    UpdateInvalid();
    m_bInvalid = false;
}

void NPGUIControl::LoadXmlChildren(TiXmlElement* node)
{
    DepthGuard depth;
    NPGUIEventArgs args(this);
    OnLoadProperty(args);
    TiXmlElement* children = node != nullptr ? NPXmlHelper::ImportValue(node, NPGUIKey::Children) : nullptr;
    if (!m_bTemplateLink && !m_bOwnChildren && children != nullptr && !depth.TooDeep())
        for (TiXmlElement* e = children->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
            NPGUIControlOwned child = NewControl(e->Value());
            if (!child)
                continue; // unknown class: skipped with its subtree
            child->LoadXmlProperty(e);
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
        TiXmlElement* e = NPXmlHelper::ExportValue(children, c->GetClassName());
        c->SaveXmlProperty(e);
        c->SaveXmlChildren(e);
    }
}

void NPGUIControl::LoadXmlPropertyEx(TiXmlElement* node, TiXmlElement* editor)
{
    LoadXmlProperty(node);
    if (editor == nullptr)
        return;
    NPXmlHelper::ImportValue(editor, NPGUIKey::TemplateLink, m_bTemplateLink);
    NPXmlHelper::ImportValue(editor, "TemplateName", m_strTemplateLinkCtrl);
    NPXmlHelper::ImportValue(editor, NPGUIKey::Generate, m_bGenerate);
    NPXmlHelper::ImportValue(editor, NPGUIKey::Member, m_strMember);
    NPXmlHelper::ImportValue(editor, NPGUIKey::MemberArray, m_bMemberArray);
    NPXmlHelper::ImportValue(editor, NPGUIKey::MemberArrayIndex, m_uMemberArrayIndex);
    NPXmlHelper::ImportValue(editor, NPGUIKey::Modifiers, m_uModifiers);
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
    Identity id;
    uint32_t fileId = kNoID;
    if (!NPBinHelper::ImportValue(stream, fileId) || !NPBinHelper::ImportValue(stream, id.templateLink) ||
        !NPBinHelper::ImportValue(stream, id.templateLinkCtrl) || !NPBinHelper::ImportValue(stream, id.name) ||
        !NPBinHelper::ImportValue(stream, id.control) || !NPGUIValueIO::ImportBin(stream, id.renderPT) ||
        !NPBinHelper::ImportValue(stream, id.userText) || !NPBinHelper::ImportValue(stream, id.alignHorz) ||
        !NPBinHelper::ImportValue(stream, id.alignVert) || !NPBinHelper::ImportValue(stream, id.visible))
        return false;
    id.id = fileId;
    if (id.templateLink) {
        if (NPGUIControl* t = GetTemplate(id.templateLinkCtrl))
            CloneFrom(t);
    } else if (!ReadBinValues(stream))
        return false;
    SetID(id.id);
    m_bTemplateLink = id.templateLink;
    m_strTemplateLinkCtrl = id.templateLinkCtrl;
    SetName(id.name);
    m_strControl = id.control;
    m_RenderPT = id.renderPT;
    m_strUserText = id.userText;
    m_uAlignHorz = id.alignHorz;
    m_uAlignVert = id.alignVert;
    m_bVisible = id.visible;
    if (id.templateLink)
        SetTemplateLink(true);
    Recalc();
    return true;
}

bool NPGUIControl::ReadBinValues(NPStream& stream)
{
    NPGUIUnitVec2 clientSZ;
    bool ok = NPGUIValueIO::ImportBin(stream, m_RenderSZ) && NPGUIValueIO::ImportBin(stream, clientSZ) &&
              NPBinHelper::ImportValue(stream, m_ClientPD) && NPBinHelper::ImportValue(stream, m_bTemplate) &&
              NPBinHelper::ImportValue(stream, m_Pivot) && NPBinHelper::ImportValue(stream, m_Scale) &&
              NPBinHelper::ImportValue(stream, m_Angle) && NPBinHelper::ImportValue(stream, m_fAlpha) &&
              NPBinHelper::ImportValue(stream, m_Color) && NPBinHelper::ImportValue(stream, m_uDrawAlign);
    if (!ok)
        return false;
    m_ClientSZ = clientSZ;
    m_bPaddingUnzoomed = true;
    uint32_t frames = 0;
    if (!NPBinHelper::ImportValue(stream, frames))
        return false;
    // Each entry is read before it is stored, so a count larger than the
    // stream ends at the stream's end.
    for (uint32_t i = 0; i < frames; ++i) {
        NPGUIFrameRefWrap w(NPGUIFrameRef::Invalid, NPColor::White);
        if (!NPGUIValueIO::ImportBin(stream, w))
            return false;
        m_BackFrame.push_back(w);
    }
    bool* flags[] = {&m_bDrawColor,  &m_bDrawFrame,  &m_bDrawInner,  &m_bEnable,     &m_bAlwaysTop, &m_bAcceptPTLS,
                     &m_bAcceptSZLS, &m_bAcceptHits, &m_bAcceptClip, &m_bParentClip, &m_bAcceptMove};
    for (bool* f : flags)
        if (!NPBinHelper::ImportValue(stream, *f))
            return false;
    NPGUIActorKeyData* anims[] = {&m_ShowAnimData, &m_HideAnimData, &m_DeadAnimData,
                                  &m_DownAnimData, &m_RiseAnimData, &m_UserAnimData};
    for (NPGUIActorKeyData* a : anims)
        if (!NPGUIValueIO::ImportBin(stream, *a))
            return false;
    if (!NPBinHelper::ImportValue(stream, m_bFireAnimClip))
        return false;
    std::string* sounds[] = {&m_strShowSFXFile, &m_strHideSFXFile, &m_strDownSFXFile, &m_strRiseSFXFile};
    for (std::string* s : sounds)
        if (!NPBinHelper::ImportValue(stream, *s))
            return false;
    uint32_t actors = 0;
    if (!NPBinHelper::ImportValue(stream, actors))
        return false;
    for (uint32_t i = 0; i < actors; ++i) {
        auto actor = NPMakeOwned<NPGUIActorRef>();
        if (!actor->LoadBin(stream))
            return false;
        m_fireAnims.push_back(std::move(actor));
    }
    return true;
}

void NPGUIControl::SaveBinProperty(NPStream& stream)
{
    NPBinHelper::ExportValue(stream, static_cast<uint32_t>(GetID()));
    NPBinHelper::ExportValue(stream, m_bTemplateLink);
    NPBinHelper::ExportValue(stream, m_strTemplateLinkCtrl);
    NPBinHelper::ExportValue(stream, GetName());
    NPBinHelper::ExportValue(stream, m_strControl);
    NPGUIValueIO::ExportBin(stream, m_RenderPT);
    NPBinHelper::ExportValue(stream, m_strUserText);
    NPBinHelper::ExportValue(stream, m_uAlignHorz);
    NPBinHelper::ExportValue(stream, m_uAlignVert);
    NPBinHelper::ExportValue(stream, m_bVisible);
    if (m_bTemplateLink)
        return;
    NPGUIValueIO::ExportBin(stream, m_RenderSZ);
    NPGUIValueIO::ExportBin(stream, m_RenderSZ); // the client size is written as the size
    NPBinHelper::ExportValue(stream, m_ClientPD);
    NPBinHelper::ExportValue(stream, m_bTemplate);
    NPBinHelper::ExportValue(stream, m_Pivot);
    NPBinHelper::ExportValue(stream, m_Scale);
    NPBinHelper::ExportValue(stream, m_Angle);
    NPBinHelper::ExportValue(stream, m_fAlpha);
    NPBinHelper::ExportValue(stream, m_Color);
    NPBinHelper::ExportValue(stream, m_uDrawAlign);
    NPBinHelper::ExportValue(stream, static_cast<uint32_t>(m_BackFrame.size()));
    for (const NPGUIFrameRefWrap& w : m_BackFrame)
        NPGUIValueIO::ExportBin(stream, w);
    const bool flags[] = {m_bDrawColor,  m_bDrawFrame,  m_bDrawInner,  m_bEnable,     m_bAlwaysTop, m_bAcceptPTLS,
                          m_bAcceptSZLS, m_bAcceptHits, m_bAcceptClip, m_bParentClip, m_bAcceptMove};
    for (bool f : flags)
        NPBinHelper::ExportValue(stream, f);
    const NPGUIActorKeyData* anims[] = {&m_ShowAnimData, &m_HideAnimData, &m_DeadAnimData,
                                        &m_DownAnimData, &m_RiseAnimData, &m_UserAnimData};
    for (const NPGUIActorKeyData* a : anims)
        NPGUIValueIO::ExportBin(stream, *a);
    NPBinHelper::ExportValue(stream, m_bFireAnimClip);
    const std::string* sounds[] = {&m_strShowSFXFile, &m_strHideSFXFile, &m_strDownSFXFile, &m_strRiseSFXFile};
    for (const std::string* s : sounds)
        NPBinHelper::ExportValue(stream, *s);
    NPBinHelper::ExportValue(stream, static_cast<uint32_t>(m_fireAnims.size()));
    for (const NPOwned<NPGUIActorRef>& actor : m_fireAnims)
        actor->SaveBin(stream);
}

bool NPGUIControl::LoadBinChildren(NPStream& stream)
{
    DepthGuard depth;
    NPGUIEventArgs args(this);
    OnLoadProperty(args);
    if (!m_bTemplateLink && !m_bOwnChildren) {
        uint32_t count = 0;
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
    NPGUIControlOwned copy = NewControl(GetClassName());
    if (!copy)
        return nullptr;
    copy->CloningProperty(this);
    copy->CloningChildren(this);
    return copy;
}

void NPGUIControl::CloneFrom(NPGUIControl* source)
{
    if (source == nullptr || source == this || source->WasAncestor(this))
        return;
    // Children a control makes itself are never copied, and the control
    // keeps pointers to them: they stay.
    if (!m_bOwnChildren)
        DelChildren();
    CloningProperty(source);
    CloningChildren(source);
}

void NPGUIControl::CloningProperty(NPGUIControl* s)
{
    if (s == nullptr)
        return;
    SetName(s->GetName());
    m_strControl = s->m_strControl;
    m_bTemplateLink = s->m_bTemplateLink;
    m_strTemplateLinkCtrl = s->m_strTemplateLinkCtrl;
    m_uAlignHorz = s->m_uAlignHorz;
    m_uAlignVert = s->m_uAlignVert;
    m_RenderPT = s->m_RenderPT;
    m_RenderSZ = s->m_RenderSZ;
    m_ClientSZ = s->m_ClientSZ;
    m_ClientPD = s->m_ClientPD;
    m_bPaddingUnzoomed = s->m_bPaddingUnzoomed;
    m_Pivot = s->m_Pivot;
    m_Scale = s->m_Scale;
    m_Angle = s->m_Angle;
    m_fAlpha = s->m_fAlpha;
    m_Color = s->m_Color;
    m_uDrawAlign = s->m_uDrawAlign;
    m_bDrawColor = s->m_bDrawColor;
    m_bDrawFrame = s->m_bDrawFrame;
    m_bDrawInner = s->m_bDrawInner;
    m_BackFrame = s->m_BackFrame;
    m_bEnable = s->m_bEnable;
    m_bVisible = s->m_bVisible;
    m_bAlwaysTop = s->m_bAlwaysTop;
    m_bAcceptPTLS = s->m_bAcceptPTLS;
    m_bAcceptSZLS = s->m_bAcceptSZLS;
    m_bAcceptMove = s->m_bAcceptMove;
    m_bAcceptClip = s->m_bAcceptClip;
    m_bParentClip = s->m_bParentClip;
    m_bAcceptHits = s->m_bAcceptHits;
    m_strUserText = s->m_strUserText;
    m_ShowAnimData = s->m_ShowAnimData;
    m_HideAnimData = s->m_HideAnimData;
    m_DeadAnimData = s->m_DeadAnimData;
    m_DownAnimData = s->m_DownAnimData;
    m_RiseAnimData = s->m_RiseAnimData;
    m_UserAnimData = s->m_UserAnimData;
    m_bFireAnimClip = s->m_bFireAnimClip;
    m_strShowSFXFile = s->m_strShowSFXFile;
    m_strHideSFXFile = s->m_strHideSFXFile;
    m_strDownSFXFile = s->m_strDownSFXFile;
    m_strRiseSFXFile = s->m_strRiseSFXFile;
    m_iShowSFX = s->m_iShowSFX;
    m_iHideSFX = s->m_iHideSFX;
    m_iDownSFX = s->m_iDownSFX;
    m_iRiseSFX = s->m_iRiseSFX;
    DelFireAnimList();
    for (const NPOwned<NPGUIActorRef>& a : s->m_fireAnims)
        m_fireAnims.push_back(
            NPMakeOwned<NPGUIActorRef>(a->m_uActorFile, a->m_uActorID, a->m_uFireEvent, a->m_bDrawFrame));
    Recalc();
}

void NPGUIControl::CloningChildren(NPGUIControl* source)
{
    DepthGuard depth;
    NPGUIEventArgs args(this);
    OnLoadProperty(args);
    if (source != nullptr && !m_bOwnChildren && !depth.TooDeep()) {
        std::vector<NPGUIControl*> from;
        for (const NPGUIControlOwned& c : source->m_children)
            from.push_back(c.get());
        for (NPGUIControl* child : from) {
            NPGUIControlOwned copy = NewControl(child->GetClassName());
            if (!copy)
                continue;
            copy->CloningProperty(child);
            NPGUIControl* c = AddChild(std::move(copy), true);
            c->CloningChildren(child);
        }
    }
    FinishChildren(args);
}
