/*
 * Runs the rules of one game on its entity: it builds the tile entities, steps the board through
 * appearing, play, clearing and loss, and tells the view what each tile shows. Tiles are known by
 * an index over the interior cells, which the entity lists, the cell records and the view share,
 * while the map's own coordinates include the empty ring. InitStageData generates the blocks
 * before it builds entities for them, and OnUpdate then drives the states and the clocks of play.
 * Visuals report back through events handled in OnEvent, and winning and losing are sent through
 * it as well.
 */
#include "PairlinkAI.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

#include "ComboEffectManager.h"
#include "Debug.h"
#include "Entity.h"
#include "EntityManager.h"
#include "Event.h"
#include "EventDefs.h"
#include "GameData.h"
#include "GameEvents.h"
#include "GameSocketService.h"
#include "ItemData.h"
#include "PairlinkConfig.h"
#include "PairlinkEntityView.h"
#include "PlayerData.h"
#include "RandomGenerator.h"
#include "ScreenMetrics.h"
#include "SoundManager.h"
#include "System.h"
#include "TimerManager.h"
#include "TransformComponent.h"
#include "TutorialManager.h"
#include "v3oTimer.h"

namespace Lumora {

const Vezaz::RTTI PairlinkAI::sRTTI("PairlinkAI", &GameAIComponent::sRTTI);

// m_pView is filled here, and SetBoardView puts in a default view when given null, so the methods
// use it without a null test.
PairlinkAI::PairlinkAI() : m_pView(std::make_unique<PairlinkBoardView>())
{
    if (PairlinkConfig::self != nullptr)
        m_fHintDelay = PairlinkConfig::self->GetGameplay().hintDelay;
}

namespace {

// Each finalised rules component by its entity.
std::unordered_map<const Vezaz::Entity*, PairlinkAI*>& RulesByEntity()
{
    // A local static is built at its first use, so the table does not depend on the order in which
    // static objects are initialised.
    static std::unordered_map<const Vezaz::Entity*, PairlinkAI*> rules;
    return rules;
}

// Searches by component and not by owner, so it works whatever the owner pointer now holds. erase
// gives the next entry, because the erased iterator can no longer be advanced.
void Forget(PairlinkAI* rules)
{
    auto& known = RulesByEntity();
    for (auto entry = known.begin(); entry != known.end();)
        entry = entry->second == rules ? known.erase(entry) : std::next(entry);
}

} // namespace

PairlinkAI* PairlinkAI::Of(const Vezaz::Entity* game)
{
    auto found = RulesByEntity().find(game);
    return found != RulesByEntity().end() ? found->second : nullptr;
}

PairlinkAI::~PairlinkAI()
{
    // Comes first so that Of cannot hand out a component that is being destroyed.
    Forget(this);
    // A timer left behind would call into a freed component.
    if (TimerManager::self != nullptr)
        TimerManager::self->RemoveTimerForObject(this);
    // Nor may a result answer reach it.
    if (m_uRequestTime != 0)
        if (GameSocketService* service = GameSocketService::GetInstance())
            service->RemoveRequest(this);
    DestroyBoardEntities();
    if (GameData::self != nullptr)
        GameData::self->SetInGame(false);
}

void PairlinkAI::DestroyBoardEntities()
{
    Vezaz::EntityManager* entities = Vezaz::EntityManager::self;
    // The lists are emptied even when the manager is already gone, so a second call does not ask
    // for the same entities again.
    if (entities != nullptr) {
        for (unsigned int id : m_Items)
            entities->RemoveEntity(id);
        for (unsigned int id : m_ItemShows)
            entities->RemoveEntity(id);
        if (m_uLink != 0)
            entities->RemoveEntity(m_uLink);
        for (unsigned int id : m_Stars)
            entities->RemoveEntity(id);
    }
    m_Stars.clear();
    m_Items.clear();
    m_ItemShows.clear();
    m_uLink = 0;
}

// One tile entity per interior cell, in index order, and the link entity,
// for the board as it now is.
void PairlinkAI::BuildBoardEntities()
{
    // Entities of the former board go first; otherwise the lists would grow and slot i would no
    // longer be index i.
    DestroyBoardEntities();
    // The ring takes one column and one row on each side: a map of 10 columns and 8 rows has 8 * 6
    // = 48 tiles. Both sizes are tested below because two negative factors, as from an empty map,
    // would give a positive count.
    const int columns = Map().GetColumns() - 2;
    const int count = columns > 0 && Map().GetRows() > 2 ? columns * (Map().GetRows() - 2) : 0;
    // Tiles are placed on their cells' centres, where the link lines run and
    // where the art (drawn centred on its origin) belongs; an entity that
    // could not be made keeps its slot as id 0 so that slot i stays index i.
    std::vector<PairlinkMap::Pos> positions;
    const int offsetX = Map().GetOffsetX(true);
    // Only the tile positions carry the endless mode's shift of 8; the geometry that
    // BindBoardEntities passes to the view uses the plain offset.
    const int offsetY = Map().GetOffsetY(true) - (m_iMode == PAIRLINK_MODE_ENDLESS ? 8 : 0);
    for (int i = 0; i < count; ++i) {
        const PairlinkMap::Pos cell = GetPosByIndex(i);
        positions.emplace_back(offsetX + ItemSide(true) * cell.x, offsetY + ItemSide(false) * cell.y);
    }
    if (Vezaz::EntityManager* entities = Vezaz::EntityManager::self) {
        for (int i = 0; i < count; ++i) {
            Vezaz::Entity* item = entities->CreateEntity("PairlinkItem", "PairlinkItem");
            m_Items.push_back(item != nullptr ? item->id : 0);
            if (item == nullptr)
                continue;
            const PairlinkMap::Pos& at = positions[static_cast<size_t>(i)];
            if (auto* transform = dynamic_cast<Vezaz::TransformComponent*>(item->GetComponent("Transform")))
                transform->SetPosition(Vezaz::Vec2D<float>(static_cast<float>(at.x), static_cast<float>(at.y)));
        }
        for (int i = 0; i < count; ++i) {
            Vezaz::Entity* show = entities->CreateEntity("PairlinkItemShow", "PairlinkItemShow");
            m_ItemShows.push_back(show != nullptr ? show->id : 0);
        }
        if (Vezaz::Entity* link = entities->CreateEntity("PairlinkLink", "PairlinkLink"))
            m_uLink = link->id;
        // Stars are left out at performance level 0. One that could not be made is skipped, since
        // stars have no slot tied to a cell.
        const System* system = System::self();
        if (system != nullptr && system->GetPerformanceLevel() != 0)
            for (int i = 0; i < STAR_COUNT; ++i)
                if (Vezaz::Entity* star = entities->CreateEntity("PairlinkStar", "PairlinkStar"))
                    m_Stars.push_back(star->id);
    }
    // Runs without an entity manager too, so that the cell records and the view still get their
    // size.
    BindBoardEntities(count, positions);
}

// Takes ownership of the view. A view given here is kept when boards are rebuilt; null goes back
// to the default and lets the next build make an entity view.
void PairlinkAI::SetBoardView(std::unique_ptr<PairlinkBoardView> view)
{
    m_bViewGiven = view != nullptr;
    m_pView = view != nullptr ? std::move(view) : std::make_unique<PairlinkBoardView>();
}

// Gives the address of the record that holds the cell's own index, or null outside the board.
// BindBoardEntities resizes the records, so an address should not be kept across a rebuild.
void* PairlinkAI::GetCellRecord(int cell)
{
    if (cell < 0 || static_cast<size_t>(cell) >= m_CellRecords.size())
        return nullptr;
    return &m_CellRecords[static_cast<size_t>(cell)];
}

float PairlinkAI::GetItemScale() const
{
    return g_MODE_SCALE * g_SCALE;
}

void PairlinkAI::BindBoardEntities(int count, const std::vector<PairlinkMap::Pos>& positions)
{
    m_CellRecords.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        m_CellRecords[static_cast<size_t>(i)] = i;
    // A view given by SetBoardView, or the present one when there are no entities, is kept and
    // only resized.
    if (m_bViewGiven || Vezaz::EntityManager::self == nullptr) {
        m_pView->Resize(count);
        return;
    }
    PairlinkEntityView::Entities ids;
    ids.game = owner != nullptr ? owner->id : 0;
    // The view gets copies of the ids; DestroyBoardEntities still needs the component's own lists
    // to remove the entities.
    ids.items = m_Items;
    ids.shows = m_ItemShows;
    ids.link = m_uLink;
    ids.stars = m_Stars;
    auto view = std::make_unique<PairlinkEntityView>(*this, std::move(ids));
    view->Resize(count);
    PairlinkCellGeometry geometry;
    geometry.offsetX = Map().GetOffsetX(true);
    geometry.offsetY = Map().GetOffsetY(true);
    geometry.cellWidth = ItemSide(true);
    geometry.cellHeight = ItemSide(false);
    geometry.scaleX = g_SCALE_X;
    geometry.scaleY = g_SCALE_Y;
    view->Bind(geometry, positions, GetItemScale());
    // The former view is replaced only once the new one is sized and bound.
    m_pView = std::move(view);
}

void PairlinkAI::OnFinalize()
{
    GameAIComponent::OnFinalize();
    m_iState = STATE_NONE;
    // Old entries go first, so finalising again, perhaps under another owner, leaves a single
    // entry for this component.
    Forget(this);
    if (owner != nullptr)
        RulesByEntity()[owner] = this;
}

void PairlinkAI::OnDetached()
{
    Forget(this);
    GameAIComponent::OnDetached();
}

// The event lives on the stack and is handled before this returns, so a handler must not keep a
// pointer to it.
void PairlinkAI::SendToSelf(int type, void* data)
{
    Vezaz::Event event(Vezaz::EVENT_CATEGORY_GAME, type, data);
    OnEvent(&event);
}

void PairlinkAI::PlaySound(int id)
{
    if (SoundManager::self != nullptr)
        SoundManager::self->PlaySoundEffect(owner, id, false);
}

// Falls back to the component's own record when there is no game data, so callers can count
// without a null test.
SafeCheckInfo& PairlinkAI::GetSafeCheckInfo()
{
    return GameData::self != nullptr ? GameData::self->GetSafeCheckInfo() : m_SafeCheck;
}

// The test for values is what allows InitStageData to read entry 0 of a chosen item without
// checking again.
bool PairlinkAI::ItemChosen(int item) const
{
    return ItemData::self != nullptr && ItemData::self->IsItemInUse(item) &&
           !ItemData::self->GetItemValues(item).empty();
}

const std::vector<int>& PairlinkAI::ItemValues(int item) const
{
    // Static, because the method returns a reference that has to outlive the call.
    static const std::vector<int> none;
    return ItemData::self != nullptr ? ItemData::self->GetItemValues(item) : none;
}

// Uses the copy taken at the start of the game. Extra time won is not included; OnUpdate adds it.
float PairlinkAI::GetTimeLimit() const
{
    return m_iMode == PAIRLINK_MODE_ENDLESS ? m_Dynamic.endlessTimeLimit : m_Dynamic.quickTimeLimit;
}

// Events -------------------------------------------------------------------

void PairlinkAI::OnEvent(Vezaz::Event* event)
{
    if (event == nullptr)
        return;
    // The data is an int only for the select events. Other events carry other types, so the
    // pointer is read in those two cases alone.
    const int* index = static_cast<const int*>(event->data);
    if (event->category == Vezaz::EVENT_CATEGORY_ENTITY) {
        switch (event->type) {
        case Vezaz::EVENT_ENTITY_APP_PAUSED: m_uPauseTime = v3oTimerGetUST(); break;
        case Vezaz::EVENT_ENTITY_APP_RESUMED: {
            // The pause ends at the application's resume notice, the partner
            // of the pause notice; the statistics keep 32-bit milliseconds.
            m_uResumeTime = v3oTimerGetUST();
            // The difference is cut to 32 bits and read as signed. A pause from 1000 to 6000 gives
            // 5000; a clock that went back by 200 gives -200, which is counted as an anomaly
            // instead of shortening the pause time.
            const int32_t length = static_cast<int32_t>(static_cast<uint32_t>(m_uResumeTime - m_uPauseTime));
            if (length >= 1)
                GetSafeCheckInfo().m_iPauseTime += length;
            else
                GetSafeCheckInfo().m_iClockAnomalies += length;
            break;
        }
        case Vezaz::EVENT_ENTITY_ACTOR_TOUCHED:
            // The touch data starts with the touch position (ActorTouchData).
            if (event->data != nullptr) {
                const auto* position = static_cast<const Vezaz::Vec2D<int>*>(event->data);
                HandleTouch(position->x, position->y);
            }
            // The touch ends here: it goes neither to the base class nor on to others, unlike the
            // pause and resume notices, which the base class gets too.
            event->propagate = false;
            return;
        default: break;
        }
        GameAIComponent::OnEvent(event);
        return;
    }
    if (event->category != Vezaz::EVENT_CATEGORY_GAME) {
        GameAIComponent::OnEvent(event);
        return;
    }
    switch (event->type) {
    case EVENT_SHOW_RESULT: OnShowResultEvent(); break;
    case EVENT_RESULT_LEFT: QuitResult(); break;
    case EVENT_RANK_CHANGE_LEFT: QuitRankChange(); break;
    case EVENT_SHOW_SCORE_LEFT: QuitShowScore(); break;
    case EVENT_TO_SHOW_SCORE: QuitToShowScore(); break;
    case EVENT_SELECT:
        if (index != nullptr)
            SelectIndex(*index);
        break;
    case EVENT_SELECT_ENDED:
        if (index != nullptr)
            LinkEnded(*index);
        break;
    case EVENT_SHAKE_ENDED:
        // Each shaken tile reports its end, and only the last one refreshes the map.
        if (--m_iShakePending == 0)
            RefreshMapShow();
        break;
    case EVENT_APPEARED:
    case EVENT_REAPPEARED:
        // ShowMap does not count the tiles it makes reappear, so this can fall below 0. That does
        // no harm: the wait ends at any value below 1, and STATE_APPEAR sets 0 before it counts.
        --m_iAppearPending;
        GameAIComponent::OnEvent(event);
        break;
    case EVENT_TIME_ATTACH_REMOVED:
        if (!ItemValues(ITEM_TIME).empty()) {
            GetSafeCheckInfo().UseItem(ITEM_TIME);
            // Entry 0 is the seconds gained; entries 1 and 2 bound the wait for the next mark
            // (RestartTimeAttachTimer).
            m_fExtraTime += static_cast<float>(ItemValues(ITEM_TIME)[0]);
            PlaySound(SOUND_TIME_BONUS);
        }
        break;
    case EVENT_WIN: Win(); break;
    case EVENT_LOSE: Failed(); break;
    case EVENT_REFRESH_SHAKE: RefreshMapShake(); break;
    default: GameAIComponent::OnEvent(event); return;
    }
    // Reached only for the events handled above; the default case returns first and leaves the
    // event to the base class.
    event->Heard();
}

// Stage start ----------------------------------------------------------------

void PairlinkAI::StartStage(int mode, char flag, int stage)
{
    Debug::Trace("StartGame mode %d, stage %d\n", mode, stage);
    GameAIComponent::StartStage(mode, flag, 1);
    m_iMode = mode;
    m_cStartFlag = flag;
    SetTimeOver(false);
}

// Touches the visuals only; the entities and the map stay as they are.
void PairlinkAI::ClearStage()
{
    for (int i = 0; i < m_pView->GetItemCount(); ++i)
        m_pView->InvalidateItem(i);
}

int PairlinkAI::ItemSide(bool width) const
{
    const int item = width ? (g_LANDSCAPE ? g_ITEM_W : g_ITEM_W_P) : (g_LANDSCAPE ? g_ITEM_H : g_ITEM_H_P);
    // The scaled side is cut to a whole number: 75 at a mode scale of 0.5 gives 37. Tiles and cell
    // positions all multiply this same value, so they stay in line.
    return static_cast<int>(static_cast<float>(item) * g_MODE_SCALE);
}

void PairlinkAI::RestartTimeAttachTimer()
{
    const std::vector<int>& values = ItemValues(ITEM_TIME);
    // Both bounds can be drawn: with values 10 and 20, Rand(11) + 10 gives 10 to 20 seconds.
    // Values of another shape leave the clock as it was.
    if (values.size() == 3 && values[2] >= values[1])
        m_fTimeAttachTimer = static_cast<float>(RandomGenerator::Rand(values[2] - values[1] + 1) + values[1]);
}

void PairlinkAI::InitStageData()
{
    // The player is in a game from here until its end marks him out of it:
    // a spend order lost meanwhile is sent again on its own.
    if (PlayerData::self != nullptr)
        PlayerData::self->SetOutOfGame(false);
    m_iMapIndex = 0;
    m_MapsInCombo.clear();
    m_ComboInfos.clear();
    m_RandomAttaches.clear();
    // The game works on a copy, so a server update in the middle of it does not change its rules.
    m_Dynamic = PairlinkModeConfig::s_DynamicGameplayData;
    m_RemoveData.clear();
    m_RemovingIndices.clear();
    m_RemovedList.clear();

    // Comes before BuildBoardEntities, which takes its size from the map, and shows nothing
    // because the new tiles have no visuals yet.
    AddBlocks(GENERATE_STAGE, false);

    GameAIComponent::InitStageData();
    m_CoinInfo.Init();

    // Has to follow AddBlocks, which can set m_fLastLinkTime from the previous game's play time.
    m_fPlayTime = m_fTotalTime = m_fLastLinkTime = m_fAppearDelay = m_fLastActionTime = 0.0f;
    m_fTimeAttachTimer = -1.0f;
    m_fExtraTime = 0.0f;
    m_iScore = m_iFinalScore = m_iBonusGain = m_iMaxCombo = m_iFinalMaxCombo = m_iStarCount = 0;
    m_iDoubleRemoved = m_iQuadRemoved = m_iPairBonus = 0;
    m_iFirstComboTime = 0;
    m_iSpecialsTapped = m_iShakePending = m_iKillTimes = 0;
    // -1 means no combo; OnUpdate treats 0 and above as one that can be lost.
    m_iCombo = -1;
    m_iState = STATE_APPEAR;
    m_iHandledState = 0;
    m_iQuitMode = 0;
    m_bResultArrived = m_bResultRequested = false;
    // 0 is a real tile, so -1 marks an empty choice.
    m_iSelectA = m_iSelectB = m_iHintA = m_iHintB = -1;
    m_iTapResult = -1;
    m_bHintShown = m_bFailed = m_bReappear = m_bTimeOver = false;
    m_bFirstShow = true;

    BuildBoardEntities();

    // Must come before the items are entered, or their marks would be wiped.
    GetSafeCheckInfo().Clear();
    for (int item : {ITEM_BOMB_STRENGTH, ITEM_TIME, ITEM_MAGNET, ITEM_HINT_DELAY, ITEM_COMBO, ITEM_SCORE_BONUS})
        if (ItemChosen(item))
            GetSafeCheckInfo().ItemInUse(item);
    // Loaded afresh for each game because the item below divides it; otherwise the shortening
    // would add up from game to game.
    if (PairlinkConfig::self != nullptr)
        m_fHintDelay = PairlinkConfig::self->GetGameplay().hintDelay;
    // The item's value is a percentage of speed: 50 turns a delay of 6 seconds into 6 / 1.5 = 4.
    if (ItemChosen(ITEM_HINT_DELAY))
        m_fHintDelay /= 1.0f + static_cast<float>(ItemValues(ITEM_HINT_DELAY)[0]) / 100.0f;
    m_fComboWindow = ComboEffectManager::self != nullptr ? ComboEffectManager::self->GetComboTime(m_iCombo) : 2.0f;
    m_fScoreBonusPercent = 0.0f;
    if (ItemChosen(ITEM_SCORE_BONUS)) {
        GetSafeCheckInfo().UseItem(ITEM_SCORE_BONUS);
        m_fScoreBonusPercent = static_cast<float>(ItemValues(ITEM_SCORE_BONUS)[0]);
    }
    // Stands after the reset of the clock to -1, which would otherwise undo the draw.
    if (ItemChosen(ITEM_TIME))
        RestartTimeAttachTimer();
    m_fHintCountdown = m_fHintDelay;
    m_iComboGrade = COMBO_NONE;
    m_fGradeBonus = 0.0f;
    m_usGrade1 = m_usGrade2 = m_usGrade3 = 0;
    m_uStartTime = v3oTimerGetUST();
}

void PairlinkAI::InitStageUI()
{
    ShowMap();
    if (ComboEffectManager::self != nullptr)
        ComboEffectManager::self->SetComboInvisible();
}

void PairlinkAI::GenerateRandomGameplayData(const PairlinkModeConfig::RandomnessGameplayData* row)
{
    m_RandomAttaches.clear();
    if (row == nullptr)
        return;
    for (int i = 0; i < row->doubleCount; ++i)
        m_RandomAttaches.push_back({BLOCK_ATTACH_DOUBLE, 2});
    // Rand(size) gives 0 to size - 1, so a quadruple goes in front of an existing entry and never
    // to the end. With two doubles and one quadruple, the quadruple comes first or second. An
    // empty list takes its first quadruple without a draw.
    for (int i = 0; i < row->quadrupleCount; ++i) {
        if (m_RandomAttaches.empty())
            m_RandomAttaches.push_back({BLOCK_ATTACH_QUADRUPLE, 2});
        else
            m_RandomAttaches.insert(m_RandomAttaches.begin() +
                                        RandomGenerator::Rand(static_cast<int>(m_RandomAttaches.size())),
                                    {BLOCK_ATTACH_QUADRUPLE, 2});
    }
}

// Boards -------------------------------------------------------------------

void PairlinkAI::AddBlocks(int mode, bool show)
{
    // Set while the board is in change; each way out of the method has to clear it, the early
    // return included.
    m_bGenerating = true;
    if (mode == GENERATE_RESHUFFLE) {
        Map().Shake();
        // The combo window starts afresh, so a reshuffle does not cost the player a running combo
        // at once.
        m_fLastLinkTime = m_fPlayTime;
        m_bReappear = true;
    } else {
        // Until the player has played the tutorial's game, a quick game's
        // boards are the tutorial's. (The endless mode has no tutorial
        // boards: its board would stay empty.)
        if (mode == GENERATE_STAGE && m_iMode == PAIRLINK_MODE_QUICK && TutorialManager::self != nullptr &&
            !TutorialManager::self->GetTutorialSingleBit(TutorialManager::TSB_TutorialGame))
            mode = GENERATE_TUTORIAL;
        GenerateMap(mode);
        // With no normal blocks left, the prepared bombs are updated here instead of in OnUpdate,
        // and the timer goes to -1 so that it does not happen twice. This path does not show the
        // map, whatever the caller asked.
        if (mode == GENERATE_BOMBS && Map().NormalBlocksEmpty()) {
            m_fPreparedBombTimer = -1.0f;
            Map().UpdatePreparedBlocks(BLOCK_ATTRIBUTE_BOMB, 2);
            m_bGenerating = false;
            return;
        }
    }
    if (show)
        ShowMap();
    m_bGenerating = false;
}

void PairlinkAI::GenerateMap(int mode)
{
    // Restarts the combo window for the new board.
    if (mode == GENERATE_STAGE || mode == GENERATE_TUTORIAL)
        m_fLastLinkTime = m_fPlayTime;
    if (mode == GENERATE_BOMBS) {
        Map().GenerateSpecialBlocks(BLOCK_ATTRIBUTE_BOMB, 1, true);
        // 0 starts the clock: the next frame of play that takes any time updates the prepared
        // bombs and shows the map.
        m_fPreparedBombTimer = 0.0f;
        PlaySound(47);
        m_RemovedList.remove_if([this](int index) {
            const Block* block = GetBlockByIndex(index);
            return block != nullptr && block->attribute == BLOCK_ATTRIBUTE_BOMB && block->PrepareVisible();
        });
    }
}

void PairlinkAI::ShowMap()
{
    FinishLinksUnderNewTiles();
    // In the quick mode the first call of a game, from InitStageUI, sets no tiles; the appear pass
    // of OnUpdate brings them in. A pending reappear mark is kept for the next call.
    if (m_bFirstShow) {
        m_bFirstShow = false;
        if (m_iMode == PAIRLINK_MODE_QUICK)
            return;
    }
    // The mark is read once and cleared, so only one pass uses the reappear state.
    const int pass = m_bReappear ? ITEM_REAPPEAR : ITEM_NORMAL;
    m_bReappear = false;
    const int count = m_pView->GetItemCount();
    for (int index = 0; index < count; ++index) {
        const Block* block = GetBlockByIndex(index);
        if (block == nullptr || !(block->NormalVisible() || block->PrepareVisible()))
            continue;
        // Selected and hinted tiles keep their visual state; only the attachment is brought up to
        // date.
        if (index == m_iSelectA || index == m_iSelectB || index == m_iHintA || index == m_iHintB) {
            m_pView->RefreshItemAttach(index);
            continue;
        }
        switch (block->attribute) {
        case BLOCK_ATTRIBUTE_NORMAL:
        case BLOCK_ATTRIBUTE_ICE: m_pView->SetItemType(index, block->type - 1, block->attach); break;
        case BLOCK_ATTRIBUTE_MAGNET: m_pView->SetItemStar(index); break;
        case BLOCK_ATTRIBUTE_BOMB: m_pView->SetItemBomb(index); break;
        // Here continue leaves the step of the loop and not just the switch, so such a block gets
        // no visual state either.
        default: Debug::Assert(false, "PairlinkAI::ShowMap"); continue;
        }
        // Ice is tested first, so a block that is both frozen and prepared shows as ice.
        if (block->attribute == BLOCK_ATTRIBUTE_ICE)
            SetItemVisualState(index, ITEM_ICE, 0);
        else if (block->PrepareVisible())
            SetItemVisualState(index, ITEM_PREPARED, 0);
        else if (block->attribute == BLOCK_ATTRIBUTE_NORMAL && m_pView->GetItemState(index) == ITEM_PREPARED)
            // Only a square tile has the beat of a prepared tile shown: a bomb
            // or magnet visual refuses that state and would stay prepared, a
            // state that takes no touch, so an earned bomb could never be set
            // off. They go to the pass state like any shown tile.
            SetItemVisualState(index, ITEM_PREPARED_SHOWN, 0);
        else
            SetItemVisualState(index, pass, pass == ITEM_REAPPEAR ? EVENT_REAPPEARED : 0);
    }
}

void PairlinkAI::CheckMapDisplay()
{
    const int count = m_pView->GetItemCount();
    for (int index = 0; index < count; ++index) {
        // Compares the map with the visuals: a block that has lost its ice while its tile still
        // shows it starts to break. The new state takes the tile out of this test, so the sound is
        // not repeated.
        const Block* block = GetBlockByIndex(index);
        if (block != nullptr && block->NormalVisible() && block->attribute != BLOCK_ATTRIBUTE_ICE &&
            m_pView->GetItemState(index) == ITEM_ICE) {
            SetItemVisualState(index, ITEM_ICE_BREAKING, 0);
            PlaySound(SOUND_ICE_BREAK);
        }
    }
    // Once the normal blocks are gone, the bombs still on the road list are marked.
    if (Map().NormalBlocksEmpty())
        for (const Block* road : Map().GetRoadList())
            if (road->attribute == BLOCK_ATTRIBUTE_BOMB)
                SetItemVisualState(GetIndexByVec(PairlinkMap::Pos(road->x, road->y)), ITEM_BOMBS_MARKED, 0);
}

void PairlinkAI::SetTimeOver(bool over)
{
    m_bTimeOver = over;
    m_pView->SetTimeOver(over);
}

int PairlinkAI::GetCanTouchedItemNum() const
{
    int n = 0;
    for (int index = 0; index < m_pView->GetItemCount(); ++index) {
        // -1 is also below the limit and needs its own test. Tiles shaking out or reappearing are
        // named because they count whatever the limit is.
        const int state = m_pView->GetItemState(index);
        if (m_pView->IsItemValid(index) &&
            (state == ITEM_SHAKE_OUT || state == ITEM_REAPPEAR || (state < ITEM_TOUCHABLE_LIMIT && state != -1)))
            ++n;
    }
    return n;
}

// Indices and positions -------------------------------------------------------

int PairlinkAI::GetIndexByVec(const PairlinkMap::Pos& cell) const
{
    const int columns = Map().GetColumns();
    const int rows = Map().GetRows();
    if (cell.x < 1 || cell.x > columns - 2 || cell.y < 1 || cell.y > rows - 2)
        return -1;
    // With 10 columns the inner width is 8, so cell (3, 2) becomes 2 + 1 * 8 = 10, and
    // GetPosByIndex(10) gives (3, 2) back. Ring cells have no index and gave -1 above.
    return (cell.x - 1) + (cell.y - 1) * (columns - 2);
}

PairlinkMap::Pos PairlinkAI::GetPosByIndex(int index) const
{
    const int inner = Map().GetColumns() - 2;
    const int count = inner > 0 && Map().GetRows() > 2 ? inner * (Map().GetRows() - 2) : 0;
    // Cell (0, 0) is a corner of the ring and never a tile, so it can stand for no cell;
    // GetBlockByIndex tests for it. The count of 0 for a map without interior also keeps the
    // division below from a zero width.
    if (index < 0 || index >= count)
        return PairlinkMap::Pos(0, 0);
    return PairlinkMap::Pos(index % inner + 1, index / inner + 1);
}

const Block* PairlinkAI::GetBlockByIndex(int index) const
{
    const PairlinkMap::Pos cell = GetPosByIndex(index);
    if (cell.x == 0 && cell.y == 0)
        return nullptr;
    return Map().GetBlock(cell.x, cell.y);
}

PairlinkMap::Pos PairlinkAI::GetPosByVec(const PairlinkMap::Pos& cell, bool centre) const
{
    // There is no range test, so cells of the ring get a position too.
    return PairlinkMap::Pos(Map().GetOffsetX(centre) + ItemSide(true) * cell.x,
                            Map().GetOffsetY(centre) + ItemSide(false) * cell.y);
}

void PairlinkAI::SetItemVisualState(int index, int state, int eventId)
{
    // An invalid tile is reported and skipped, so no end event can be expected from it.
    if (!m_pView->IsItemValid(index)) {
        Debug::Assert(false, "PairlinkAI::SetItemVisualState");
        return;
    }
    m_pView->SetItemState(index, state, eventId);
}

// Frame update -----------------------------------------------------------------

void PairlinkAI::OnUpdate(float dt)
{
    GameAIComponent::OnUpdate(dt);
    // Cleared before the states are handled, since the wait in STATE_APPEAR returns early.
    m_iTouchesThisFrame = 0;
    switch (m_iState) {
    case STATE_APPEAR: {
        // Only stage 1 waits before its tiles appear; the time is summed over frames.
        if (GetStage() == 1) {
            m_fAppearDelay += dt;
            if (m_fAppearDelay <= FIRST_APPEAR_DELAY)
                return;
        }
        m_iAppearPending = 0;
        // Both lists are walked because special blocks can stand on the road list; plain road has
        // nothing to show.
        for (const PairlinkMap::BlockVec* list : {&Map().GetBlockList(), &Map().GetRoadList()})
            for (const Block* block : *list) {
                const int index = GetIndexByVec(PairlinkMap::Pos(block->x, block->y));
                if (!m_pView->IsItemValid(index) || block->attribute == BLOCK_ATTRIBUTE_ROAD)
                    continue;
                // Tiles appear without attachments; ShowMap sets the real ones when the wait is
                // over.
                m_pView->SetItemType(index, block->type - 1, 0);
                SetItemVisualState(index, ITEM_APPEAR, EVENT_APPEARED);
                ++m_iAppearPending;
            }
        m_iState = STATE_APPEAR_WAIT;
        PlaySound(SOUND_APPEAR);
        break;
    }
    case STATE_APPEAR_WAIT:
        if (m_iAppearPending < 1) {
            // A requested next state is used once. Without one, play begins, and the combo window
            // is restarted so that the appearing costs no time.
            m_iState = m_iNextState != -1 ? m_iNextState : STATE_PLAY;
            m_iNextState = -1;
            ShowMap();
            m_fLastLinkTime = m_fPlayTime;
        }
        break;
    case STATE_PLAY: {
        // On an empty quick board the clocks stand still: no play time passes, no hint comes and
        // no combo runs out.
        if (!CanUpdate() || (m_iMode == PAIRLINK_MODE_QUICK && Map().NormalBlocksEmpty()))
            break;
        UpdateRandomGameplay(dt);
        m_fTotalTime += dt;
        // With a limit of 60 seconds and 5 won, the warning comes at 65 less WARNING_AHEAD. The
        // flag keeps the music from being set again in each later frame.
        if (m_fPlayTime >= GetTimeLimit() + m_fExtraTime - WARNING_AHEAD && !m_bTimeOver) {
            SetTimeOver(true);
            SetPlayBGM();
        }
        // -1 is no clock; one drawn at 0 seconds (the item's bounds allow
        // it) is due at once, else it would wait for ever.
        if (m_fTimeAttachTimer >= 0.0f) {
            m_fTimeAttachTimer -= dt;
            // A clock that lands on 0 exactly has run out too (whole seconds
            // counted down in steps that divide them would stay at 0, and
            // the mark never come); below 0 it starts again at the next pair.
            if (m_fTimeAttachTimer <= 0.0f) {
                m_fTimeAttachTimer = -1.0f;
                Map().AddBlockAttach(BLOCK_ATTACH_TIME, 1, false, BLOCK_RANGE_BLOCKS);
                ShowMap();
            }
        }
        m_fPlayTime += dt;
        // m_fHintCountdown does not count down; it is the idle time, measured since the last
        // action, after which a hint is looked for.
        if (!m_bHintShown && m_fPlayTime - m_fLastActionTime > m_fHintCountdown) {
            PairlinkMap::Pos a, b;
            int found = 0;
            // With a tile selected, only a partner for that tile is looked for, so the hint fits
            // the player's choice.
            if (m_iSelectA >= 0)
                found = Map().GetHintPair(GetPosByIndex(m_iSelectA), &a, &b);
            else
                found = Map().GetHintPair(&a, &b);
            if (found) {
                GetSafeCheckInfo().UseItem(ITEM_HINT_DELAY);
                ShowPairBlockHint(GetIndexByVec(a), GetIndexByVec(b));
            }
            m_fHintCountdown = m_fHintDelay;
        }
        m_bComboRunning = 0.0f;
        // A combo of 0 can be lost but does not count as running. At exactly the window's length
        // it is neither; the next longer time loses it.
        const float since = m_fPlayTime - m_fLastLinkTime;
        if (m_iCombo >= 1 && since > 0.0f && since < m_fComboWindow)
            m_bComboRunning = 1.0f;
        if (m_iCombo >= 0 && since > m_fComboWindow)
            LostCombo();
        if (m_fPreparedBombTimer >= 0.0f) {
            m_fPreparedBombTimer += dt;
            if (m_fPreparedBombTimer > 0.0f) {
                m_fPreparedBombTimer = -1.0f;
                // If no pair can be joined after the update, the board is shaken before ShowMap,
                // so the player sees only the playable arrangement.
                if (Map().UpdatePreparedBlocks(BLOCK_ATTRIBUTE_BOMB, 2) == PairlinkMap::RESULT_NO_MOVE)
                    Map().Shake();
                ShowMap();
            }
        }
        break;
    }
    case STATE_CLEARED:
        // This state is handled in each frame; the mark lets the win be sent once.
        if (CanUpdate() && m_iHandledState != STATE_CLEARED) {
            m_iHandledState = STATE_CLEARED;
            SendToSelf(EVENT_WIN);
        }
        break;
    case STATE_LOST:
        if (CanUpdate()) {
            SetTimeOver(false);
            if (TimerManager::self != nullptr)
                TimerManager::self->ScheduleNewTimer(LOSE_WAIT, this, &PairlinkAI::SetStateLose);
        }
        break;
    default: break;
    }
}

void PairlinkAI::SetStateLose()
{
    // STATE_LOST can schedule this timer in more than one frame; only the first to run sends the
    // loss.
    if (m_iHandledState == STATE_LOST)
        return;
    m_iHandledState = STATE_LOST;
    SendToSelf(EVENT_LOSE);
}

} // namespace Lumora
