#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "NP2DSRenderPool.h"
#include "NPColor.h"
#include "NPGUIActorKeyCtrlMove.h"
#include "NPGUIActorKeyData.h"
#include "NPGUIActorRef.h"
#include "NPGUIEvent.h"
#include "NPGUIEventArgs.h"
#include "NPGUIFrameRef.h"
#include "NPGUIKey.h"
#include "NPGUIProperty.h"
#include "NPGUIUnit.h"
#include "NPIDAllocator.h"
#include "NPObjectNEK.h"
#include "NPOwned.h"
#include "NPRect.h"
#include "NPVector2.h"
#include "NPVector3.h"

class NPGUIWindow;
class NPGUIControl;
class NPGUITemplateList;
class NPStream;
class TiXmlElement;

using NPGUIControlOwned = NPOwned<NPGUIControl>;
using NPGUIControlFactory = NPGUIControlOwned (*)();

// The base of every GUI element: a node of the tree rooted in the desktop.
// A control owns its children (front, topmost, first) and its fire actors,
// keeps its geometry in layout units and caches the absolute values derived
// from its ancestors until Recalc marks them dirty.
//
// Invariants: a child is in exactly one list and its parent member names the
// owner of that list; children with AlwaysTop form a group at the front.
class NPGUIControl : public NPObjectNEK
{
    NP_DECLARE_RTTI
public:
    static constexpr unsigned int kNoID = NPObjectNEK::kNoID;
    static constexpr float kDragThreshold = 8.0f; // pixels from the down point
    static constexpr unsigned int kWindowIDs = 1024;

    explicit NPGUIControl(NPGUIWindow* window = nullptr);
    ~NPGUIControl() override;

    // ---- factory (class name -> new default control)
    static void AddControlFactory(const std::string& className, NPGUIControlFactory factory);
    // Null for a name without a factory.
    static NPGUIControlOwned NewControl(const std::string& className);
    static void ClearControlFactories();
    const char* GetClassName() const { return GetRTTI()->GetName(); }

    // ---- templates: the base has none; classes with templates return
    // their list from GetTemplates.
    virtual NPGUITemplateList* GetTemplates() { return nullptr; }
    std::vector<NPGUIControl*> GetTemplateList();
    NPGUIControl* AddTemplate();
    NPGUIControl* DelTemplate();
    NPGUIControl* GetTemplate(const std::string& name);
    void SetTemplateLink(bool link);
    void DelTemplateLink();

    // ---- files. XML readers leave absent values unchanged; binary readers
    // return false on a short or damaged stream (the caller discards the
    // control).
    virtual void LoadXmlProperty(TiXmlElement* node);
    virtual void SaveXmlProperty(TiXmlElement* node);
    virtual void LoadXmlChildren(TiXmlElement* node);
    virtual void SaveXmlChildren(TiXmlElement* node);
    virtual bool LoadBinProperty(NPStream& stream);
    virtual void SaveBinProperty(NPStream& stream);
    virtual bool LoadBinChildren(NPStream& stream);
    virtual void SaveBinChildren(NPStream& stream);
    virtual void LoadXmlPropertyEx(TiXmlElement* node, TiXmlElement* editor);
    virtual void LoadXmlChildrenEx(TiXmlElement* node, TiXmlElement* editor);

    // ---- cloning
    NPGUIControlOwned Clone(NPGUIWindow* window = nullptr);
    void CloneFrom(NPGUIControl* source);
    virtual void CloningProperty(NPGUIControl* source);
    virtual void CloningChildren(NPGUIControl* source);

    // Trees deeper than this are not read or cloned further: a file cannot
    // exhaust the stack.
    static constexpr int kMaxTreeDepth = 64;

