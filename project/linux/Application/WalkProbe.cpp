#include "WalkProbe.h"

#include <cstdint>
#include <vector>

#include "Entity.h"
#include "EntityManager.h"
#include "EventDefs.h"
#include "EventLedger.h"
#include "GameEvents.h"
#include "LumoraLoader.h"
#include "MessageBoxUI.h"
#include "NPGUIButton.h"
#include "NPGUIComposedCheck.h"
#include "NPGUIDesktop.h"
#include "NPGUIEditBox.h"
#include "NPGUILabel.h"
#include "NPGUIRemotePicture.h"
#include "NPGUISwitch.h"
#include "NPGUIToggle.h"
#include "NPGUITab.h"
#include "NPGUITabPage.h"
#include "NPGUITouchProc.h"
#include "NPGUIWindow.h"
#include "LumoraVisualComponent.h"
#include "PairlinkAI.h"
#include "PairlinkVisual.h"
#include "PanelCenter.h"

namespace {

// Often enough for a walk that waits for a screen, seldom enough to cost
// nothing.
constexpr long kFramesPerLook = 10;
// How often the frame count is told: a benchmark divides the CPU time the
// process spent between two such lines by the frames between them.
constexpr long kFramesPerCount = 30;

// The screen entities of the loader, by the names the walk expects.
const std::string* const kScreens[] = {
    &Lumora::LumoraLoader::LOGIN_ENTITY, &Lumora::LumoraLoader::SPLASH,        &Lumora::LumoraLoader::PAIRLINK_QUICK,
    &Lumora::LumoraLoader::PAIRLINK_ENDLESS, &Lumora::LumoraLoader::ITEM_SELECT, &Lumora::LumoraLoader::TUTORIAL,
};

// A label's text on one line.
std::string ProbeOneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

// The key that keeps one control's (or one box's) lines apart from
// another's of the same name or text.
std::string ProbeOwner(const void* owner)
{
    return std::to_string(reinterpret_cast<std::uintptr_t>(owner));
}

// A named on / off switch: where it is drawn, to be clicked like a button,
// and which side it rests on, so that a walk sees a click flip it.
void CollectSwitch(NPGUISwitch& control, WalkProbe::Lines& lines)
{
    if (control.GetName().empty())
        return;
    const std::string owner = ProbeOwner(&control);
    const NPRect r = control.GetRenderRealRTAbs();
    lines.emplace(owner, "control " + control.GetName() + " " + std::to_string(r.left) + " " + std::to_string(r.top) +
                             " " + std::to_string(r.right) + " " + std::to_string(r.bottom));
    lines.emplace(owner, "switch " + control.GetName() + (control.WasTurnon() ? " on" : " off"));
}

// A named remote picture (an avatar, a server's picture) once it holds a
// texture made from what was downloaded: where it is drawn, so that a walk
// looks at it in a screenshot, and the texture's size.
void CollectRemotePicture(NPGUIRemotePicture& control, WalkProbe::Lines& lines)
{
    if (control.GetName().empty() || control.GetTextureID() == NPGUIRemotePicture::kNoTexture)
        return;
    const std::string owner = ProbeOwner(&control);
    const NPRect r = control.GetRenderRealRTAbs();
    const NPRect& source = control.GetSrcRT();
    lines.emplace(owner, "control " + control.GetName() + " " + std::to_string(r.left) + " " + std::to_string(r.top) +
                             " " + std::to_string(r.right) + " " + std::to_string(r.bottom));
    lines.emplace(owner, "picture " + control.GetName() + " loaded " + std::to_string(source.right - source.left) +
                             "x" + std::to_string(source.bottom - source.top));
}

// A named toggle (one of a row of choices): whether it is pushed, so that
// a walk sees its click take.
void CollectToggle(const NPGUIToggle& control, WalkProbe::Lines& lines)
{
    if (!control.GetName().empty())
        lines.emplace(ProbeOwner(&control),
                      "toggle " + control.GetName() + (control.WasPushed() ? " pushed" : " released"));
}

// A tab draws its pages' toggles itself (they are no controls of their
// own): each is told as a control named after the page it shows, where the
// tab takes a touch for it, so that a walk clicks the toggle of a page.
void CollectTabToggles(NPGUITab& tab, WalkProbe::Lines& lines)
{
    const NPVector2 at = tab.GetRenderRealPTAbs();
    for (const auto& [page, rect] : tab.GetToggleRects()) {
        if (page == nullptr || page->GetName().empty())
            continue;
        const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
        lines.emplace(ProbeOwner(page), "control " + page->GetName() + " " + std::to_string(x + rect.left) + " " +
                                            std::to_string(y + rect.top) + " " + std::to_string(x + rect.right) +
                                            " " + std::to_string(y + rect.bottom) +
                                            (page->m_strToggleText.empty() ? "" : " text"));
    }
}

// The page whose toggle of a tab lies under a touch (game pixels), or null.
const NPGUITabPage* ToggleAt(const NPGUIControl* control, int x, int y)
{
    auto* tab = dynamic_cast<NPGUITab*>(const_cast<NPGUIControl*>(control));
    if (tab == nullptr)
        return nullptr;
    const NPVector2 at = tab->GetRenderRealPTAbs();
    const float px = static_cast<float>(x) - at.x, py = static_cast<float>(y) - at.y;
    for (const auto& [page, rect] : tab->GetToggleRects())
        if (px >= static_cast<float>(rect.left) && px < static_cast<float>(rect.right) &&
            py >= static_cast<float>(rect.top) && py < static_cast<float>(rect.bottom))
            return page;
    return nullptr;
}

void CollectControls(NPGUIControl* control, WalkProbe::Lines& lines)
{
    if (control == nullptr || !control->m_bVisible)
        return;
    if (auto* onOff = dynamic_cast<NPGUISwitch*>(control))
        CollectSwitch(*onOff, lines);
    if (const auto* choice = dynamic_cast<const NPGUIToggle*>(control))
        CollectToggle(*choice, lines);
    if (auto* remote = dynamic_cast<NPGUIRemotePicture*>(control))
        CollectRemotePicture(*remote, lines);
    const auto* label = dynamic_cast<const NPGUILabel*>(control);
    // An edit box is clicked like a button before it is typed in, and it
    // reads nothing until then.
    const bool button = dynamic_cast<const NPGUIButton*>(control) != nullptr ||
                        dynamic_cast<const NPGUIEditBox*>(control) != nullptr;
    const bool text = label != nullptr && !label->GetTextA().empty();
    if (!control->GetName().empty() && (button || text)) {
        // Two pages may hold controls of one name (the head-up page's and
        // the result page's "Score_Label"), even reading the same text: each
        // control's lines are its own, so one coming or changing is told
        // while the other stays.
        const std::string owner = ProbeOwner(control);
        const NPRect r = control->GetRenderRealRTAbs();
        lines.emplace(owner, "control " + control->GetName() + " " + std::to_string(r.left) + " " + std::to_string(r.top) +
                     " " + std::to_string(r.right) + " " + std::to_string(r.bottom) + (text ? " text" : ""));
        // What a label reads, on one line, so that a walk can compare the
        // numbers a player sees.
        if (text)
            lines.emplace(owner, "text " + control->GetName() + " " + ProbeOneLine(label->GetTextA()));
    }
    if (auto* tab = dynamic_cast<NPGUITab*>(control))
        CollectTabToggles(*tab, lines);
    for (size_t i = 0; i < control->GetChildCount(); ++i)
        CollectControls(control->GetChild(i), lines);
}

// The text of each open message box: a failure the player is told about
// shows as one, and a walk waits for its words.
void CollectOpenBoxes(WalkProbe::Lines& lines)
{
    for (const Lumora::MessageBoxUI* box : Lumora::MessageBoxUI::GetPool())
        if (!box->IsFree() && box->GetParent() != nullptr && box->m_pContent1_Label != nullptr)
            lines.emplace(ProbeOwner(box), "box " + ProbeOneLine(box->m_pContent1_Label->GetTextA()));
}

// A tile's centre in game pixels.
std::string CellCentre(const Lumora::PairlinkAI& rules, const Lumora::PairlinkMap::Pos& cell)
{
    const Lumora::PairlinkMap::Pos centre = rules.GetPosByVec(cell, true);
    return " " + std::to_string(centre.x) + " " + std::to_string(centre.y);
}

// The game's running score, its combo (-1 for none) and the pairs removed
// so far, and the board's own list of disjoint linkable pairs: its first
// pair, which a walk clicks at once rather than waiting for the hint, and
// the whole list. Removing a pair only frees cells, so a walk may click the
// listed pairs one after another without looking again, as fast as a
// player who links a chain, and read from the combo line that they made one.
void CollectPlay(const Lumora::PairlinkAI& rules, WalkProbe::Lines& lines)
{
    lines.emplace("", "score " + std::to_string(rules.GetScore()));
    lines.emplace("", "combo " + std::to_string(rules.GetComboNum()));
    lines.emplace("", "kills " + std::to_string(rules.GetKillTimes()));
    if (Lumora::PairlinkMap::self == nullptr)
        return;
    const Lumora::PairlinkMap::BlockVec pairs = Lumora::PairlinkMap::self->GetAllHintPair();
    if (pairs.size() < 2)
        return;
    std::string all;
    for (size_t i = 0; i + 1 < pairs.size(); i += 2)
        all += CellCentre(rules, {pairs[i]->x, pairs[i]->y}) + CellCentre(rules, {pairs[i + 1]->x, pairs[i + 1]->y});
    lines.emplace("", "pair" + CellCentre(rules, {pairs[0]->x, pairs[0]->y}) + CellCentre(rules, {pairs[1]->x, pairs[1]->y}));
    lines.emplace("", "pairs" + all);
}

// The first bomb tile the board shows (one earned by kills, waiting to be
// tapped), as its centre in game pixels: what a player taps to set it off.
void CollectBomb(const Lumora::PairlinkAI& rules, WalkProbe::Lines& lines)
{
    if (Lumora::PairlinkMap::self == nullptr)
        return;
    for (const Lumora::Block* block : Lumora::PairlinkMap::self->GetRoadList())
        if (block != nullptr && block->attribute == Lumora::BLOCK_ATTRIBUTE_BOMB && block->NormalVisible()) {
            lines.emplace("", "bomb" + CellCentre(rules, {block->x, block->y}));
            return;
        }
}

// The pair the game's hint shows the player (after a while without a link),
// as the two tiles' centres in game pixels: what a player who follows the
// hint clicks.
void CollectHint(const Vezaz::Entity& entity, WalkProbe::Lines& lines)
{
    const auto* rules = dynamic_cast<const Lumora::PairlinkAI*>(entity.GetComponent(Vezaz::AIComponent::FAMILY));
    if (rules == nullptr)
        return;
    CollectPlay(*rules, lines);
    CollectBomb(*rules, lines);
    if (!rules->IsHintShown() || rules->GetHintA() < 0 || rules->GetHintB() < 0)
        return;
    std::string line = "hint";
    for (int index : {rules->GetHintA(), rules->GetHintB()})
        line += CellCentre(*rules, rules->GetPosByIndex(index));
    lines.emplace("", line);
}

// A control by its named parents ("Page/Panel/Button"), the way a walk finds
// it in the control lines; unnamed levels are left out.
// Each event of the game's tables once it was first made and once a
// receiver first acted on it (the walk finds an event nothing answers, and
// an answer waiting for an event nothing makes).
void CollectEvents(WalkProbe::Lines& lines)
{
    auto row = [&lines](int category, int type, const char* name) {
        const Vezaz::EventLedger::Count count = Vezaz::EventLedger::Of(category, type);
        const std::string event = std::to_string(category) + " " + std::to_string(type) + " " + name;
        if (count.posted > 0)
            lines.emplace("", "event posted " + event);
        if (count.heard > 0)
            lines.emplace("", "event heard " + event);
    };
#define LUMORA_PROBE_GAME_EVENT(id, name) row(Vezaz::EVENT_CATEGORY_GAME, id, #name);
#define LUMORA_PROBE_PAGE_EVENT(id, name) row(Vezaz::EVENT_CATEGORY_PAGE, id, #name);
#define LUMORA_PROBE_ENTITY_EVENT(id, name) row(Vezaz::EVENT_CATEGORY_ENTITY, id, #name);
    LUMORA_GAME_EVENT_TABLE(LUMORA_PROBE_GAME_EVENT)
    LUMORA_PAGE_EVENT_TABLE(LUMORA_PROBE_PAGE_EVENT)
    LUMORA_ENTITY_EVENT_TABLE(LUMORA_PROBE_ENTITY_EVENT)
#undef LUMORA_PROBE_GAME_EVENT
#undef LUMORA_PROBE_PAGE_EVENT
#undef LUMORA_PROBE_ENTITY_EVENT
}

// The named control of a window's tree, or null.
NPGUIControl* FindNamed(NPGUIControl* control, const std::string& name)
{
    if (control == nullptr || control->GetName() == name)
        return control;
    for (size_t i = 0; i < control->GetChildCount(); ++i)
        if (NPGUIControl* found = FindNamed(control->GetChild(i), name))
            return found;
    return nullptr;
}

// Whether a named label of the head-up pages plays a key animation now.
bool HeadUpPulses(const std::string& name)
{
    if (Lumora::PanelCenter::self == nullptr)
        return false;
    for (int type : {Lumora::PT_QUICK_GAME, Lumora::PT_ENDLESS_GAME}) {
        NPGUIControl* page = Lumora::PanelCenter::self->GetPanel(type, false);
        if (page == nullptr || !page->m_bVisible)
            continue;
        if (NPGUIControl* label = FindNamed(page, name))
            if (label->m_bVisible && label->GetMoveCtrl().IsPlaying())
                return true;
    }
    return false;
}

// Whether the board visual of a game shows combo-full bursts now.
bool BoardBursts()
{
    if (Vezaz::EntityManager::self == nullptr)
        return false;
    for (const auto& entry : Vezaz::EntityManager::self->GetEntities()) {
        if (entry.second->IsDead())
            continue;
        const auto* board =
            dynamic_cast<const Lumora::PairlinkVisual*>(entry.second->GetComponent(Lumora::LumoraVisualComponent::FAMILY));
        if (board != nullptr && board->CountActiveCombo() > 0)
            return true;
    }
    return false;
}

std::string ControlPath(const NPGUIControl* control)
{
    if (control == nullptr)
        return "nothing";
    std::string path;
    for (const NPGUIControl* c = control; c != nullptr; c = c->GetParent()) {
        if (c->GetName().empty())
            continue;
        path = path.empty() ? c->GetName() : c->GetName() + "/" + path;
    }
    return path.empty() ? std::string("unnamed ") + control->GetClassName() : path;
}

// The control a touch at (x, y) went to, as ControlPath; on a tab's toggle,
// the page it shows follows the tab ("Page/Rank_Tab/RankTabPage2").
std::string TouchPath(const NPGUIControl* control, int x, int y)
{
    std::string path = ControlPath(control);
    if (const NPGUITabPage* page = ToggleAt(control, x, y); page != nullptr && !page->GetName().empty())
        path += "/" + page->GetName();
    return path;
}

// Whether a shown control holds a shown button, at any depth.
bool HoldsVisibleButton(const NPGUIControl& control)
{
    for (size_t i = 0; i < control.GetChildCount(); ++i) {
        const NPGUIControl* child = control.GetChild(i);
        if (child == nullptr || !child->m_bVisible)
            continue;
        if (dynamic_cast<const NPGUIButton*>(child) != nullptr || HoldsVisibleButton(*child))
            return true;
    }
    return false;
}

// What the composed screen's rules find on purpose, by control path and
// rule, with why.
struct ComposedException
{
    const char* path;
    const char* rule;
    const char* why;
};

const ComposedException kComposedExceptions[] = {
    {"MainMenu/topTips_Panel/toptips_Label", "inside",
     "the notice runs through its strip, in at the right, out at the left"},
    {"ItemSelection/topTips_Panel/toptips_Label", "inside",
     "the notice runs through its strip, in at the right, out at the left"},
    {"Q&A/Q&A_Panel/Q&A_ScrollPanel/Q&A_Panel/Number_Label", "inside",
     "the questions scroll through their panel; the page's arrows show there are more"},
    {"Q&A/Q&A_Panel/Q&A_ScrollPanel/Q&A_Panel/Tittle_Label", "inside",
     "the questions scroll through their panel; the page's arrows show there are more"},
    {"Q&A/Q&A_Panel/Q&A_ScrollPanel/Q&A_Panel/A_Label", "inside",
     "the questions scroll through their panel; the page's arrows show there are more"},
};

// The faults of the screen as composed: every page and box the desktop
// shows, one over another (NPGUIComposedCheck), each as
//   composed RULE PATH: WHAT
// for a walk to fail on.
void CollectComposed(NPGUIDesktop& desktop, WalkProbe::Lines& lines)
{
    for (const NPGUIComposedCheck::Fault& fault : NPGUIComposedCheck::Check(desktop, desktop.GetRenderRealRTAbs())) {
        const std::string path = ControlPath(fault.control);
        bool excepted = false;
        for (const ComposedException& e : kComposedExceptions)
            excepted = excepted || (path == e.path && std::string(fault.rule) == e.rule);
        if (!excepted)
            lines.emplace(ProbeOwner(fault.control),
                          std::string("composed ") + fault.rule + " " + path + ": " + fault.what);
    }
}

} // namespace

