/*
 * Maps a scroll position to a range of record indexes and keeps pooled item controls bound to that
 * range. Added records, new extents, and changes of size, padding or scroll value end in Recycle,
 * which frees items out of view, binds free or new ones to uncovered records and lays them out.
 * Positions come from a fixed step or, in free-size lists, from the cached ends of ItemEnds; sums
 * are made in 64 bits and clamped to 32. UpdateSelf and OnEventMouseRise bring the list back to
 * its resting bounds. Handlers can run in the middle of these steps, so the pool and the records
 * may change under a loop.
 */
#include "NPGUIListBoxBase.h"

#include <algorithm>
#include <climits>

#include "NP2DSRenderUtil.h"
#include "NPGUIControlOfBody.h"
#include "NPGUIDesktop.h"

NP_IMPLEMENT_RTTI(NPGUIListBoxBase, NPGUIScrollable)

template class NPGUIPropertiesOf<NPGUIListBoxBase, NPGUIScrollable>;

namespace {
// Saturates instead of wrapping: a list longer than INT32_MAX pixels keeps a large positive
// extent, where a plain cast could turn it negative.
int32_t ClampToInt32(int64_t v)
{
    return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)));
}

bool IsEmptyArea(const NPRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// A missing control counts as 0 pixels, so HeadMain and TailMain need no null check. Fractions of
// a pixel are cut off.
int32_t MainExtentOf(const NPGUIControl* c, bool vertical)
{
    if (c == nullptr)
        return 0;
    const NPVector2 sz = c->m_RenderSZ.ToReal(c->m_bAcceptSZLS);
    return static_cast<int32_t>(vertical ? sz.y : sz.x);
}
} // namespace

NPGUIListBoxBase::NPGUIListBoxBase(NPGUIWindow* window) : NPGUIPropertiesOf(window)
{
    // Item controls are made by the list, never read from or written to
    // window files, and take no window ids.
    m_bOwnChildren = true;
}

NPGUIListBoxBase::~NPGUIListBoxBase() = default;

// ---------------------------------------------------------------- geometry

uint32_t NPGUIListBoxBase::GetLanes() const
{
    const uint32_t n = GetLaneCount();
    return n == 0 ? 1u : n;
}

int32_t NPGUIListBoxBase::ItemMain() const
{
    if (m_pItemTemplate == nullptr)
        return 0;
    const NPVector2 sz = m_pItemTemplate->m_RenderSZ.ToReal(m_pItemTemplate->m_bAcceptSZLS);
    return static_cast<int32_t>(IsVertical() ? sz.y : sz.x);
}

int32_t NPGUIListBoxBase::ItemCross() const
{
    if (m_pItemTemplate == nullptr)
        return 0;
    const NPVector2 sz = m_pItemTemplate->m_RenderSZ.ToReal(m_pItemTemplate->m_bAcceptSZLS);
    return static_cast<int32_t>(IsVertical() ? sz.x : sz.y);
}

// The index is not checked here; callers pass one below GetItemCount().
int32_t NPGUIListBoxBase::ItemExtent(uint32_t index) const
{
    const int32_t pixel = m_ItemInfos[index].m_iPixel;
    return pixel != 0 ? pixel : ItemMain();
}

int32_t NPGUIListBoxBase::ViewMain() const
{
    const NPVector2 sz = m_RenderSZ.ToReal(m_bAcceptSZLS);
    return static_cast<int32_t>(IsVertical() ? sz.y : sz.x);
}

int32_t NPGUIListBoxBase::HeadMain() const
{
    return MainExtentOf(m_pHeadItem, IsVertical());
}

int32_t NPGUIListBoxBase::TailMain() const
{
    return MainExtentOf(m_pTailItem, IsVertical());
}

// With a head of 40 pixels the list rests at -40 while m_bHeadShow is set, and at 0 once the page
// clears it.
int32_t NPGUIListBoxBase::RestLow() const
{
    return m_pHeadItem != nullptr && m_bHeadShow ? -HeadMain() : 0;
}

