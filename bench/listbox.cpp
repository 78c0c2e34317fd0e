// Scroll steps per second of a column list box scrolled from top to bottom
// in small steps, with 200, 2,000 and 20,000 records, against a scroll
// panel holding one clone of the same item per record (the baseline; not
// for 20,000, which would take minutes to build and scroll), both 200 x 400
// pixels with items of 200 x 40 (a nine-slice back frame and two pictures
// each). A step sets the scroll value (what a drag does) and runs the
// desktop's Update and Render; every step ends with the batcher's Clear,
// not a flush, so the GPU takes no part. Passes are timed in the thread's
// processor time, the two sides taking turns. A list step must cost the
// same whatever the record count: printed is each count's rate over the
// rate at 200 records. "ratio" is the list's rate over the panel's at
// 2,000 records.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchFiles.h"
#include "BenchGL.h"
#include "BenchUtil.h"
#include "NP2DSLib.h"
#include "NP2DSRenderStep.h"
#include "NPConfig.h"
#include "NPGUIClassTable.h"
#include "NPGUIDesktop.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIPicture.h"
#include "NPGUIScrollPanel.h"
#include "NPGUITemplateList.h"
#include "NPGUIWindow.h"
#include "NPRender.h"

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kItemW = 200;
constexpr int kItemH = 40;
constexpr int kViewH = 400;
// Record counts of the runs; the panel baseline only up to kPanelRecords.
constexpr int kRecordCounts[] = {200, 2000, 20000};
constexpr int kPanelRecords = 2000;

void Place(NPGUIControl& c, float x, float y, float w, float h)
{
    c.m_bAcceptPTLS = true;
    c.m_bAcceptSZLS = true;
    c.m_RenderPT = NPGUIUnitVec2::ToUnit(true, NPVector2(x, y));
    c.m_RenderSZ = NPGUIUnitVec2::ToUnit(true, NPVector2(w, h));
    c.SetBackFrame(NPGUIFrameRef(0, 0));
    c.RecalcRecur();
}

// The item: a framed 200 x 40 panel with two framed pictures.
NPGUIControl* AddItemTemplate()
{
    NPGUIControl* item = NPGUIListBoxAdvItem::sTemplates().Add(NPGUIListBoxAdvItem::NewControl());
    item->SetName("BenchItem");
    item->m_bTemplate = true;
    Place(*item, 0, 0, kItemW, kItemH);
    for (int i = 0; i < 2; ++i)
        Place(*item->AddChild(NPGUIPicture::NewControl(), true), static_cast<float>(4 + i * 40), 4, 32, 32);
    return item;
}

// Counts the records the list handed out.
class BenchWindow : public NPGUIWindow
{
public:
    void OnEventListBoxItemShow(NPGUIEventArgs& args) override { shown.insert(args.param1); }
    std::set<uint32_t> shown;
};

struct Result
{
    double stepsPerSecond = 0;
    int primitives = 0; // of the last step, as the batcher counted them
};

// One pass from the top to the bottom of a scroll range of `max` pixels in
// steps of `step` pixels.
Result Pass(NPGUIDesktop& desktop, NPGUIScrollable& view, int max, int step)
{
    NP2DSRenderStep& batch = *NP2DSRenderStep::sInstance;
    view.SetVScrollValue(0);
    desktop.Update(0.0f);
    desktop.Render();
    batch.Clear();
    Result r;
    long steps = 0;
    const double start = ThreadSeconds();
    for (int v = step; v < max + step; v += step) {
        view.SetVScrollValue(v < max ? v : max);
        desktop.Update(0.0f);
        desktop.Render();
        r.primitives = batch.GetDrawSequence();
        batch.Clear();
        ++steps;
    }
    r.stepsPerSecond = static_cast<double>(steps) / (ThreadSeconds() - start);
    return r;
}

// The absolute bottom edge of a control, in pixels.
float BottomOf(NPGUIControl& c)
{
    return c.GetRenderRealPTAbs().y + c.m_RenderSZ.ToReal(c.m_bAcceptSZLS).y;
}