    // ---- tree
    // Adopts a new child; returns it (null for null).
    NPGUIControl* AddChild(NPGUIControlOwned child, bool back);
    // Moves a control that belongs to another parent (or to none, when the
    // caller still owns it elsewhere: not allowed, use the owned form) under
    // this one. Nothing for null or a child already in this list.
    void AddChild(NPGUIControl* child, bool back);
    // Unlinks the child. With destroy the child is deleted (or, when it holds
    // the desktop's capture, handed to the desktop for a posted deletion)
    // and null is returned; without, the caller receives it.
    NPGUIControlOwned DelChild(NPGUIControl* child, bool destroy);
    void DelChildren();
    void BringToFront();
    void BringToBack();
    NPGUIWindow* GetTopWindow();
    NPGUIControl* RecChildByName(const std::string& name);
    bool WasAncestor(const NPGUIControl* control) const;
    bool WasDescendant(const NPGUIControl* control) const;
    NPGUIControl* GetParent() const { return m_pParent; }
    size_t GetChildCount() const { return m_children.size(); }
    NPGUIControl* GetChild(size_t i) const { return i < m_children.size() ? m_children[i].get() : nullptr; }
    NPGUIWindow* GetWindow() const { return m_pWindow; }

    // ---- state
    virtual void Recalc();
    virtual void Redraw();
    virtual void Retext();
    void Invalid() { m_bInvalid = true; }
    void Refresh();
    void RecalcRecur();
    void RedrawRecur();
    void RetextRecur();
    bool WasRedrawPending() const { return m_bRedraw; }
    bool WasLayoutPending() const { return m_bInvalid; }
    virtual void UpdateInvalid();
    virtual void UpdateSelf(float dt);
    virtual void ZoomByGlobalCoef();

    // ---- geometry
    NPVector2 GetRenderRealPTAbs();
    NPVector2 GetRenderRealScale();
    NPColor GetRenderRealColor();
    NPVector3 GetRenderRealAngle();
    NPRect GetClipedRealRTAbs();
    NPVector2 GetRenderViewPivot();
    // The control's own absolute rectangle (scaled size at the absolute
    // position).
    NPRect GetRenderRealRTAbs();
    // The rectangle a text-bearing subclass draws its text into: the own
    // absolute rectangle inside the padding.
    NPRect GetRenderTextRTAbs();
    void SetRenderRealX(float x);
    void SetRenderRealY(float y);
    void SetRenderRealW(float w);
    void SetRenderRealH(float h);
    void SetScrollOffset(const NPVector2& offset) { m_ScrollOffset = offset; }
    const NPVector2& GetScrollOffset() const { return m_ScrollOffset; }

    // ---- hit testing
    virtual bool HitTest(const NPVector2& point);
    virtual bool HitMask(const NPVector2& point);
    NPGUIControl* GetControlAtPosition(const NPVector2& point);

    // ---- layout
    virtual void PerformLayout();
    virtual void LayoutAlignHorz();
    virtual void LayoutAlignVert();

    // ---- ids (per window)
    void SetIDRecur(NPIDAllocator& ids);
    void DelIDRecur(NPIDAllocator& ids);

    // ---- back frames and drawing helpers
    NPGUIFrameRef GetBackFrame() const;
    void SetBackFrame(const NPGUIFrameRef& frame);
    // Where back frames are drawn, in control-local pixels: the whole
    // control, or inside the client padding (each side its own) with
    // DrawInner.
    NPRect DrawRect() const;
    void DrawFrame(const NPRect& rect, const NPColor& colour, const NPGUIFrameRef& frame, uint8_t align);
    void DrawColor(const NPRect& rect, const NPColor& colour);

    // ---- per frame
    virtual void Update(float dt);
    virtual void Render();
    virtual void RenderBack();
    virtual void RenderFore() {}
    virtual void RenderTail() {}
    virtual void RenderList();
    virtual void RenderAnim();