// With a scroll maximum of 300 and a tail of 50 the upper bound is 350 while m_bTailShow is set,
// and 300 otherwise.
int32_t NPGUIListBoxBase::RestHigh() const
{
    return m_pTailItem != nullptr && m_bTailShow ? ScrollMax() + TailMain() : ScrollMax();
}

// The gap counts after each record: with a gap of 5 and extents 20 and 30 the ends are 25 and 60,
// so record 1 starts at 25. The gap and template extent are compared with those of the last build
// because they can change without setting the stale flag. The reference is to the cache itself, so
// a later rebuild changes what it shows.
const std::vector<int64_t>& NPGUIListBoxBase::ItemEnds() const
{
    const int32_t gap = Gap(), main = ItemMain();
    if (m_bItemEndsStale || m_ItemEnds.size() != m_ItemInfos.size() || m_iItemEndsGap != gap ||
        m_iItemEndsMain != main) {
        m_ItemEnds.resize(m_ItemInfos.size());
        m_bItemEndsRising = true;
        int64_t end = 0;
        for (uint32_t i = 0; i < GetItemCount(); ++i) {
            const int64_t advance = static_cast<int64_t>(gap) + ItemExtent(i);
            // One negative advance makes the ends unsorted, and GetItemIndex must then give up its
            // binary search for a linear one.
            m_bItemEndsRising = m_bItemEndsRising && advance >= 0;
            end += advance;
            m_ItemEnds[i] = end;
        }
        m_iItemEndsGap = gap;
        m_iItemEndsMain = main;
        m_bItemEndsStale = false;
    }
    return m_ItemEnds;
}

int32_t NPGUIListBoxBase::GetItemPixel() const
{
    if (m_pItemTemplate == nullptr)
        return 0;
    const int64_t gap = Gap();
    if (IsFreeSize()) {
        const std::vector<int64_t>& ends = ItemEnds();
        return ClampToInt32(ends.empty() ? 0 : ends.back());
    }
    const uint32_t lanes = GetLanes();
    // Rounds up to whole lines: 7 records in 3 lanes give (7 + 2) / 3 = 3 lines. The last line
    // also counts its gap.
    const int64_t lines = (static_cast<int64_t>(GetItemCount()) + lanes - 1) / lanes;
    return ClampToInt32((ItemMain() + gap) * lines);
}

// Content of 500 pixels with paddings of 10 and 10 in a view of 200 gives a maximum of 320;
// content shorter than the view gives 0. The scroll value is left alone here, and UpdateSelf later
// moves one that is out of range back.
void NPGUIListBoxBase::UpdateScrollRange()
{
    const int32_t max =
        std::max<int32_t>(0, ClampToInt32(static_cast<int64_t>(GetItemPixel()) + PadLow() + PadHigh() - ViewMain()));
    if (IsVertical()) {
        m_iVScrollMax = max;
        m_iHScrollMax = 0;
    } else {
        m_iHScrollMax = max;
        m_iVScrollMax = 0;
    }
}

// The template is checked first, so without one the answer is 0 even when there are no records.
uint32_t NPGUIListBoxBase::GetItemIndex(long pos) const
{
    if (m_pItemTemplate == nullptr)
        return 0;
    const uint32_t n = GetItemCount();
    if (n == 0)
        return NPGUIListBoxAdvItem::kNoIndex;
    int64_t index = n;
    if (IsFreeSize()) {
        // The first record whose far edge, counted from the list's start
        // (PadLow - ScrollValue in list pixels), reaches pos: searched when
        // the edges only grow, as they do unless an extent or the gap is
        // negative.
        const std::vector<int64_t>& ends = ItemEnds();
        // With PadLow 10, a scroll value of 40 and pos 10, reach is 40; ends of 25 and 60 then
        // give record 1.
        const int64_t reach = static_cast<int64_t>(pos) - PadLow() + ScrollValue();
        const auto found = m_bItemEndsRising
                               ? std::lower_bound(ends.begin(), ends.end(), reach)
                               : std::find_if(ends.begin(), ends.end(), [reach](int64_t end) { return end >= reach; });
        index = found - ends.begin();
    } else {
        const int64_t step = static_cast<int64_t>(ItemMain()) + Gap();
        // Items of no extent all sit at the start.
        index = step > 0 ? GetLanes() * ((pos - PadLow() + static_cast<int64_t>(ScrollValue())) / step) : 0;
    }
    // A position past the last line answers the last record, and one before the first record, as
    // when scrolled beyond the head, answers 0.
    if (index >= n)
        return n - 1;
    return index < 0 ? 0u : static_cast<uint32_t>(index);
}