// A column list of `records` records over the bench item, alone in its own
// window. With freeSize each record keeps its own extent (0: the item's), as
// lists of items of differing heights do; every extent is the item's here,
// so both lists lay out alike.
BenchWindow* AddList(NPGUIDesktop& desktop, int records, bool freeSize, NPGUIListBoxCol*& list)
{
    auto* window = static_cast<BenchWindow*>(desktop.AddChild(NPMakeOwned<BenchWindow>(), true));
    Place(*window, 0, 0, kWidth, kHeight);
    list = static_cast<NPGUIListBoxCol*>(window->AddChild(NPGUIListBoxCol::NewControl(), true));
    Place(*list, 100, 100, kItemW, kViewH);
    list->m_strItemTemplate = "BenchItem";
    list->m_bItemFreeSize = freeSize;
    list->LoadXmlChildren(nullptr); // resolves the template as a window file does
    list->AddItem(0, static_cast<uint32_t>(records));
    return window;
}

// The lists (fixed and free extents) and, for counts up to kPanelRecords,
// the panel of `records` records: each side alone in its own window, so
// that one never costs the other. The sides' passes take turns, the side
// that goes first rotating. False when a check fails.
bool RunCount(NPGUIDesktop& desktop, NPGUIControl& itemTemplate, int records, int runs, int step, double listRate[2],
              double& ratio)
{
    const int max = records * kItemH - kViewH; // the scroll range of every side
    struct Side
    {
        const char* name;
        NPGUIControl* window;
        NPGUIScrollable* view;
        NPGUIListBoxCol* list; // null for the panel
        std::vector<double> rates;
        Result last;
    };
    std::vector<Side> sides;
    for (bool freeSize : {false, true}) {
        NPGUIListBoxCol* list = nullptr;
        NPGUIControl* window = AddList(desktop, records, freeSize, list);
        sides.push_back({freeSize ? "list box, free extents" : "list box", window, list, list, {}, {}});
    }
    NPGUIControl* lastClone = nullptr;
    if (records <= kPanelRecords) {
        NPGUIControl* window = desktop.AddChild(NPMakeOwned<NPGUIWindow>(), true);
        Place(*window, 0, 0, kWidth, kHeight);
        auto* panel = static_cast<NPGUIScrollPanel*>(window->AddChild(NPGUIScrollPanel::NewControl(), true));
        Place(*panel, 100, 100, kItemW, kViewH);
        for (int i = 0; i < records; ++i) {
            lastClone = panel->AddChild(itemTemplate.Clone(), true);
            Place(*lastClone, 0, static_cast<float>(i * kItemH), kItemW, kItemH);
        }
        sides.push_back({"scroll panel", window, panel, nullptr, {}, {}});
    }

    std::vector<double> ratios;
    for (int run = 0; run <= runs; ++run) { // run 0 warms up
        for (size_t turn = 0; turn < sides.size(); ++turn) {
            Side& side = sides[(static_cast<size_t>(run) + turn) % sides.size()];
            for (Side& other : sides)
                other.window->SetVisible(&other == &side);
            side.last = Pass(desktop, *side.view, max, step);
            if (run > 0)
                side.rates.push_back(side.last.stepsPerSecond);
        }
        if (run > 0 && sides.size() > 2)
            ratios.push_back(sides[0].last.stepsPerSecond / sides[2].last.stepsPerSecond);
    }

    bool ok = true;
    // Every side ends at the bottom with the same picture: the last record's
    // item on the view's bottom edge, every record handed out on the way,
    // and the same primitives (the window, the view and ten visible items).
    const float viewBottom = 100.0f + kViewH;
    const int expected = (2 + kViewH / kItemH * 3) * 9;
    for (const Side& side : sides) {
        const NPGUIControl* last =
            side.list != nullptr ? side.list->GetItem(static_cast<uint32_t>(records - 1)) : lastClone;
        if (last == nullptr || BottomOf(*const_cast<NPGUIControl*>(last)) != viewBottom) {
            std::fprintf(stderr, "%s: the last record is not at the bottom of the view\n", side.name);
            ok = false;
        }
        if (side.last.primitives != expected) {
            std::fprintf(stderr, "%s: %d primitives, %d expected\n", side.name, side.last.primitives, expected);
            ok = false;
        }
        if (side.list == nullptr)
            continue;
        const auto& shown = static_cast<BenchWindow*>(side.window)->shown;
        if (shown.size() != static_cast<size_t>(records)) {
            std::fprintf(stderr, "%s: %zu of %d records shown\n", side.name, shown.size(), records);
            ok = false;
        }
        if (side.list->GetItemPool().size() > static_cast<size_t>(kViewH / kItemH + 1)) {
            std::fprintf(stderr, "%s: %zu item controls for a view of %d\n", side.name, side.list->GetItemPool().size(),
                         kViewH / kItemH);
            ok = false;
        }
    }
    std::printf("records: %d, step: %d px, steps per pass: %d, medians of %d passes\n", records, step,
                (max + step - 1) / step, runs);
    for (const Side& side : sides)
        std::printf("  %-22s %8.0f steps/s, %zu item controls\n", side.name, Median(side.rates),
                    side.list != nullptr ? side.list->GetItemPool().size() : static_cast<size_t>(records));
    listRate[0] = Median(sides[0].rates);
    listRate[1] = Median(sides[1].rates);
    if (!ratios.empty()) {
        ratio = Median(ratios);
        std::printf("  list box over scroll panel: %.2f\n", ratio);
    }
    for (const Side& side : sides)
        desktop.DelChild(side.window, true);
    return ok;
}

} // namespace

