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
// The two lists take turns in rounds of the same number of frames (30 rows,
// 1,000 rows, 30 rows, ...): a round of 30 rows is one whole pass, and the
// 1,000-row list goes on from where its last round stopped until it reaches
// its bottom. A change in the machine's load thus falls on both alike.
//
//   bench_main_menu [--smoke]      (LUMORA_BUNDLE: the built bundle)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <GLES2/gl2.h>

#include "BenchGL.h"
#include "BenchUtil.h"
#include "GameData.h"
#include "GamePages.h"
#include "GamePorts.h"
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

// Refills the list with `count` rows and puts it at `from`, with one
// untimed frame so that the items in view are made and bound; then times
// up to `frames` frames, each `step` pixels further, stopping at the
// bottom. Returns the frames run and adds their time to `seconds`.
int ScrollRound(SplashUIImp& page, SplashUI::RankDataPack& rows, NPGUIDesktop& desktop, SDL_Window* window,
                NPGUIListBoxCol& list, int count, int from, int frames, int step, double& seconds)
{
    FillRanking(page, rows, count);
    list.SetVScrollValue(from);
    MenuBenchFrame(desktop, window);
    const int end = list.GetVScrollMax();
    int run = 0;
    const auto start = MenuBenchClock::now();
    for (int v = from; run < frames && v < end; ++run) {
        v = std::min(v + step, end);
        list.SetVScrollValue(v);
        MenuBenchFrame(desktop, window);
    }
    seconds = std::chrono::duration<double>(MenuBenchClock::now() - start).count();
    return run;
}

// Every row in view is in a live item that shows its own rank.
bool CheckRowsInView(SplashUIImp& page, NPGUIListBoxCol& list, int count)
{
    const uint32_t first = list.GetViewStart();
    const uint32_t last = list.GetViewFinal();
    if (list.GetItemCount() != static_cast<uint32_t>(count) || first > last) {
        std::fprintf(stderr, "%d rows: the list holds %u records, view %u..%u\n", count, list.GetItemCount(), first,
                     last);
        return false;
    }
    for (uint32_t i = first; i <= last; ++i) {
        const std::string rank = std::to_string(i + 1);
        Lumora::RankItemVisual* row = page.FindRankItemVisualByPlayerId(MenuBenchRowId(static_cast<int>(i) + 1));
        if (row == nullptr || row->m_pRank_Label == nullptr || row->m_pRank_Label->GetTextA() != rank) {
            std::fprintf(stderr, "%d rows: row %s in view is not drawn with its rank\n", count, rank.c_str());
            return false;
        }
    }
    return true;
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
    Lumora::GamePorts::InstallAll();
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
        SDL_Window* sdl = window.GetWindow();
        // A round is as long as one whole pass of the 30-row list.
        FillRanking(*page, rows, kMenuBenchFewRows);
        const int roundFrames = (list->GetVScrollMax() + step - 1) / step;
        std::vector<double> manyRates, fewRates;
        int manyAt = 0;       // where the 1,000-row list's next round starts
        int manyFrames = 0;   // its frames, all rounds
        double seconds = 0;
        // Round 0 of each list warms up; its time is not kept. The last
        // 1,000-row round may be shorter than the rest and is kept out too:
        // fewer frames, a noisier rate.
        for (int round = 0; status == 0; ++round) {
            const int few = ScrollRound(*page, rows, desktop, sdl, *list, kMenuBenchFewRows, 0, roundFrames, step,
                                        seconds);
            if (!CheckRowsInView(*page, *list, kMenuBenchFewRows) || !CheckBottom(*page, *list, kMenuBenchFewRows) ||
                few != roundFrames) {
                status = 1;
                break;
            }
            if (round > 0)
                fewRates.push_back(few / seconds);
            const int many = ScrollRound(*page, rows, desktop, sdl, *list, kMenuBenchManyRows, manyAt, roundFrames,
                                         step, seconds);
            if (!CheckRowsInView(*page, *list, kMenuBenchManyRows)) {
                status = 1;
                break;
            }
            if (round == 0)
                continue; // the warm-up round starts the list over
            manyFrames += many;
            manyAt = static_cast<int>(list->GetVScrollValue());
            if (many == roundFrames)
                manyRates.push_back(many / seconds);
            if (manyAt >= list->GetVScrollMax()) {
                if (!CheckBottom(*page, *list, kMenuBenchManyRows))
                    status = 1;
                break;
            }
        }
        const int fullPass = (list->GetVScrollMax() + step - 1) / step;
        if (status == 0 && manyFrames != fullPass) {
            std::fprintf(stderr, "1000 rows: %d frames from top to bottom, %d expected\n", manyFrames, fullPass);
            status = 1;
        }
        if (status == 0 && (manyRates.empty() || fewRates.empty())) {
            std::fprintf(stderr, "no whole round to rate\n");
            status = 1;
        }
        if (status == 0) {
            // Each list's rate is its best round. Load on a shared machine
            // only ever adds time to a round, so the fastest round is the
            // nearest to what the code itself costs; with the rounds taking
            // turns, both lists have the same chances at the quiet spells,
            // and under steady load both best rounds carry the same load.
            const Spread manySpread = SpreadOf(manyRates);
            const Spread fewSpread = SpreadOf(fewRates);
            const double ratio = manySpread.max / fewSpread.max;
            std::printf("step: %d px a frame, %dx%d, rounds of %d frames taking turns\n", step, kMenuBenchWidth,
                        kMenuBenchHeight, roundFrames);
            std::printf("%d rows: %.0f frames/s best of %zu rounds (median %.0f), %d frames top to bottom, %zu item "
                        "controls\n",
                        kMenuBenchManyRows, manySpread.max, manyRates.size(), manySpread.median, manyFrames,
                        list->GetItemPool().size());
            std::printf("%d rows: %.0f frames/s best of %zu rounds (median %.0f)\n", kMenuBenchFewRows, fewSpread.max,
                        fewRates.size(), fewSpread.median);
            std::printf("ratio: %.3f\n", ratio);
            // A smoke run is too short to judge time on a shared machine.
            if (!smoke && ratio < 0.9) {
                std::fprintf(stderr, "1,000 rows scroll at less than 0.9 of the rate of 30\n");
                status = 1;
            }
        }
        page->SetRankData(1, SplashUIImp::RANK_MODE_TOP, {});
    }

    Lumora::GamePorts::RemoveAll();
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