// With a template but no records, GetItemCount() - 1 wraps to the value of kNoIndex, so the result
// is kNoIndex. ItemTackback relies on this to free all live items of an emptied list.
uint32_t NPGUIListBoxBase::GetViewStart() const
{
    return std::min(GetItemIndex(PadLow()), GetItemCount() - 1);
}

// Adding lanes - 1 takes in the whole last line: with a step of 50, 2 lanes, no padding, a view of
// 200 and a scroll value of 120, the line starts at record 12 and the result is 13.
uint32_t NPGUIListBoxBase::GetViewFinal() const
{
    // In 64 bits: the no-record index plus the lanes must not wrap.
    const uint64_t last = static_cast<uint64_t>(GetItemIndex(ViewMain() - PadHigh())) + GetLanes() - 1;
    return static_cast<uint32_t>(std::min<uint64_t>(last, static_cast<uint32_t>(GetItemCount() - 1)));
}

// A null size leaves the item's own size as it is, which suits the head, the tail and fixed-size
// items. With a size, the cross extent still comes from the template.
void NPGUIListBoxBase::PlaceItem(NPGUIListBoxAdvItem& item, int32_t main, int32_t cross, const int32_t* size)
{
    const float x = static_cast<float>(IsVertical() ? cross : main);
    const float y = static_cast<float>(IsVertical() ? main : cross);
    item.SetRenderRealX(x);
    item.SetRenderRealY(y);
    if (size != nullptr) {
        item.SetRenderRealW(static_cast<float>(IsVertical() ? ItemCross() : *size));
        item.SetRenderRealH(static_cast<float>(IsVertical() ? *size : ItemCross()));
    }
}

void NPGUIListBoxBase::PerformLayout()
{
    if (m_pItemTemplate == nullptr)
        return;
    const int32_t main0 = PadLow();
    const int32_t cross0 = PadCross();
    // The head ends exactly where the first record starts, and the tail starts after the last
    // record's gap. Both move with PadLow.
    if (m_pHeadItem != nullptr)
        PlaceItem(*m_pHeadItem, main0 - HeadMain(), cross0, nullptr);
    if (m_pTailItem != nullptr)
        PlaceItem(*m_pTailItem, main0 + GetItemPixel(), cross0, nullptr);
    // Placing runs handlers: work on a copy of the live items.
    std::vector<NPGUIListBoxAdvItem*> live;
    // The index check keeps ItemExtent and the ends lookup below within the records.
    for (NPGUIListBoxAdvItem* item : m_ItemPool)
        if (item->IsLive() && item->m_uIndex < GetItemCount())
            live.push_back(item);
    if (IsFreeSize()) {
        // Each record starts where the one before it ends; items are placed
        // in index order.
        std::sort(live.begin(), live.end(),
                  [](const NPGUIListBoxAdvItem* a, const NPGUIListBoxAdvItem* b) { return a->m_uIndex < b->m_uIndex; });
        const std::vector<int64_t>& ends = ItemEnds();
        for (NPGUIListBoxAdvItem* item : live) {
            const uint32_t i = item->m_uIndex;
            const int32_t h = ItemExtent(i);
            PlaceItem(*item, ClampToInt32(main0 + (i == 0 ? 0 : ends[i - 1])), cross0, &h);
        }
        return;
    }
    const uint32_t lanes = GetLanes();
    const int64_t step = static_cast<int64_t>(ItemMain()) + Gap();
    for (NPGUIListBoxAdvItem* item : live) {
        const uint32_t i = item->m_uIndex;
        PlaceItem(*item, ClampToInt32(main0 + step * (i / lanes)),
                  ClampToInt32(cross0 + int64_t{ItemCross()} * (i % lanes)), nullptr);
    }
}

