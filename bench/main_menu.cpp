// Frames per second of the main menu while its quick-mode friend ranking
// ("RankBox1_ListBoxCol") is scrolled from top to bottom in small steps,
// with 1,000 rows and, in the same run, with 30 rows (the baseline). The page
// comes from the bundle's layout through the game's page registry, on a
// hidden 960 x 640 GL window; a frame sets the scroll value (what a drag
// does), then runs the desktop's Update and Render and flushes the batch to
// GL (glFinish, swap). A tenth of the rows count a heart cool-down down, as
// friends' rows do. "ratio" is the 1,000-row rate over the 30-row rate; a
// list that only ever lays out and draws the rows in view keeps it near 1.
//
//   bench_main_menu [--smoke]      (LUMORA_BUNDLE: the built bundle)

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <GLES2/gl2.h>

#include "BenchGL.h"
#include "BenchUtil.h"
#include "GameData.h"
#include "GamePages.h"
#include "GameSave.h"
#include "ItemData.h"
#include "NP2DSLib.h"
#include "NP2DSRenderStep.h"
#include "NPConfig.h"
#include "NPGUIControl.h"
#include "NPGUIDesktop.h"
#include "NPGUILabel.h"
#include "NPGUILib.h"
#include "NPGUIListBoxCol.h"
#include "NPRender.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "RankItemVisual.h"
#include "SplashUIImp.h"
#include "TutorialManager.h"

namespace {

using MenuBenchClock = std::chrono::steady_clock;
using Lumora::SplashUI;
using Lumora::SplashUIImp;

constexpr int kMenuBenchWidth = 960;
constexpr int kMenuBenchHeight = 640;
constexpr int kMenuBenchManyRows = 1000;
constexpr int kMenuBenchFewRows = 30;

std::string MenuBenchRowId(int rank)
{
    return "f" + std::to_string(rank);
}

// Friend rows ranked 1..count; every tenth cools down from a heart.
void FillRanking(SplashUIImp& page, SplashUI::RankDataPack& rows, int count)
{
    rows.Clear();
    for (int rank = 1; rank <= count; ++rank) {
        SplashUI::RankData& row = rows.Add(1, SplashUI::ROW_FRIEND);
        row.rank = rank;
        row.playerId = MenuBenchRowId(rank);
        row.name = "friend " + std::to_string(rank);
        row.score = 1000000 - rank;
        row.level = 1 + rank % 30;
        if (rank % 10 == 0)
            row.heartTime = 3600.0f;
    }
    page.SetRankData(1, SplashUIImp::RANK_MODE_TOP, rows.Rows());
}

void MenuBenchFrame(NPGUIDesktop& desktop, SDL_Window* window)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    desktop.Update(1.0f / 60.0f);
    desktop.ProcGUIMsg();
    desktop.Render();
    NP2DSRenderStep::sInstance->RenderImmediate();
    glFinish();
    SDL_GL_SwapWindow(window);
}

struct MenuBenchPass
{
    double fps = 0;
    int frames = 0;
};

// One pass from the top of the list to its bottom in steps of `step` pixels.
MenuBenchPass ScrollPass(NPGUIDesktop& desktop, SDL_Window* window, NPGUIListBoxCol& list, int step)
{
    list.SetVScrollValue(0);
    MenuBenchFrame(desktop, window);
    const int end = list.GetVScrollMax();
    MenuBenchPass pass;
    const auto start = MenuBenchClock::now();
    for (int v = step; v < end + step; v += step) {
        list.SetVScrollValue(v < end ? v : end);
        MenuBenchFrame(desktop, window);
        ++pass.frames;
    }
    const double seconds = std::chrono::duration<double>(MenuBenchClock::now() - start).count();
    pass.fps = pass.frames / seconds;
    return pass;
}

