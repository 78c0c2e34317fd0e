#include "WalkProbe.h"

#include <vector>

#include "Entity.h"
#include "EntityManager.h"
#include "LumoraLoader.h"
#include "MessageBoxUI.h"
#include "NPGUIButton.h"
#include "NPGUIDesktop.h"
#include "NPGUILabel.h"
#include "PairlinkAI.h"
#include "PanelCenter.h"

namespace {

// Often enough for a walk that waits for a screen, seldom enough to cost
// nothing.
constexpr long kFramesPerLook = 10;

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

void CollectControls(NPGUIControl* control, std::set<std::string>& lines)
{
    if (control == nullptr || !control->m_bVisible)
        return;
    const auto* label = dynamic_cast<const NPGUILabel*>(control);
    const bool button = dynamic_cast<const NPGUIButton*>(control) != nullptr;
    const bool text = label != nullptr && !label->GetTextA().empty();
    if (!control->GetName().empty() && (button || text)) {
        const NPRect r = control->GetRenderRealRTAbs();
        lines.insert("control " + control->GetName() + " " + std::to_string(r.left) + " " + std::to_string(r.top) +
                     " " + std::to_string(r.right) + " " + std::to_string(r.bottom) + (text ? " text" : ""));
        // What a label reads, on one line, so that a walk can compare the
        // numbers a player sees.
        if (text)
            lines.insert("text " + control->GetName() + " " + ProbeOneLine(label->GetTextA()));
    }
    for (size_t i = 0; i < control->GetChildCount(); ++i)
        CollectControls(control->GetChild(i), lines);
}

// The text of each open message box: a failure the player is told about
// shows as one, and a walk waits for its words.
void CollectOpenBoxes(std::set<std::string>& lines)
{
    for (const Lumora::MessageBoxUI* box : Lumora::MessageBoxUI::GetPool())
        if (!box->IsFree() && box->GetParent() != nullptr && box->m_pContent1_Label != nullptr)
            lines.insert("box " + ProbeOneLine(box->m_pContent1_Label->GetTextA()));
}

// A tile's centre in game pixels.
std::string CellCentre(const Lumora::PairlinkAI& rules, const Lumora::PairlinkMap::Pos& cell)
{
    const Lumora::PairlinkMap::Pos centre = rules.GetPosByVec(cell, true);
    return " " + std::to_string(centre.x) + " " + std::to_string(centre.y);
}

// The game's running score, and the first pair the board could link now
// (the board's own list of linkable pairs): a walk clicks it at once to
// link pairs in a chain, as a quick player does, rather than waiting for
// the hint.
void CollectPlay(const Lumora::PairlinkAI& rules, std::set<std::string>& lines)
{
    lines.insert("score " + std::to_string(rules.GetScore()));
    if (Lumora::PairlinkMap::self == nullptr)
        return;
    const Lumora::PairlinkMap::BlockVec pairs = Lumora::PairlinkMap::self->GetAllHintPair();
    if (pairs.size() < 2)
        return;
    lines.insert("pair" + CellCentre(rules, {pairs[0]->x, pairs[0]->y}) + CellCentre(rules, {pairs[1]->x, pairs[1]->y}));
}

// The pair the game's hint shows the player (after a while without a link),
// as the two tiles' centres in game pixels: what a player who follows the
// hint clicks.
void CollectHint(const Vezaz::Entity& entity, std::set<std::string>& lines)
{
    const auto* rules = dynamic_cast<const Lumora::PairlinkAI*>(entity.GetComponent(Vezaz::AIComponent::FAMILY));
    if (rules == nullptr)
        return;
    CollectPlay(*rules, lines);
    if (!rules->IsHintShown() || rules->GetHintA() < 0 || rules->GetHintB() < 0)
        return;
    std::string line = "hint";
    for (int index : {rules->GetHintA(), rules->GetHintB()})
        line += CellCentre(*rules, rules->GetPosByIndex(index));
    lines.insert(line);
}

} // namespace

void WalkProbe::Collect(std::set<std::string>& lines) const
{
    if (Vezaz::EntityManager::self != nullptr)
        for (const auto& entry : Vezaz::EntityManager::self->GetEntities()) {
            if (entry.second->IsDead())
                continue;
            for (const std::string* name : kScreens)
                if (entry.second->name == *name)
                    lines.insert("screen " + *name);
            CollectHint(*entry.second, lines);
        }
    if (Lumora::PanelCenter::self != nullptr)
        for (const auto& page : Lumora::PanelCenter::self->GetPanels())
            lines.insert("page " + std::to_string(page.first));
    if (NPGUIDesktop::sInstance != nullptr)
        CollectControls(NPGUIDesktop::sInstance, lines);
    CollectOpenBoxes(lines);
}

void WalkProbe::Frame(long frame)
{
    if (m_out == nullptr || frame % kFramesPerLook != 0)
        return;
    std::set<std::string> lines;
    Collect(lines);
    for (const std::string& line : m_last)
        if (lines.count(line) == 0)
            std::fprintf(m_out, "probe: gone %s\n", line.c_str());
    for (const std::string& line : lines)
        if (m_last.count(line) == 0)
            std::fprintf(m_out, "probe: %s\n", line.c_str());
    std::fflush(m_out);
    m_last = std::move(lines);
}