// ---------------------------------------------------------------- records

const NPGUIListBoxBase::ItemInfo* NPGUIListBoxBase::GetItemInfo(uint32_t index) const
{
    // The pointer is into the record vector, so it must not be kept across AddItem or DelItemAll.
    return index < m_ItemInfos.size() ? &m_ItemInfos[index] : nullptr;
}

void NPGUIListBoxBase::AddItem(uint32_t index, uint32_t count)
{
    if (index > GetItemCount())
        index = GetItemCount();
    m_ItemInfos.insert(m_ItemInfos.begin() + index, count, ItemInfo());
    m_bItemEndsStale = true;
    // Live items are renumbered before Recycle so that they stay with their records: after
    // inserting 2 records at 3, the item showing record 5 shows 7. Without this they would keep
    // old content under a new record, and no ListBoxItemShow would come to refresh it.
    for (NPGUIListBoxAdvItem* item : m_ItemPool)
        if (item->IsLive() && item->m_uIndex >= index)
            item->m_uIndex += count;
    UpdateScrollRange();
    Recycle();
}

void NPGUIListBoxBase::DelItemAll()
{
    // Items are collected first because DelChild changes the child list being walked. Each
    // deletion also reaches OnChildDel, which takes the item out of the pool.
    std::vector<NPGUIListBoxAdvItem*> items;
    for (size_t i = 0; i < GetChildCount(); ++i) {
        NPGUIListBoxAdvItem* item = dynamic_cast<NPGUIListBoxAdvItem*>(GetChild(i));
        if (item != nullptr && item != m_pHeadItem && item != m_pTailItem)
            items.push_back(item);
    }
    for (NPGUIListBoxAdvItem* item : items)
        DelChild(item, true);
    m_ItemPool.clear();
    m_ItemInfos.clear();
    m_bItemEndsStale = true;
    UpdateScrollRange();
    Refresh();
}

NPGUIListBoxAdvItem* NPGUIListBoxBase::GetItem(uint32_t index) const
{
    if (index == NPGUIListBoxAdvItem::kNoIndex)
        return nullptr;
    for (NPGUIListBoxAdvItem* item : m_ItemPool)
        if (item->IsLive() && item->m_uIndex == index)
            return item;
    return nullptr;
}

// A pixel of 0 returns the record to the template's extent. The value matters to free-size layout;
// lists with a fixed step keep using ItemMain.
void NPGUIListBoxBase::SetItemPixel(uint32_t index, int32_t pixel)
{
    if (index >= GetItemCount() || m_ItemInfos[index].m_iPixel == pixel)
        return;
    m_ItemInfos[index].m_iPixel = pixel;
    m_bItemEndsStale = true;
    UpdateScrollRange();
    Recycle();
}

void NPGUIListBoxBase::SetSelectedItem(uint32_t index, bool state)
{
    if (index >= GetItemCount() || m_ItemInfos[index].m_bSelected == state)
        return;
    if (state)
        for (ItemInfo& info : m_ItemInfos)
            info.m_bSelected = false;
    // Selection is single and sticky: asking to unselect the selected
    // record selects it again (and reports it again).
    m_ItemInfos[index].m_bSelected = true;
    Redraw();
    NPGUIEventArgs args(this);
    args.param1 = index;
    // Raised last, so a handler that reads the records already sees the new selection.
    HandleEvent(NPGUIEvent::ListBoxSelection, args);
}

