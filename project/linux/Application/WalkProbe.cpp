#include "WalkProbe.h"

#include <vector>

#include "Entity.h"
#include "EntityManager.h"
#include "LumoraLoader.h"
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
    }
    for (size_t i = 0; i < control->GetChildCount(); ++i)
        CollectControls(control->GetChild(i), lines);
}

// The pair the game's hint shows the player (after a while without a link),
// as the two tiles' centres in game pixels: what a player who follows the
// hint clicks.
void CollectHint(const Vezaz::Entity& entity, std::set<std::string>& lines)
{
    const auto* rules = dynamic_cast<const Lumora::PairlinkAI*>(entity.GetComponent(Vezaz::AIComponent::FAMILY));
    if (rules == nullptr || !rules->IsHintShown() || rules->GetHintA() < 0 || rules->GetHintB() < 0)
        return;
    std::string line = "hint";
    for (int index : {rules->GetHintA(), rules->GetHintB()}) {
        const Lumora::PairlinkMap::Pos centre = rules->GetPosByVec(rules->GetPosByIndex(index), true);
        line += " " + std::to_string(centre.x) + " " + std::to_string(centre.y);
    }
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