void WalkProbe::BeforeTouch(uint16_t phase, int x, int y)
{
    if (m_out == nullptr || phase == 1)
        return;
    const NPGUIDesktop* desktop = NPGUIDesktop::sInstance;
    m_caughtBefore = TouchPath(desktop != nullptr ? desktop->GetCatchCtrl() : nullptr, x, y);
    m_heldBefore = NPGUITouchProc::sInstance != nullptr && NPGUITouchProc::sInstance->GetTouch().id != 0;
}

void WalkProbe::AfterTouch(uint16_t phase, int x, int y)
{
    if (m_out == nullptr || phase == 1)
        return;
    const NPGUIDesktop* desktop = NPGUIDesktop::sInstance;
    std::string line = std::string("touch ") + (phase == 0 ? "down " : "up ") + std::to_string(x) + " " + std::to_string(y);
    if (phase == 0) {
        // The down's target is the control caught now.
        line += " on " + TouchPath(desktop != nullptr ? desktop->GetCatchCtrl() : nullptr, x, y);
        if (m_heldBefore)
            line += " ignored (a touch is held)";
    } else {
        line += " on " + m_caughtBefore;
    }
    if (desktop != nullptr && desktop->GetModalTop() != nullptr)
        line += " inside modal " + ControlPath(desktop->GetModalTop());
    if (desktop != nullptr && desktop->GetEventCtrl() != nullptr)
        line += " held by " + ControlPath(desktop->GetEventCtrl());
    if (NPGUITouchProc::sInstance != nullptr && !NPGUITouchProc::sInstance->IsEnabled())
        line += " touches off";
    std::fprintf(m_out, "probe: %s\n", line.c_str());
    std::fflush(m_out);
}