// ---------------------------------------------------------------- recycling

void NPGUIListBoxBase::ItemTackback()
{
    const uint32_t s = GetViewStart();
    const uint32_t f = GetViewFinal();
    for (NPGUIListBoxAdvItem* item : m_ItemPool) {
        // A freed item stays a child and stays in the pool, keeping its content until ItemAllocate
        // binds it again.
        if (item->IsLive() && (item->m_uIndex < s || item->m_uIndex > f)) {
            item->m_bFree = true;
            item->m_uIndex = NPGUIListBoxAdvItem::kNoIndex;
        }
    }
}

void NPGUIListBoxBase::ItemAllocate()
{
    if (m_ItemInfos.empty() || m_pItemTemplate == nullptr)
        return;
    const uint32_t s = GetViewStart();
    const uint32_t f = GetViewFinal();
    if (s > f || f >= GetItemCount())
        return;
    // One flag per index in view, offset by s, so that covered records are found in a single pass
    // over the pool. For records 4 to 13 there are 10 flags, and record 6 uses flag 2.
    std::vector<bool> shown(static_cast<size_t>(f - s) + 1, false);
    for (const NPGUIListBoxAdvItem* item : m_ItemPool)
        if (item->IsLive() && item->m_uIndex >= s && item->m_uIndex <= f)
            shown[item->m_uIndex - s] = true;
    for (uint32_t i = s; i <= f; ++i) {
        if (!shown[i - s])
            ItemAllocate(i);
        if (i == f)
            break; // f may be the largest index
    }
}

// Without a factory, or when the factory returns null, a plain item is made for this list's
// window. Either way the content is then cloned from the template.
NPOwned<NPGUIListBoxAdvItem> NPGUIListBoxBase::MakeItem(NPGUIListBoxAdvItem* from)
{
    NPOwned<NPGUIListBoxAdvItem> item = m_ItemFactory != nullptr ? m_ItemFactory() : nullptr;
    if (!item)
        item = NPMakeOwned<NPGUIListBoxAdvItem>(GetWindow());
    item->CloneFrom(from);
    return item;
}

void NPGUIListBoxBase::ItemAllocate(uint32_t index)
{
    // The item-show handler of an earlier index may have emptied the list
    // or recycled it already.
    if (m_pItemTemplate == nullptr || index >= GetItemCount() || GetItem(index) != nullptr)
        return;
    NPGUIListBoxAdvItem* item = nullptr;
    for (NPGUIListBoxAdvItem* candidate : m_ItemPool)
        if (candidate->m_bFree) {
            item = candidate;
            break;
        }
    if (item == nullptr) {
        NPOwned<NPGUIListBoxAdvItem> made = MakeItem(m_pItemTemplate);
        item = made.get();
        // The pool holds a plain pointer while ownership passes to the child list through
        // AddChild; OnChildDel removes the pointer when the child goes.
        m_ItemPool.push_back(item);
        AddChild(NPGUIControlOwned(made.release()), true);
    }
    // The item is bound before the event, so GetItem(index) finds it inside the handler and a
    // nested Recycle does not allocate the same record twice.
    item->m_uIndex = index;
    item->m_bFree = false;
    NPGUIEventArgs args(this);
    args.param1 = index;
    args.other = item;
    HandleEvent(NPGUIEvent::ListBoxItemShow, args);
}

void NPGUIListBoxBase::Recycle()
{
    // Taking back comes first so that items leaving the view can be reused at once; in the other
    // order scrolling would create more controls than it needs.
    ItemTackback();
    ItemAllocate();
    Refresh();
}

// ---------------------------------------------------------------- events