    // ---- events
    virtual void HandleEvent(uint32_t id, NPGUIEventArgs& args);
    virtual void OnLoadProperty(NPGUIEventArgs& args);
    virtual void OnLoadChildren(NPGUIEventArgs& args);
    virtual void OnChildAdd(NPGUIEventArgs& args);
    virtual void OnChildDel(NPGUIEventArgs& args);
    virtual void OnActivate(NPGUIEventArgs& args);
    virtual void OnDeactive(NPGUIEventArgs& args);
    virtual void OnShow(NPGUIEventArgs& args);
    virtual void OnHide(NPGUIEventArgs& args);
    virtual void OnRenderPTChanged(NPGUIEventArgs& args);
    virtual void OnClientSZChanged(NPGUIEventArgs& args);
    virtual void OnRenderSZChanged(NPGUIEventArgs& args);
    virtual void OnClientPDChanged(NPGUIEventArgs& args);
    virtual void OnGainFocus(NPGUIEventArgs& args);
    virtual void OnLostFocus(NPGUIEventArgs& args);
    virtual void OnGainCatch(NPGUIEventArgs& args);
    virtual void OnLostCatch(NPGUIEventArgs& args);
    virtual void OnMouseDown(NPGUIEventArgs& args);
    virtual void OnMouseRise(NPGUIEventArgs& args);
    virtual void OnMouseDrag(NPGUIEventArgs& args);
    virtual void OnMouseClick(NPGUIEventArgs& args);
    virtual void OnDragItem(NPGUIEventArgs& args);
    virtual void OnDragOver(NPGUIEventArgs& args);
    virtual void OnDragDrop(NPGUIEventArgs& args);
    virtual void OnAnimPlay(NPGUIEventArgs& args);
    virtual void OnAnimStop(NPGUIEventArgs& args);
    virtual void OnAnimFire(NPGUIEventArgs& args);

#define NPGUI_EVENT_HOOK(id, name)                                                                                     \
    virtual void OnEvent##name(NPGUIEventArgs& args)                                                                   \
    {                                                                                                                  \
        (void)args;                                                                                                    \
    }
    NPGUI_EVENT_TABLE(NPGUI_EVENT_HOOK)
#undef NPGUI_EVENT_HOOK

    void Show(bool anim);
    void Hide(bool anim);
    // Set the flag and, on a change, call OnShow / OnHide (OnActivate /
    // OnDeactive) at once, without animations.
    void SetVisible(bool visible);
    void SetEnable(bool enable);
    void SetShowAnimPlay();
    void SetHideAnimPlay();
    void SetDeadAnimPlay();
    void SetDownAnimPlay();
    void SetRiseAnimPlay();
    void OnPlayShowAnim(NPGUIEventArgs& args);
    void OnStopShowAnim(NPGUIEventArgs& args);
    void OnStopHideAnim(NPGUIEventArgs& args);
    void OnStopDeadAnim(NPGUIEventArgs& args);
    void ReqFocus();
    void AddFireAnim(NPOwned<NPGUIActorRef> actor);
    void DelFireAnimList();
    const std::vector<NPOwned<NPGUIActorRef>>& GetFireAnimList() const
    {
        return m_fireAnims;
    }
    NPGUIActorKeyCtrlMove& GetMoveCtrl()
    {
        return *m_moveCtrl;
    }
    NP2DSRenderPool& GetBackPool()
    {
        return *m_backPool;
    }
    NP2DSRenderPool& GetForePool()
    {
        return *m_forePool;
    }
    NP2DSRenderPool& GetTailPool()
    {
        return *m_tailPool;
    }

    // Suppresses the click of the next release (containers consuming a
    // gesture).
    void SetClickSuppressed(bool on)
    {
        m_bClickSuppressed = on;
    }
    bool WasDragHorz() const
    {
        return m_bDragH;
    }
    bool WasDragVert() const
    {
        return m_bDragV;
    }
    // The last drag step: current drag position minus the previous one.
    NPVector2 GetDragStep() const
    {
        return NPVector2(m_CurrDragPT.x - m_PrevDragPT.x, m_CurrDragPT.y - m_PrevDragPT.y);
    }
    // The current drag position minus the down point.
    NPVector2 GetDragTravel() const
    {
        return NPVector2(m_CurrDragPT.x - m_DownPT.x, m_CurrDragPT.y - m_DownPT.y);
    }