void WalkProbe::Note(const char* what)
{
    if (m_out == nullptr)
        return;
    std::fprintf(m_out, "probe: %s\n", what);
    std::fflush(m_out);
}

void WalkProbe::Collect(WalkProbe::Lines& lines) const
{
    if (Vezaz::EntityManager::self != nullptr)
        for (const auto& entry : Vezaz::EntityManager::self->GetEntities()) {
            if (entry.second->IsDead())
                continue;
            for (const std::string* name : kScreens)
                if (entry.second->name == *name)
                    lines.emplace("", "screen " + *name);
            CollectHint(*entry.second, lines);
        }
    if (Lumora::PanelCenter::self != nullptr)
        for (const auto& page : Lumora::PanelCenter::self->GetPanels()) {
            lines.emplace("", "page " + std::to_string(page.first));
            // The waiting page is kept once made and covers the screen while
            // shown: a walk waits for it to go before it clicks. It also
            // holds the message boxes opened over no page; one with a button
            // is there to be pressed, not waited out.
            if (page.first == Lumora::PT_WAITING && page.second != nullptr && page.second->m_bVisible &&
                !HoldsVisibleButton(*page.second))
                lines.emplace("", "waiting");
        }
    if (NPGUIDesktop::sInstance != nullptr) {
        CollectControls(NPGUIDesktop::sInstance, lines);
        CollectComposed(*NPGUIDesktop::sInstance, lines);
    }
    CollectOpenBoxes(lines);
    CollectEvents(lines);
}