void NPGUIListBoxBase::OnLoadProperty(NPGUIEventArgs& args)
{
    const auto find = [](const std::string& name) {
        // A template of another class fails the cast and counts as no template. Without an item
        // template the list makes no items and does no layout.
        return name.empty() ? nullptr : dynamic_cast<NPGUIListBoxAdvItem*>(NPGUIListBoxAdvItem::sGetTemplate(name));
    };
    m_pItemTemplate = find(m_strItemTemplate);
    m_pHeadTemplate = find(m_strHeadTemplate);
    m_pTailTemplate = find(m_strTailTemplate);
    NPGUIScrollable::OnLoadProperty(args);
}

void NPGUIListBoxBase::OnLoadChildren(NPGUIEventArgs& args)
{
    NPGUIScrollable::OnLoadChildren(args);
    // The item field is a reference to the member, so one loop can replace both head and tail. Any
    // earlier one is deleted first, so loading again does not leave two.
    struct
    {
        NPGUIListBoxAdvItem*& item;
        NPGUIListBoxAdvItem* from;
    } ends[] = {{m_pHeadItem, m_pHeadTemplate}, {m_pTailItem, m_pTailTemplate}};
    for (auto& end : ends) {
        if (end.item != nullptr)
            DelChild(end.item, true); // clears the member through OnChildDel
        if (end.from == nullptr)
            continue;
        // Head and tail are plain items even when a factory is set. They do not enter the pool, so
        // recycling cannot give them a record.
        NPOwned<NPGUIListBoxAdvItem> made = NPMakeOwned<NPGUIListBoxAdvItem>(GetWindow());
        made->CloneFrom(end.from);
        end.item = made.get();
        AddChild(NPGUIControlOwned(made.release()), true);
    }
}

void NPGUIListBoxBase::OnChildAdd(NPGUIEventArgs& args)
{
    // A control added while the list is scrolled takes over the current offset on the own axis;
    // otherwise it would appear shifted against its neighbours until the next scroll.
    if (NPGUIControl* c = args.other) {
        const NPVector2 o = c->GetScrollOffset();
        c->SetScrollOffset(IsVertical() ? NPVector2(o.x, static_cast<float>(m_iVScrollValue))
                                        : NPVector2(static_cast<float>(m_iHScrollValue), o.y));
        c->RecalcRecur();
    }
    NPGUIScrollable::OnChildAdd(args);
}

void NPGUIListBoxBase::OnChildDel(NPGUIEventArgs& args)
{
    NPGUIScrollable::OnChildDel(args);
    if (args.other == nullptr)
        return;
    // Runs for deletions from any caller, so the pool, head and tail pointers do not outlive their
    // controls. Loops over the pool must expect it to shrink here.
    m_ItemPool.erase(std::remove(m_ItemPool.begin(), m_ItemPool.end(), args.other), m_ItemPool.end());
    if (args.other == m_pHeadItem)
        m_pHeadItem = nullptr;
    if (args.other == m_pTailItem)
        m_pTailItem = nullptr;
}

void NPGUIListBoxBase::OnRenderSZChanged(NPGUIEventArgs& args)
{
    NPGUIControl::OnRenderSZChanged(args);
    // The range and the visible records both depend on the view size, so both are worked out
    // again.
    UpdateScrollRange();
    Recycle();
}

void NPGUIListBoxBase::OnClientPDChanged(NPGUIEventArgs& args)
{
    NPGUIControl::OnClientPDChanged(args);
    UpdateScrollRange();
    Recycle();
}

void NPGUIListBoxBase::OnEventVScrollChanged(NPGUIEventArgs& args)
{
    NPGUIScrollable::OnEventVScrollChanged(args);
    // A scroll event from another control, such as one inside an item, must not recycle this list.
    if (args.sender != this)
        return;
    Recycle();
    if (IsVertical())
        OnOwnAxisScrolled(args);
}

void NPGUIListBoxBase::OnEventHScrollChanged(NPGUIEventArgs& args)
{
    NPGUIScrollable::OnEventHScrollChanged(args);
    if (args.sender != this)
        return;
    Recycle();
    if (!IsVertical())
        OnOwnAxisScrolled(args);
}