    // ---- properties: the list below names each with its file key
    std::string m_strControl;
    bool m_bTemplate = false;
    bool m_bTemplateLink = false;
    std::string m_strTemplateLinkCtrl;
    uint8_t m_uAlignHorz = 0; // 0 none, 1 left, 2 centre, 3 right
    uint8_t m_uAlignVert = 0; // 0 none, 1 top, 2 centre, 3 bottom
    NPGUIUnitVec2 m_ClientSZ = NPGUIUnitVec2::Zero;
    NPGUIUnitVec2 m_RenderPT = NPGUIUnitVec2::Zero;
    NPGUIUnitVec2 m_RenderSZ = NPGUIUnitVec2::Zero;
    NPRect m_ClientPD = NPRect::Empty;         // pixels: left, top, right, bottom
    NPVector2 m_Pivot = NPVector2(0.0f, 0.0f); // fraction of the size
    NPVector2 m_Scale = NPVector2(1.0f, 1.0f);
    NPVector3 m_Angle = NPVector3(0.0f, 0.0f, 0.0f); // degrees
    float m_fAlpha = 1.0f;
    NPColor m_Color = NPColor::White;
    uint8_t m_uDrawAlign = 0; // 0 stretch, 1 centre, other top-left
    bool m_bDrawColor = false;
    bool m_bDrawFrame = true;
    bool m_bDrawInner = false;
    std::vector<NPGUIFrameRefWrap> m_BackFrame;
    bool m_bEnable = true;
    bool m_bVisible = true;
    bool m_bAlwaysTop = false;
    bool m_bAcceptPTLS = false;
    bool m_bAcceptSZLS = false;
    bool m_bAcceptMove = false;
    bool m_bAcceptClip = true;
    bool m_bParentClip = false;
    bool m_bAcceptHits = true;
    std::string m_strUserText;
    bool m_bFireAnimClip = false;
    NPGUIActorKeyData m_ShowAnimData;
    NPGUIActorKeyData m_HideAnimData;
    NPGUIActorKeyData m_DeadAnimData;
    NPGUIActorKeyData m_DownAnimData;
    NPGUIActorKeyData m_RiseAnimData;
    NPGUIActorKeyData m_UserAnimData;
    std::string m_strShowSFXFile;
    std::string m_strHideSFXFile;
    std::string m_strDownSFXFile;
    std::string m_strRiseSFXFile;
    // Layout-editor metadata: kept and saved, no behaviour.
    bool m_bGenerate = false;
    uint8_t m_uModifiers = 0;
    std::string m_strMember;
    bool m_bMemberArray = false;
    uint8_t m_uMemberArrayIndex = 0;

