#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "NPGUIControlOf.h"
#include "NPGUIListBoxAdvItem.h"
#include "NPGUIScrollable.h"

using NPGUIListBoxItemFactory = NPOwned<NPGUIListBoxAdvItem> (*)();

// A scrolling list of many records that keeps item controls only for the
// records in view. A record is a pixel extent and a selection flag; item
// controls come from a pool (created from the item template or the page's
// factory), are handed to the page through ListBoxItemShow when they take a
// record, and go back to the pool when it leaves the view. An optional head
// item sits before the first record and a tail item after the last.
//
// The list scrolls along one axis, its own (vertical for the column list,
// horizontal for the row list); everything below is written for that axis
// ("main") and the other one ("cross"). Records are laid out in `lanes`
// side by side (ColCount / RowCount, 0 counting as 1).
class NPGUIListBoxBase : public NPGUIPropertiesOf<NPGUIListBoxBase, NPGUIScrollable>
{
    NP_DECLARE_RTTI
public:
    struct ItemInfo
    {
        int32_t m_iPixel = 0; // 0: the item template's extent
        bool m_bSelected = false;
    };

    explicit NPGUIListBoxBase(NPGUIWindow* window = nullptr);
    ~NPGUIListBoxBase() override;

    // Inserts `count` records before `index` (an index past the end
    // appends); live items at or after it move along with their records.
    void AddItem(uint32_t index, uint32_t count = 1);
    // Deletes every item control and record; the head and tail stay.
    void DelItemAll();
    // The live item showing `index`, or null.
    NPGUIListBoxAdvItem* GetItem(uint32_t index) const;
    uint32_t GetItemCount() const { return static_cast<uint32_t>(m_ItemInfos.size()); }
    const ItemInfo* GetItemInfo(uint32_t index) const;
    void SetItemPixel(uint32_t index, int32_t pixel);
    void SetSelectedItem(uint32_t index, bool state);
    void SetItemFactory(NPGUIListBoxItemFactory factory) { m_ItemFactory = factory; }
    NPGUIListBoxAdvItem* GetHeadItem() const { return m_pHeadItem; }
    NPGUIListBoxAdvItem* GetTailItem() const { return m_pTailItem; }
    NPGUIListBoxAdvItem* GetItemTemplate() const { return m_pItemTemplate; }
    const std::vector<NPGUIListBoxAdvItem*>& GetItemPool() const { return m_ItemPool; }

    void ItemTackback();
    void ItemAllocate();
    void ItemAllocate(uint32_t index);

    void UpdateScrollRange() override;
    // The record index at `pos` (list pixels along the own axis), clamped
    // to the records; with no records the answer is kNoIndex.
    virtual uint32_t GetItemIndex(long pos) const;
    virtual uint32_t GetViewStart() const;
    virtual uint32_t GetViewFinal() const;
    // Total extent of all records along the own axis, in pixels.
    virtual int32_t GetItemPixel() const;

    void PerformLayout() override;
    void UpdateSelf(float dt) override;
    void RenderList() override;
    void RenderTail() override;
    void OnLoadProperty(NPGUIEventArgs& args) override;
    void OnLoadChildren(NPGUIEventArgs& args) override;
    void OnChildAdd(NPGUIEventArgs& args) override;
    void OnChildDel(NPGUIEventArgs& args) override;
    void OnRenderSZChanged(NPGUIEventArgs& args) override;
    void OnClientPDChanged(NPGUIEventArgs& args) override;
    void OnEventVScrollChanged(NPGUIEventArgs& args) override;
    void OnEventHScrollChanged(NPGUIEventArgs& args) override;
    void OnEventMouseClick(NPGUIEventArgs& args) override;
    void OnEventMouseRise(NPGUIEventArgs& args) override;

    int32_t m_iHorzGrap = 0;
    int32_t m_iVertGrap = 0;
    NPGUIFrameRef m_LightFrame;
    bool m_bLightFrameShow = true;
    bool m_bItemFreeSize = false;
    std::string m_strItemTemplate;
    std::string m_strHeadTemplate;
    std::string m_strTailTemplate;
    uint32_t m_uItemCount = 0; // XML "DebugCount" only; nothing reads it
    // Set when ListBoxHeadShow / ListBoxTailShow was raised; the page clears
    // them (after its reload or next page) to re-arm the event. While set,
    // the list rests with the head or tail in view.
    bool m_bHeadShow = false;
    bool m_bTailShow = false;