void NPGUIListBoxBase::OnOwnAxisScrolled(NPGUIEventArgs& args)
{
    const int32_t value = ScrollValue();
    // The pull must go past the whole head: with 40 pixels, -41 raises the event and -40 does not.
    // The flag is set before the event, so it fires once per arming and a handler may clear it
    // straight away.
    if (m_pHeadItem != nullptr && m_pHeadItem->m_bVisible && !m_bHeadShow && value < -HeadMain()) {
        m_bHeadShow = true;
        HandleEvent(NPGUIEvent::ListBoxHeadShow, args);
    }
    if (m_pTailItem != nullptr && m_pTailItem->m_bVisible && !m_bTailShow &&
        static_cast<int64_t>(value) > static_cast<int64_t>(ScrollMax()) + TailMain()) {
        m_bTailShow = true;
        HandleEvent(NPGUIEvent::ListBoxTailShow, args);
    }
}

void NPGUIListBoxBase::OnEventMouseClick(NPGUIEventArgs& args)
{
    // Climbs from the clicked control to the direct child of the list that holds it. A click on
    // the list itself ends at null and selects nothing.
    NPGUIControl* c = args.sender;
    while (c != nullptr && c->GetParent() != this)
        c = c->GetParent();
    NPGUIListBoxAdvItem* item = dynamic_cast<NPGUIListBoxAdvItem*>(c);
    if (item == nullptr || item == m_pHeadItem || item == m_pTailItem || !item->IsLive())
        return;
    const ItemInfo* info = GetItemInfo(item->m_uIndex);
    // Clicking the selected record asks to unselect it, which SetSelectedItem turns into selecting
    // and reporting it again.
    if (info != nullptr)
        SetSelectedItem(item->m_uIndex, !info->m_bSelected);
}

void NPGUIListBoxBase::UpdateSelf(float dt)
{
    // Only the own axis moves; its resting bounds keep a held head or tail
    // in view.
    NPGUIControl::UpdateSelf(dt);
    NPGUIActorKeyCtrlScroll& ctrl =
        IsVertical() ? static_cast<NPGUIActorKeyCtrlScroll&>(*m_vScrollCtrl) : *m_hScrollCtrl;
    ctrl.Update(dt);
    // While the list holds the capture, the timers run and no snapping starts, so the list does
    // not pull against the finger.
    if (HoldsCapture()) {
        m_fIdleTime += dt;
        m_fDragTime += dt;
        return;
    }
    if (ctrl.IsPlaying())
        return;
    const int32_t low = RestLow();
    const int32_t high = RestHigh();
    const int32_t v = ScrollValue();
    const bool vertical = IsVertical();
    // Outside the bounds the nearest one is the target: 350 with a high of 300 gives 300. Inside
    // them the target equals v, and just the scroll bar fade remains to be started.
    const int32_t target = v < low ? low : (v > high ? high : v);
    if (target != v) {
        if (vertical)
            SetVScrollValueAnim(target, kSnapFrames, low, high);
        else
            SetHScrollValueAnim(target, kSnapFrames, low, high);
        return;
    }
    const bool autoHide = vertical ? m_bVScrollAutoHide : m_bHScrollAutoHide;
    const float alpha = vertical ? m_fVScrollAlpha : m_fHScrollAlpha;
    if (autoHide && alpha != 0.0f) {
        if (vertical)
            SetVScrollAlphaAnim();
        else
            SetHScrollAlphaAnim();
    }
}

