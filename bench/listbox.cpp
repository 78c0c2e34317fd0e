// Scroll steps per second of a column list box of 2,000 records scrolled
// from top to bottom in small steps, against a scroll panel holding 2,000
// clones of the same item (the baseline), both 200 x 400 pixels with items
// of 200 x 40 (a nine-slice back frame and two pictures each). A step sets
// the scroll value (what a drag does) and runs the desktop's Update and
// Render; every step ends with the batcher's Clear, not a flush, so the GPU
// takes no part. "ratio" is the list's rate over the panel's.

#include <chrono>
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
constexpr int kRecords = 2000;
constexpr int kItemW = 200;
constexpr int kItemH = 40;
constexpr int kViewH = 400;
constexpr int kMax = kRecords * kItemH - kViewH; // the scroll range of both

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

// One pass from the top to the bottom in steps of `step` pixels.
Result Pass(NPGUIDesktop& desktop, NPGUIScrollable& view, int step)
{
    using Clock = std::chrono::steady_clock;
    NP2DSRenderStep& batch = *NP2DSRenderStep::sInstance;
    view.SetVScrollValue(0);
    desktop.Update(0.0f);
    desktop.Render();
    batch.Clear();
    Result r;
    long steps = 0;
    double elapsed = 0;
    for (int v = step; v < kMax + step; v += step) {
        const auto start = Clock::now();
        view.SetVScrollValue(v < kMax ? v : kMax);
        desktop.Update(0.0f);
        desktop.Render();
        elapsed += std::chrono::duration<double>(Clock::now() - start).count();
        r.primitives = batch.GetDrawSequence();
        batch.Clear();
        ++steps;
    }
    r.stepsPerSecond = static_cast<double>(steps) / elapsed;
    return r;
}

// The absolute bottom edge of a control, in pixels.
float BottomOf(NPGUIControl& c)
{
    return c.GetRenderRealPTAbs().y + c.m_RenderSZ.ToReal(c.m_bAcceptSZLS).y;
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

    // Each side alone in its own window, so that one never costs the other.
    auto* listWindow = static_cast<BenchWindow*>(desktop.AddChild(NPMakeOwned<BenchWindow>(), true));
    Place(*listWindow, 0, 0, kWidth, kHeight);
    auto* list = static_cast<NPGUIListBoxCol*>(listWindow->AddChild(NPGUIListBoxCol::NewControl(), true));
    Place(*list, 100, 100, kItemW, kViewH);
    list->m_strItemTemplate = "BenchItem";
    list->LoadXmlChildren(nullptr); // resolves the template as a window file does
    list->AddItem(0, kRecords);

    NPGUIControl* panelWindow = desktop.AddChild(NPMakeOwned<NPGUIWindow>(), true);
    Place(*panelWindow, 0, 0, kWidth, kHeight);
    auto* panel = static_cast<NPGUIScrollPanel*>(panelWindow->AddChild(NPGUIScrollPanel::NewControl(), true));
    Place(*panel, 100, 100, kItemW, kViewH);
    NPGUIControl* last = nullptr;
    for (int i = 0; i < kRecords; ++i) {
        last = panel->AddChild(itemTemplate->Clone(), true);
        Place(*last, 0, static_cast<float>(i * kItemH), kItemW, kItemH);
    }

    std::vector<double> listRates, panelRates, ratios;
    Result listResult, panelResult;
    for (int run = 0; run <= runs; ++run) { // run 0 warms up
        listWindow->SetVisible(true);
        panelWindow->SetVisible(false);
        listResult = Pass(desktop, *list, step);
        listWindow->SetVisible(false);
        panelWindow->SetVisible(true);
        panelResult = Pass(desktop, *panel, step);
        if (run == 0)
            continue;
        listRates.push_back(listResult.stepsPerSecond);
        panelRates.push_back(panelResult.stepsPerSecond);
        ratios.push_back(listResult.stepsPerSecond / panelResult.stepsPerSecond);
    }

    int status = 0;
    // Both end at the bottom with the same picture: the last record's item
    // on the view's bottom edge, every record handed out on the way, and the
    // same primitives (the window, the view and ten visible items).
    NPGUIListBoxAdvItem* lastItem = list->GetItem(kRecords - 1);
    const float viewBottom = 100.0f + kViewH;
    if (lastItem == nullptr || BottomOf(*lastItem) != viewBottom || BottomOf(*last) != viewBottom) {
        std::fprintf(stderr, "wrong end: the last record is not at the bottom of the view\n");
        status = 1;
    }
    if (listWindow->shown.size() != static_cast<size_t>(kRecords)) {
        std::fprintf(stderr, "wrong list: %zu of %d records shown\n", listWindow->shown.size(), kRecords);
        status = 1;
    }
    const int expected = (2 + kViewH / kItemH * 3) * 9;
    if (listResult.primitives != expected || panelResult.primitives != expected) {
        std::fprintf(stderr, "wrong frame: %d primitives from the list, %d from the panel, %d expected\n",
                     listResult.primitives, panelResult.primitives, expected);
        status = 1;
    }
    if (list->GetItemPool().size() > static_cast<size_t>(kViewH / kItemH + 1)) {
        std::fprintf(stderr, "the list made %zu item controls for a view of %d\n", list->GetItemPool().size(),
                     kViewH / kItemH);
        status = 1;
    }
    const double ratio = Median(ratios);
    std::printf("records: %d, step: %d px, steps per pass: %d\n", kRecords, step, (kMax + step - 1) / step);
    std::printf("list box: %.0f steps/s (median of %d), %zu item controls\n", Median(listRates), runs,
                list->GetItemPool().size());
    std::printf("scroll panel: %.0f steps/s (median of %d), %d item controls\n", Median(panelRates), runs, kRecords);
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