    template <class V>
    static void Properties(V& v)
    {
        v(NPGUIKey::HorzGrap, &NPGUIListBoxBase::m_iHorzGrap);
        v(NPGUIKey::VertGrap, &NPGUIListBoxBase::m_iVertGrap);
        v(NPGUIKey::LightFrame, &NPGUIListBoxBase::m_LightFrame);
        v(NPGUIKey::LightFrameShow, &NPGUIListBoxBase::m_bLightFrameShow);
        v(NPGUIKey::ItemFreeSize, &NPGUIListBoxBase::m_bItemFreeSize);
        v(NPGUIKey::ItemTemplate, &NPGUIListBoxBase::m_strItemTemplate);
        v(NPGUIKey::HeadTemplate, &NPGUIListBoxBase::m_strHeadTemplate);
        v(NPGUIKey::TailTemplate, &NPGUIListBoxBase::m_strTailTemplate);
        v(NPGUIKey::ItemCount, &NPGUIListBoxBase::m_uItemCount, NPGUIProp::kXml);
    }

protected:
    // The own axis: true for the column list.
    virtual bool IsVertical() const = 0;
    // ColCount / RowCount as stored.
    virtual uint32_t GetLaneCount() const = 0;
    // At least 1: a count of 0 from a file lays out as one lane.
    uint32_t GetLanes() const;
    bool IsFreeSize() const { return GetLanes() == 1 && m_bItemFreeSize; }
    // Extents of the item template along the own axis and across it.
    int32_t ItemMain() const;
    int32_t ItemCross() const;
    int32_t ItemExtent(uint32_t index) const; // record extent or ItemMain
    int32_t Gap() const { return IsVertical() ? m_iVertGrap : m_iHorzGrap; }
    int32_t PadLow() const { return IsVertical() ? m_ClientPD.top : m_ClientPD.left; }
    int32_t PadHigh() const { return IsVertical() ? m_ClientPD.bottom : m_ClientPD.right; }
    int32_t PadCross() const { return IsVertical() ? m_ClientPD.left : m_ClientPD.top; }
    int32_t ViewMain() const;
    int32_t ScrollValue() const { return IsVertical() ? m_iVScrollValue : m_iHScrollValue; }
    int32_t ScrollMax() const { return IsVertical() ? m_iVScrollMax : m_iHScrollMax; }
    int32_t HeadMain() const;
    int32_t TailMain() const;
    // Where the list rests: an uncovered head or tail whose event was
    // raised stays in view.
    int32_t RestLow() const;
    int32_t RestHigh() const;
    // Take-back, allocation, layout: after anything that changes which
    // records are in view.
    void Recycle();
    // Moves an item to (main, cross) list pixels and, when size is set, sizes it.
    void PlaceItem(NPGUIListBoxAdvItem& item, int32_t main, int32_t cross, const int32_t* size);
    NPOwned<NPGUIListBoxAdvItem> MakeItem(NPGUIListBoxAdvItem* from);
    // Whether the highlight covers a live item: selected ones and the one
    // that is, or holds, the desktop's capture.
    virtual bool IsItemLit(const NPGUIListBoxAdvItem& item, const NPGUIControl* capture) const;

private:
    void OnOwnAxisScrolled(NPGUIEventArgs& args);

    NPGUIListBoxItemFactory m_ItemFactory = nullptr;
    // Templates and items are not owned here: the templates by their class
    // list, the items (head, tail and pool) as children.
    NPGUIListBoxAdvItem* m_pItemTemplate = nullptr;
    NPGUIListBoxAdvItem* m_pHeadTemplate = nullptr;
    NPGUIListBoxAdvItem* m_pTailTemplate = nullptr;
    NPGUIListBoxAdvItem* m_pHeadItem = nullptr;
    NPGUIListBoxAdvItem* m_pTailItem = nullptr;
    std::vector<NPGUIListBoxAdvItem*> m_ItemPool;
    std::vector<ItemInfo> m_ItemInfos;
    // Free-size lists: ends[i], the far edge of record i from the first
    // record's start (the sum over k <= i of gap + extent), so that a scroll
    // step finds and places its records without walking every record
    // before them. Rebuilt when asked after the records, an extent, the gap
    // or the template's extent changed.
    const std::vector<int64_t>& ItemEnds() const;
    mutable std::vector<int64_t> m_ItemEnds;
    mutable bool m_bItemEndsStale = true;
    mutable bool m_bItemEndsRising = true; // no record's gap + extent is negative
    mutable int32_t m_iItemEndsGap = 0;
    mutable int32_t m_iItemEndsMain = 0;
};