    // The control's part of every file form, in the order of the binary
    // record. The identity (up to Visible) is what a template-linked
    // control keeps of its own.
    template <class V>
    static void Properties(V& v)
    {
        using namespace NPGUIProp;
        v(NPGUIKey::ID, Access(&NPGUIControl::GetID, &NPGUIControl::SetID), kFiles | kLinked | kAttr | kXmlLead,
          kNoID);
        v(NPGUIKey::TemplateLink, &NPGUIControl::m_bTemplateLink, kAll | kEditor | kLinked | kAttr, false);
        v(NPGUIKey::TemplateLinkCtrl, &NPGUIControl::m_strTemplateLinkCtrl, kLinked | kAttr);
        v("TemplateName", &NPGUIControl::m_strTemplateLinkCtrl, kEditor);
        v(NPGUIKey::Name, Access(&NPGUIControl::GetName, &NPGUIControl::SetName), kLinked | kAttr | kXmlLead);
        v(NPGUIKey::Control, &NPGUIControl::m_strControl, kLinked | kAttr | kXmlLead);
        v(NPGUIKey::RenderPT, &NPGUIControl::m_RenderPT, kLinked, NPGUIUnitVec2::Zero);
        v(NPGUIKey::UserText, &NPGUIControl::m_strUserText, kLinked);
        v(NPGUIKey::AlignHorz, &NPGUIControl::m_uAlignHorz, kLinked, 0);
        v(NPGUIKey::AlignVert, &NPGUIControl::m_uAlignVert, kLinked, 0);
        v(NPGUIKey::Visible, &NPGUIControl::m_bVisible, kLinked, true);
        v.OnlyWhile(NPGUIKey::Generate, &NPGUIControl::m_bGenerate, kXml | kEditor | kLinked, [&v] {
            v(NPGUIKey::Member, &NPGUIControl::m_strMember, kXml | kEditor | kLinked);
            v(NPGUIKey::MemberArray, &NPGUIControl::m_bMemberArray, kXml | kEditor | kLinked);
            v(NPGUIKey::MemberArrayIndex, &NPGUIControl::m_uMemberArrayIndex, kXml | kEditor | kLinked);
            v(NPGUIKey::Modifiers, &NPGUIControl::m_uModifiers, kXml | kEditor | kLinked);
        });
        v(NPGUIKey::RenderSZ, &NPGUIControl::m_RenderSZ);
        // The client size travels as a second copy of the size; a clone
        // takes the source's own.
        v(NPGUIKey::RenderSZ, Access(&NPGUIControl::m_RenderSZ, &NPGUIControl::m_ClientSZ), kBin | kXmlRead);
        v(nullptr, &NPGUIControl::m_ClientSZ, kClone);
        v(NPGUIKey::ClientPD, &NPGUIControl::m_ClientPD);
        v(nullptr, &NPGUIControl::m_bPaddingUnzoomed, kClone);
        v(NPGUIKey::Template, &NPGUIControl::m_bTemplate, kFiles | kXmlLead);
        v(NPGUIKey::Pivot, &NPGUIControl::m_Pivot);
        v(NPGUIKey::Scale, &NPGUIControl::m_Scale);
        v(NPGUIKey::Angle, &NPGUIControl::m_Angle);
        v(NPGUIKey::Alpha, &NPGUIControl::m_fAlpha);
        v(NPGUIKey::Color, &NPGUIControl::m_Color);
        v(NPGUIKey::DrawAlign, &NPGUIControl::m_uDrawAlign);
        v(NPGUIKey::BackFrame, &NPGUIControl::m_BackFrame);
        v(NPGUIKey::DrawColor, &NPGUIControl::m_bDrawColor);
        v(NPGUIKey::DrawFrame, &NPGUIControl::m_bDrawFrame);
        v(NPGUIKey::DrawInner, &NPGUIControl::m_bDrawInner);
        v(NPGUIKey::Enable, &NPGUIControl::m_bEnable);
        v(NPGUIKey::AlwaysTop, &NPGUIControl::m_bAlwaysTop);
        v(NPGUIKey::AcceptPTLS, &NPGUIControl::m_bAcceptPTLS);
        v(NPGUIKey::AcceptSZLS, &NPGUIControl::m_bAcceptSZLS);
        v(NPGUIKey::AcceptHits, &NPGUIControl::m_bAcceptHits);
        v(NPGUIKey::AcceptClip, &NPGUIControl::m_bAcceptClip);
        v(NPGUIKey::ParentClip, &NPGUIControl::m_bParentClip);
        v(NPGUIKey::AcceptMove, &NPGUIControl::m_bAcceptMove);
        v.XmlStep(&NPGUIControl::ReadAcceptUERS);
        v(NPGUIKey::ShowAnimData, &NPGUIControl::m_ShowAnimData);
        v(NPGUIKey::HideAnimData, &NPGUIControl::m_HideAnimData);
        v(NPGUIKey::DeadAnimData, &NPGUIControl::m_DeadAnimData);
        v(NPGUIKey::DownAnimData, &NPGUIControl::m_DownAnimData);
        v(NPGUIKey::RiseAnimData, &NPGUIControl::m_RiseAnimData);
        v(NPGUIKey::UserAnimData, &NPGUIControl::m_UserAnimData);
        v(NPGUIKey::FireAnimClip, &NPGUIControl::m_bFireAnimClip);
        v(NPGUIKey::ShowSFXFile, &NPGUIControl::m_strShowSFXFile);
        v(NPGUIKey::HideSFXFile, &NPGUIControl::m_strHideSFXFile);
        v(NPGUIKey::DownSFXFile, &NPGUIControl::m_strDownSFXFile);
        v(NPGUIKey::RiseSFXFile, &NPGUIControl::m_strRiseSFXFile);
        v(nullptr, &NPGUIControl::m_iShowSFX, kClone);
        v(nullptr, &NPGUIControl::m_iHideSFX, kClone);
        v(nullptr, &NPGUIControl::m_iDownSFX, kClone);
        v(nullptr, &NPGUIControl::m_iRiseSFX, kClone);
        v({NPGUIKey::FireAnimList, NPGUIKey::FireAnim}, &NPGUIControl::m_fireAnims);
    }

protected:
    // Reads the binary property record of each class from this one down,
    // keeping in `undo` every value it changes (LoadBinProperty puts them
    // back when the record is short).
    bool ReadBinRecord(NPStream& stream, NPGUIProp::Undo& undo);
    // Plays a control sound when it is registered and effects are on.
    static void PlaySFX(int16_t id);
    // The class builds its inner children itself: they are neither read,
    // written nor cloned, and take no ids.
    bool m_bOwnChildren = false;
    void SetLayoutPending(bool on)
    {
        m_bInvalid = on;
    }
    // Deletes the subtree without events (destruction only).
    void DestroyChildren();