void NPGUIListBoxBase::OnEventMouseRise(NPGUIEventArgs& args)
{
    (void)args;
    Redraw();
    const bool vertical = IsVertical();
    // A throw needs a drag that did not pause before release; the drag time check also keeps the
    // division below from dividing by zero. After a pause nothing starts here, and UpdateSelf
    // brings back a list left out of bounds.
    if (m_fIdleTime < kPauseSeconds && m_fDragTime > 0.0f && (vertical ? m_bVScroll : m_bHScroll)) {
        const int32_t low = RestLow();
        const int32_t high = RestHigh();
        const int32_t v = ScrollValue();
        int32_t target = 0;
        int32_t frames = kSnapFrames;
        if (v < low) {
            target = low;
        } else if (v > high) {
            target = high;
        } else {
            // Half the average finger speed in pixels per second.
            const float drag = vertical ? m_DragDistance.y : m_DragDistance.x;
            // A drag of -300 pixels in 0.5 seconds is -600 per second, so the target is v + 300
            // and the content goes on in the finger's direction.
            target = v - static_cast<int32_t>(drag / m_fDragTime) / 2;
            frames = kThrowFrames;
        }
        if (vertical)
            SetVScrollValueAnim(target, frames, low, high);
        else
            SetHScrollValueAnim(target, frames, low, high);
    }
    // Cleared whether or not a throw started, so that the next drag is measured from zero.
    m_fDragTime = m_fIdleTime = 0.0f;
    m_DragDistance = NPVector2(0.0f, 0.0f);
}

// ---------------------------------------------------------------- drawing

void NPGUIListBoxBase::RenderList()
{
    for (int side = 0; side < 2; ++side) {
        // Read afresh: rendering the head may have run handlers.
        NPGUIListBoxAdvItem* end = side == 0 ? m_pHeadItem : m_pTailItem;
        if (end == nullptr || !end->m_bVisible)
            continue;
        // The head and tail exist however far they are scrolled off, so they are skipped when
        // nothing of them is inside the clip.
        if (IsEmptyArea(end->GetClipedRealRTAbs().GetIntersection(end->GetRenderRealRTAbs())))
            continue;
        end->Render();
    }
    // By index: a render handler that deletes an item shrinks the pool
    // under the loop.
    for (size_t i = 0; i < m_ItemPool.size(); ++i) {
        NPGUIListBoxAdvItem* item = m_ItemPool[i];
        if (item->IsLive() && item->m_bVisible)
            item->Render();
    }
}

bool NPGUIListBoxBase::IsItemLit(const NPGUIListBoxAdvItem& item, const NPGUIControl* capture) const
{
    const ItemInfo* info = GetItemInfo(item.m_uIndex);
    if (info != nullptr && info->m_bSelected)
        return true;
    return capture != nullptr && (capture == &item || item.WasDescendant(capture));
}

void NPGUIListBoxBase::RenderTail()
{
    NPGUIScrollable::RenderTail();
    if (!m_bLightFrameShow || m_LightFrame.GetFrame() == nullptr)
        return;
    const NPGUIControl* capture =
        NPGUIDesktop::sInstance != nullptr ? NPGUIDesktop::sInstance->GetCatchCtrl() : nullptr;
    const NPRect previous = NP2DSRenderUtil::GetClipRT();
    // Narrowing the clip to the list's text area cuts the frame of an item that is partly scrolled
    // out. The previous clip must be put back after the loop, or later drawing would be cut too.
    NP2DSRenderUtil::SetClipRT(GetRenderTextRTAbs().GetIntersection(GetClipedRealRTAbs()));
    for (NPGUIListBoxAdvItem* item : m_ItemPool) {
        if (!item->IsLive())
            continue;
        if (!IsItemLit(*item, capture))
            continue;
        const NPVector2 pt = item->m_RenderPT.ToReal(item->m_bAcceptPTLS);
        const NPVector2 sz = item->m_RenderSZ.ToReal(item->m_bAcceptSZLS);
        const NPVector2 off = item->GetScrollOffset();
        // Item positions do not include scrolling, so the offset is taken off: an item at 120 with
        // an offset of 100 gets its frame at 20.
        const int l = static_cast<int>(pt.x - off.x);
        const int t = static_cast<int>(pt.y - off.y);
        DrawFrame(NPRect(l, t, l + static_cast<int>(sz.x), t + static_cast<int>(sz.y)), NPColor::White, m_LightFrame,
                  0);
    }
    NP2DSRenderUtil::SetClipRT(previous);
}