// The list ends at its bottom with the last row handed out, showing its
// rank, and it made no more item controls than its view shows.
bool CheckBottom(SplashUIImp& page, NPGUIListBoxCol& list, int count)
{
    bool ok = true;
    if (list.GetVScrollValue() != list.GetVScrollMax() || list.GetVScrollMax() <= 0) {
        std::fprintf(stderr, "%d rows: the list is not at its bottom (%ld of %d)\n", count, list.GetVScrollValue(),
                     list.GetVScrollMax());
        ok = false;
    }
    Lumora::RankItemVisual* last = page.FindRankItemVisualByPlayerId(MenuBenchRowId(count));
    if (last == nullptr || last->m_pRank_Label == nullptr || last->m_pRank_Label->GetTextA() != std::to_string(count)) {
        std::fprintf(stderr, "%d rows: the last row does not show rank %d\n", count, count);
        ok = false;
    }
    if (list.GetItemPool().size() > 16) {
        std::fprintf(stderr, "%d rows: the list made %zu item controls\n", count, list.GetItemPool().size());
        ok = false;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = SmokeRun(argc, argv);
    const int runs = smoke ? 1 : 3;
    const int step = smoke ? 160 : 16; // pixels a frame: a fifth of a row, a slow drag

    BenchGLWindow window("main_menu", kMenuBenchWidth, kMenuBenchHeight);
    if (!window.IsReady())
        return 1;
    NPConfig::Reset();
    NPRender::Init();
    NPRender::SetResolutionW(kMenuBenchWidth);
    NPRender::SetResolutionH(kMenuBenchHeight);
    NPConfig::m2DSResourceMeta.clear();
    NPConfig::mGUIDesktop = NPVector2(kMenuBenchWidth, kMenuBenchHeight);
    NPConfig::mOriDesktop = NPVector2(kMenuBenchWidth, kMenuBenchHeight);
    NPConfig::mGUIAdapter = 0;
    NPConfig::mGlobalCoef = 0;
    NPConfig::mGUILanguagePath = "Language/";
    NPConfig::mBinaryLoad = true;
    NP2DSLib::Init();
    NPGUILib::Init();
    Lumora::PlayerData::Create();
    Lumora::GameData::Create();
    Lumora::GameSave::Create();
    Lumora::ItemData::Create();
    Lumora::TutorialManager::Create();
    Lumora::PanelCenter::Create();
    Lumora::InstallGamePages(*Lumora::PanelCenter::self);
    Lumora::GameData::self->SetGameMode(1);

    int status = 0;
    auto* page = dynamic_cast<SplashUIImp*>(Lumora::PanelCenter::self->GetPanel(Lumora::PT_SPLASH, true));
    NPGUIListBoxCol* list = page != nullptr ? page->m_pRankBox1_ListBoxCol : nullptr;
    if (list == nullptr) {
        std::fprintf(stderr, "the main menu or its ranking did not load (LUMORA_BUNDLE?)\n");
        status = 1;
    } else {
        NPGUIDesktop& desktop = *NPGUIDesktop::sInstance;
        page->SetVisible(true);
        for (int i = 0; i < 120; ++i) // the page's show animations end
            MenuBenchFrame(desktop, window.GetWindow());
        SplashUI::RankDataPack rows;
        std::vector<double> manyRates, fewRates, ratios;
        MenuBenchPass many, few;
        for (int run = 0; run <= runs && status == 0; ++run) { // run 0 warms up
            FillRanking(*page, rows, kMenuBenchManyRows);
            many = ScrollPass(desktop, window.GetWindow(), *list, step);
            if (!CheckBottom(*page, *list, kMenuBenchManyRows))
                status = 1;
            FillRanking(*page, rows, kMenuBenchFewRows);
            few = ScrollPass(desktop, window.GetWindow(), *list, step);
            if (!CheckBottom(*page, *list, kMenuBenchFewRows))
                status = 1;
            if (run == 0)
                continue;
            manyRates.push_back(many.fps);
            fewRates.push_back(few.fps);
            ratios.push_back(many.fps / few.fps);
        }
        if (status == 0) {
            const double ratio = Median(ratios);
            std::printf("step: %d px a frame, %dx%d, median of %d runs\n", step, kMenuBenchWidth, kMenuBenchHeight,
                        runs);
            std::printf("%d rows: %.0f frames/s over %d frames, %zu item controls\n", kMenuBenchManyRows,
                        Median(manyRates), many.frames, list->GetItemPool().size());
            std::printf("%d rows: %.0f frames/s over %d frames\n", kMenuBenchFewRows, Median(fewRates), few.frames);
            std::printf("ratio: %.3f\n", ratio);
            // A smoke run is too short to judge time on a shared machine.
            if (!smoke && ratio < 0.9) {
                std::fprintf(stderr, "1,000 rows scroll at less than 0.9 of the rate of 30\n");
                status = 1;
            }
        }
        page->SetRankData(1, SplashUIImp::RANK_MODE_TOP, {});
    }

    Lumora::PanelCenter::Destroy();
    NPGUIDesktop::sInstance->ProcGUIMsg();
    NPGUILib::ShutDown();
    NPGUIControl::ClearControlFactories();
    Lumora::TutorialManager::Destroy();
    Lumora::ItemData::Destroy();
    Lumora::GameSave::Destroy();
    Lumora::GameData::Destroy();
    Lumora::PlayerData::Destroy();
    NP2DSLib::ShutDown();
    NPRender::ShutDown();
    NPConfig::Reset();
    return status;
}