    NPGUIControl* m_pParent = nullptr; // not owned
    NPGUIWindow* m_pWindow = nullptr;  // not owned; a window points to itself

private:
    // Sets one axis (0 x, 1 y) of a unit pair to a value in pixels; false
    // when the stored units stay the same.
    // Places the aligned children along one axis (0 horizontal, 1 vertical).
    void LayoutAlign(int axis);
    static bool SetRealAxis(NPGUIUnitVec2& unit, bool stretch, int axis, float value);
    // The children of a file or clone are attached, then the after-loading
    // steps run. Shared by the XML, binary and clone paths.
    void FinishChildren(NPGUIEventArgs& args);
    // The control's record in either form: `readPart(part)` reads the
    // identity, then, for a control not linked to a template, the rest; a
    // linked control takes the rest from its template.
    template <class ReadPart>
    bool ReadRecord(ReadPart readPart);
    // Older files: one switch for both stretch flags, when it is a bool.
    void ReadAcceptUERS(TiXmlElement* node);
    // Inserts an unlinked control at its z-order place.
    void Insert(NPGUIControlOwned child, bool back);
    size_t IndexOf(const NPGUIControl* child) const;
    // Calls visit(child) for every child the list held when the walk began
    // (from the back when backToFront), skipping those an earlier visit
    // removed; children added meanwhile wait for the next walk.
    template <class Visit>
    void WalkChildren(bool backToFront, Visit visit);
    void StartFireAnim(NPGUIActorRef* actor, uint32_t fireEvent);
    void StopFireAnims(uint32_t keep);
    void PlayKeyAnim(const NPGUIActorKeyData& data, void (NPGUIControl::*onPlay)(NPGUIEventArgs&),
                     void (NPGUIControl::*onStop)(NPGUIEventArgs&));
    NPRect OwnRect();
    NPVector2 ScaledSize();

    std::vector<NPGUIControlOwned> m_children;
    uint32_t m_uChildrenChanges = 0; // counts every insertion and removal
    std::vector<NPOwned<NPGUIActorRef>> m_fireAnims;
    // The padding was just read from a file and is not yet divided by the
    // global coefficient; a copied padding (a clone, a template link) is
    // already divided and stays as it is.
    bool m_bPaddingUnzoomed = false;
    // The sounds registered from the four files.
    int16_t m_iShowSFX = -1;
    int16_t m_iHideSFX = -1;
    int16_t m_iDownSFX = -1;
    int16_t m_iRiseSFX = -1;

    NPRect m_cClip;
    NPVector2 m_cPTAbs;
    NPVector2 m_cScaledSZ;
    NPColor m_cColor;
    NPVector2 m_cScale;
    NPVector3 m_cAngle;
    NPVector2 m_cViewPivot;
    bool m_dClip = true;
    bool m_dPTAbs = true;
    bool m_dScaledSZ = true;
    bool m_dColor = true;
    bool m_dScale = true;
    bool m_dAngle = true;
    bool m_dViewPivot = true;

    NPVector2 m_ScrollOffset;
    bool m_bRedraw = true;
    bool m_bInvalid = true;
    bool m_bClickSuppressed = false;
    NPVector2 m_DownPT;
    NPVector2 m_PrevDragPT;
    NPVector2 m_CurrDragPT;
    bool m_bDragH = false;
    bool m_bDragV = false;

    std::unique_ptr<NP2DSRenderPool> m_backPool;
    std::unique_ptr<NP2DSRenderPool> m_forePool;
    std::unique_ptr<NP2DSRenderPool> m_tailPool;
    NPOwned<NPGUIActorKeyCtrlMove> m_moveCtrl;
};