void WalkProbe::Effects()
{
    // Looked at every frame: a pulse lasts a few frames only.
    for (size_t i = 0; i < kPulsedLabels.size(); ++i) {
        const bool pulsing = HeadUpPulses(kPulsedLabels[i]);
        if (pulsing && !m_bPulsing[i])
            std::fprintf(m_out, "probe: pulse %s\n", kPulsedLabels[i]);
        m_bPulsing[i] = pulsing;
    }
    const bool bursting = BoardBursts();
    if (bursting && !m_bBursting)
        std::fprintf(m_out, "probe: bursts\n");
    m_bBursting = bursting;
}

void WalkProbe::Frame(long frame)
{
    if (m_out == nullptr)
        return;
    if (frame == 0) {
        std::fprintf(m_out, "probe: first frame\n");
        std::fflush(m_out);
    }
    Effects();
    if (frame % kFramesPerLook == 0) {
        Lines lines;
        Collect(lines);
        for (const auto& line : m_last)
            if (lines.count(line) == 0)
                std::fprintf(m_out, "probe: gone %s\n", line.second.c_str());
        for (const auto& line : lines)
            if (m_last.count(line) == 0)
                std::fprintf(m_out, "probe: %s\n", line.second.c_str());
        std::fflush(m_out);
        m_last = std::move(lines);
    }
    // After the look of its frame: a walk that reads the count has the
    // look's lines too.
    if (frame > 0 && frame % kFramesPerCount == 0) {
        std::fprintf(m_out, "probe: frames %ld\n", frame);
        std::fflush(m_out);
    }
}