// --smoke: one pass each in large steps, with the same checks.
int main(int argc, char** argv)
{
    const bool smoke = SmokeRun(argc, argv);
    const int runs = smoke ? 1 : 3;
    const int step = smoke ? 400 : 16;
    BenchGLWindow glWindow("listbox", kWidth, kHeight, 0);
    if (!glWindow.IsReady())
        return 1;
    char folder[] = "/tmp/lumora-listbox-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string root = std::string(folder) + "/";
    WriteNineSliceFrameAssets(root);

    NPRender::Init();
    NPRender::SetResolutionW(kWidth);
    NPRender::SetResolutionH(kHeight);
    NPConfig::m2DSResourceMeta = root;
    NPConfig::mGUIDesktop = NPVector2(kWidth, kHeight);
    NPConfig::mOriDesktop = NPVector2(kWidth, kHeight);
    NP2DSLib::Init();
    NPGUIClassTable::RegisterFactories();
    NPGUIDesktop::Init();
    NPGUIDesktop& desktop = *NPGUIDesktop::sInstance;
    NPGUIControl* itemTemplate = AddItemTemplate();

    int status = 0;
    double ratio = 0;
    std::vector<double> rates[2]; // fixed and free extents, by count
    for (int records : kRecordCounts) {
        double rate[2] = {0, 0}, countRatio = 0;
        if (!RunCount(desktop, *itemTemplate, records, runs, step, rate, countRatio))
            status = 1;
        if (records == kPanelRecords)
            ratio = countRatio;
        rates[0].push_back(rate[0]);
        rates[1].push_back(rate[1]);
    }
    // A step's cost at each count over its cost at the first: 1 when the
    // record count costs nothing.
    for (int kind = 0; kind < 2; ++kind) {
        std::printf("%s, step cost against %d records:", kind == 0 ? "list box" : "list box with free extents",
                    kRecordCounts[0]);
        for (size_t i = 0; i < rates[kind].size(); ++i)
            std::printf(" %d: %.2f%s", kRecordCounts[i], rates[kind][0] / rates[kind][i],
                        i + 1 < rates[kind].size() ? "," : "\n");
    }
    std::printf("ratio: %.2f\n", ratio);
    if (!smoke && ratio < 5.0) {
        std::fprintf(stderr, "the list box is less than 5 times faster than the panel\n");
        status = 1;
    }

    NPGUIDesktop::ShutDown();
    NPGUIListBoxAdvItem::sDelTemplateList();
    NPGUIControl::ClearControlFactories();
    NP2DSLib::ShutDown();
    NPRender::ShutDown();
    for (const char* name : {"tex.bmp", "img.xml", "frames.xml", "2DSResource.meta"})
        std::remove((root + name).c_str());
    rmdir(folder);
    return status;
}
