/*
 * Keeps the session's shared data and the work that goes on behind the pages. Update drives it per
 * frame: it ages the server time, advances the login preloading by at most one step and refreshes
 * the texture statistics. Server pushes arrive through slots that CreateNotification registers; a
 * compressed one is unpacked and fed back into the same service. The shop list is fetched on
 * request and reported to a single waiter. The slots hold this object's address, so they have to
 * be released before it dies.
 */
#include "GameData.h"

#include <lz4.h>
#include <SDL.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>

#include "CSReplySlot.h"
#include "GameHelper.h"
#include "GameSocketService.h"
#include "IAPProductData.h"
#include "LBSFriendListData.h"
#include "MenuPages.h"
#include "NPMemberSlot2.h"
#include "NPMemberSlot3.h"
#include "PlayerData.h"
#include "StringHelper.h"
#include "TextFormat.h"
#include "TimeWraper.h"
#include "Debug.h"
#include "NP2DSLib.h"
#include "NP2DSTextureCache.h"
#include "ParticleManager.h"
#include "SocialPages.h"
#include "SoundManager.h"

namespace Lumora {

// Frames to wait after a preload step, indexed by the step's number. With 0 the next step runs in
// the next Update.
const int LOGIN_PRELOADING_TIME[LOGIN_PRELOADING_STEPS] = {0, 0, 0, 0, 0, 0, 0, 0, 0};

namespace {

constexpr int kLastBeforeLoginStep = 7;
constexpr int kLastAfterLoginStep = 8;
constexpr int kSoundStep = 3;
constexpr int kGameModeQuick = 1;
constexpr double kBytesPerMebibyte = 1048576.0;
// Longest title a score message formats, as the phone's buffer held.
constexpr size_t kScoreTitleLimit = 255;

// Text ids of the language table.
constexpr int kTextEndlessName = 8;
constexpr int kTextQuickName = 9;
constexpr int kTextQARuleFirst = 239;

struct ErrorText
{
    int16_t code;
    int text;
};
constexpr ErrorText kErrorTexts[] = {
    {10, 187}, {11, 188}, {12, 189}, {13, 190}, {14, 191}, {17, 192},
    {23, 193}, {26, 194}, {28, 195}, {29, 196}, {30, 197}, {31, 198},
};

// Title and text ids of the score messages by kind (0 to 2).
struct ScoreMessage
{
    int title;
    int text;
};
constexpr ScoreMessage kScoreMessages[] = {{224, 225}, {222, 223}, {224, 235}};

// A rule owns three consecutive text ids: rule 0 has 239 to 241, rule 1 has 242 to 244. An index
// out of range gives rule 0, and the reference stays valid because the table is static.
const std::array<int, 3>& QARule(int index)
{
    static const auto rules = [] {
        std::array<std::array<int, 3>, GameData::QA_RULES> table{};
        for (int i = 0; i < GameData::QA_RULES; ++i)
            table[size_t(i)] = {kTextQARuleFirst + 3 * i, kTextQARuleFirst + 1 + 3 * i, kTextQARuleFirst + 2 + 3 * i};
        return table;
    }();
    if (index < 0 || index >= GameData::QA_RULES)
        index = 0;
    return rules[size_t(index)];
}

// A language text the phone handed to printf with no arguments: "%%" reads
// as "%". A text with any other conversion does not match the arguments it
// gets, so it is used as it stands.
std::string FormatWithoutArguments(const std::string& text)
{
    // "50%% off" becomes "50% off", while "50%% of %d" comes back whole with both percent signs,
    // since the part already converted is thrown away. A lone "%" at the end has the same effect.
    // The length limit counts bytes, not characters.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        out = text;
        break;
    }
    if (out.size() > kScoreTitleLimit)
        out.resize(kScoreTitleLimit);
    return out;
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with)
{
    // The search resumes behind the inserted text, so a replacement that contains the pattern is
    // not replaced again. The pattern must not be empty: it would be found again and again and the
    // loop would not end.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

void PushQuitEvent()
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // SDL copies the event into its queue, so a local one is enough.
    SDL_PushEvent(&quit);
}

GameData::QuitHandler& QuitHandlerSlot()
{
    // A static inside the function is built on first use, so the default handler is in place
    // whenever the slot is asked for.
    static GameData::QuitHandler handler = PushQuitEvent;
    return handler;
}

// Pages warmed up by steps 4, 5 and 6: rendered once while hidden so that
// their textures are loaded before they are first shown.
int PreloadPageOfStep(int step)
{
    switch (step) {
    case 4: return PT_INFORMATION;
    case 5: return PT_ITEM_SELECT;
    case 6: return PT_SPLASH;
    // 0 stands for no page, the same meaning it has in m_iPreloadPageToDelete.
    default: return 0;
    }
}

} // namespace

GameData::GameData()
{
    Initialize();
}

GameData::~GameData()
{
    ReleaseNotification();
}

// Leaves m_bNotificationsCreated alone, so that a later reset does not lead CreateNotification to
// register the slots a second time.
void GameData::Initialize()
{
    m_iStartGame = 0;
    m_iPreloadStep = 0;
    m_uPreloadState = PRELOAD_IDLE;
    m_bInGame = false;
    m_bLoginSucceeded = false;
    m_bEnterLBS = false;
    m_bItemSelect = false;
    m_bStarEffect = true;
    m_bLineEffect = true;
    m_bGameSave = true;
    m_bParticleEffect = true;
    m_bBackEnd = true;
    m_bMainMenuTexture = false;
    m_iGameMode = kGameModeQuick;
    m_iPreloadWaitFrames = 0;
    m_iPreloadPageToDelete = 0;
    m_pLoginPage = nullptr;
    m_iVideoTextureCount = 0;
    m_fVideoMemory = 0.0f;
    m_fStatisticsCountdown = STATISTICS_PERIOD;
    m_OutputInfos.clear();
    m_iClickShopItemType = 1;
    m_bServerTimeValid = false;
    m_bRankSerial = false;
    m_bShopPending = false;
    m_bShopSynced = false;
    m_iSelectedShopItemID = 0;
    m_iSelectedShopItemType = 0;
    m_uServerTime = 0;
    m_fSinceServerTime = 0.0f;
    for (ShopItemMap& items : m_ShopItems)
        items.clear();
    m_ShopWaiter = nullptr;
    m_pShopWaiterContext = nullptr;
    m_iLoginRewardDay = 0;
    m_LoginReward.clear();
    ResetMailbox();
    m_bNoticeMailsChanged = false;
    m_iReadNoticeCount = 0;
}

void GameData::Update(float dt)
{
    // Counts from the last SetSyncServerTime, which puts it back to 0; added to m_uServerTime it
    // gives the server's present time.
    m_fSinceServerTime += dt;
    UpdateLoginPreLoading();
    if (m_fStatisticsCountdown >= 0.0f) {
        m_fStatisticsCountdown -= dt;
        if (m_fStatisticsCountdown <= 0.0f) {
            // Restarts from a full period and drops the overshoot, so the real interval can be up
            // to a frame longer. This happens before the cache is looked up, so without a cache
            // the next try is also a period away.
            m_fStatisticsCountdown = STATISTICS_PERIOD;
            if (NP2DSTextureCache* cache = NP2DSTextureCache::sInstance) {
                m_iVideoTextureCount = cache->GetAllVideoTexCnt();
                m_fVideoMemory = static_cast<float>(cache->GetAllVideoMemory() / kBytesPerMebibyte);
            }
        }
    }
}

void GameData::CreateNotification()
{
    GameSocketService* service = GameSocketService::GetInstance();
    // A second call adds nothing. Without a service the flag stays false, so a later call can
    // still register the slots.
    if (service == nullptr || m_bNotificationsCreated)
        return;
    using Slot = NPMemberSlot3<GameData, unsigned int, const unsigned char*, unsigned int>;
    // The commands registered here must match the list in ReleaseNotification, or a slot would
    // keep pointing at this object after its destruction.
    service->AddNotification(CMD_NEW_MAIL, std::make_unique<Slot>(this, &GameData::NotificationRecvNewMail));
    service->AddNotification(CMD_NEW_HEART, std::make_unique<Slot>(this, &GameData::NotificationRecvNewHeart));
    service->AddNotification(CMD_KILL_APP, std::make_unique<Slot>(this, &GameData::NotificationRecvKillApp));
    service->AddNotification(CMD_COMPRESSED, std::make_unique<Slot>(this, &GameData::NotificationCompress));
    service->AddNotification(CMD_STEAL_HEART, std::make_unique<Slot>(this, &GameData::NotificationStealHeart));
    m_bNotificationsCreated = true;
}

void GameData::ReleaseNotification()
{
    GameSocketService* service = GameSocketService::GetInstance();
    if (service == nullptr)
        return;
    for (unsigned int cmd : {CMD_NEW_MAIL, CMD_NEW_HEART, CMD_KILL_APP, CMD_COMPRESSED, CMD_STEAL_HEART})
        service->RemoveNotification(this, cmd);
    // The reply slots of a shop request carry this object's address too, so pending requests have
    // to go along with the notifications.
    service->RemoveRequest(this);
    m_bNotificationsCreated = false;
}

void GameData::SetSyncServerTime(const uint64_t& seconds)
{
    m_uServerTime = seconds;
    m_fSinceServerTime = 0.0f;
    m_bServerTimeValid = true;
}

void GameData::RequestShopItemList()
{
    GameSocketService* service = GameSocketService::GetInstance();
    // Keeps a single request in flight. Both the reply and the failure handler clear the flag,
    // after which the list can be asked for again.
    if (m_bShopPending || service == nullptr)
        return;
    m_bShopPending = true;
    uint8_t request = 0;
    service->SendCrsMsg(
        CMD_SHOP_LIST, &request, sizeof(request), CSProto::MakeReplySlot(this, &GameData::OnShopItemList),
        std::make_unique<NPMemberSlot2<GameData, int, unsigned int>>(this, &GameData::OnShopItemListFailed));
}

void GameData::OnShopItemList(const CSProto::DiamondExchangeMartRes& reply, unsigned int)
{
    m_bShopPending = false;
    // A non-zero result leaves the lists and m_bShopSynced as they were, so if no list has arrived
    // yet the next wait asks again. The waiter is called in either case and must not take the call
    // as proof of new data.
    if (reply.nResult == 0) {
        m_bShopSynced = true;
        ShopItemMap& list1 = m_ShopItems[SHOP_LIST1];
        ShopItemMap& list2 = m_ShopItems[SHOP_LIST2];
        list1.clear();
        list2.clear();
        // emplace keeps the first entry of a repeated id.
        for (int i = 0; i < reply.shCount1; ++i)
            list1.emplace(int16_t(reply.astList1[i].wItemID), reply.astList1[i]);
        for (int i = 0; i < reply.shCount2; ++i)
            list2.emplace(int16_t(reply.astList2[i].wItemID), reply.astList2[i]);
        if (IAPProductData* products = IAPProductData::self) {
            products->ClearProducts();
            for (int i = 0; i < reply.shProductCount; ++i)
                products->AddProduct(reply.astProduct[i]);
        }
    }
    CallShopWaiter();
}

void GameData::OnShopItemListFailed(int, unsigned int)
{
    m_bShopPending = false;
    CallShopWaiter();
}

void GameData::CallShopWaiter()
{
    // A copy: the waiter may register another one.
    ShopWaiter waiter = m_ShopWaiter;
    if (waiter)
        waiter(m_pShopWaiterContext);
}

// With a synced list the waiter runs before this function returns, otherwise from the reply or
// failure handler. It stays registered after being called, so a later list reports to it again
// until another replaces it. The context pointer therefore has to stay valid just as long.
void GameData::WaitUntilSyncShopItemDataFinish(ShopWaiter waiter, void* context)
{
    m_ShopWaiter = std::move(waiter);
    m_pShopWaiterContext = context;
    if (!m_bShopSynced)
        RequestShopItemList();
    else
        CallShopWaiter();
}

const GameData::ShopItemData* GameData::GetShopItemData(int16_t id, int16_t type) const
{
    // The type is used directly as an array index, so the check depends on SHOP_PRODUCTS and
    // SHOP_LIST1 being the lowest and highest list numbers. A returned pointer lasts until the
    // next successful reply clears its list.
    if (type < SHOP_PRODUCTS || type > SHOP_LIST1)
        return nullptr;
    const ShopItemMap& items = m_ShopItems[type];
    auto found = items.find(id);
    return found == items.end() ? nullptr : &found->second;
}

const GameData::ShopItemMap& GameData::GetAllShopItemData(int16_t type) const
{
    // A reference cannot say "none", so an unknown type gets list 1 instead of the null that
    // GetShopItemData returns.
    if (type < SHOP_PRODUCTS || type > SHOP_LIST1)
        type = SHOP_LIST1;
    return m_ShopItems[type];
}

void GameData::SetLoginReward(const int16_t values[LOGIN_REWARD_DAYS])
{
    // Appends behind what is already there, so a second call lengthens the list while index 0
    // still finds the first call's value. The parameter is a plain pointer, so the caller has to
    // provide all LOGIN_REWARD_DAYS values.
    m_LoginReward.insert(m_LoginReward.end(), values, values + LOGIN_REWARD_DAYS);
}

const int16_t* GameData::GetLoginRewardByIndex(int index) const
{
    if (index < 0 || size_t(index) >= m_LoginReward.size())
        return nullptr;
    // Points into the vector, so it is good just until SetLoginReward grows the list or Initialize
    // clears it.
    return &m_LoginReward[size_t(index)];
}

const std::array<int, 3>& GameData::GetQARuleData(int index) const
{
    return QARule(index);
}

std::string GameData::GetGameModeName(int mode) const
{
    if (mode == 1)
        return GetTranslation(kTextQuickName);
    if (mode == 2)
        return GetTranslation(kTextEndlessName);
    return std::string();
}

void GameData::GetCurrentShowScoreMessage(std::string& title, std::string& text, int kind) const
{
    // Cleared before the kind is checked, so an unknown kind gives two empty strings and not the
    // caller's old text.
    title.clear();
    text.clear();
    if (kind < 0 || kind >= int(std::size(kScoreMessages)))
        return;
    int score = 0;
    // Mode 1 reads the quick score and any other mode the endless one. Without player data the
    // score stays 0.
    if (const PlayerData* player = PlayerData::self)
        score = m_iGameMode == 1 ? player->GetScoreQuickMode() : player->GetScoreEndlessMode();
    title = FormatWithoutArguments(GetTranslation(kScoreMessages[kind].title));
    text = ChooseCount(GetTranslation(kScoreMessages[kind].text), score);
    // Plain replacement instead of printf lets a translation leave out, repeat or reorder the
    // placeholders. The plural form is chosen beforehand, while the score is still a number.
    ReplaceAll(text, "%d", NumberFormat(score));
    ReplaceAll(text, "%s", GetGameModeName(m_iGameMode));
}

void GameData::AddNoticeMailInfo(const CSProto::NoticeEntry* entry)
{
    if (entry == nullptr)
        return;
    // A field may fill its array without a terminating zero; strnlen then stops at the array's
    // end.
    auto text = [](const char* field, size_t size) { return std::string(field, strnlen(field, size)); };
    NoticeMailInfo info;
    info.id = entry->ullNoticeID;
    info.texts[0] = text(entry->szText1, sizeof(entry->szText1));
    info.texts[1] = text(entry->szContent, sizeof(entry->szContent));
    info.texts[2] = text(entry->szPicUrl, sizeof(entry->szPicUrl));
    info.texts[3] = text(entry->szText4, sizeof(entry->szText4));
    m_NoticeMails.push_back(std::move(info));
}

void GameData::SetGameScoreData(const CSProto::SeasonScoreRes* reply, int8_t mode, int32_t value, bool flag1,
                                bool flag2, bool flag3, const std::string& playerId, int32_t value12, int32_t value13,
                                uint8_t byte1, uint8_t byte2)
{
    // Built apart and moved in at the end, so nothing of an earlier game's record survives. With a
    // null reply the values taken from it keep their defaults, while those passed as arguments are
    // still stored.
    GameScoreData record;
    record.mode = mode;
    // This slot comes from the argument and not from the reply, which is why the block below goes
    // from 5 to 7.
    record.value[6] = value;
    if (reply != nullptr) {
        record.valid = reply->bValue4 != 0;
        record.value[0] = reply->wValue2;
        record.value[1] = int32_t(reply->dwLevelUpExp);
        record.value[2] = int32_t(reply->dwExp);
        record.value[3] = int32_t(reply->dwValue1);
        record.value[4] = reply->wValue14;
        record.value[5] = reply->bValue5;
        record.value[7] = reply->wValue3;
        record.value[8] = reply->wValue12;
        // Value 10 sits at a fixed byte of the item record, which in this
        // codec is shorter than that: a read past the record gives 0, never
        // the bytes of the fields behind it.
        if (SCORE_ITEM_VALUE_OFFSET + sizeof(uint16_t) <= sizeof(reply->stItemInfo)) {
            uint16_t at = 0;
            // Copied bytewise because the offset need not be aligned for a 16-bit read. The index
            // is one less than the value's number: value 10 is stored at 9.
            std::memcpy(&at, reinterpret_cast<const unsigned char*>(&reply->stItemInfo) + SCORE_ITEM_VALUE_OFFSET,
                        sizeof(at));
            record.value[9] = at;
        }
        record.value[10] = reply->bValue7;
    }
    record.flag1 = flag1;
    record.flag2 = flag2;
    record.flag3 = flag3;
    record.playerId = playerId;
    record.value12 = value12;
    record.value13 = value13;
    record.byte1 = byte1;
    record.byte2 = byte2;
    m_GameScore = std::move(record);
}

void GameData::SetShareState(bool state)
{
    m_bShareState = state;
    // Runs on any call with true, even if the state was true before.
    if (state)
        MenuPages::Get().ShowInviteError();
}

void GameData::ClearNoticeMailInfo()
{
    m_NoticeMails.clear();
    m_bNoticeMailsChanged = true;
}

const GameData::NoticeMailInfo* GameData::GetNoticeMailInfoByIndex(int index) const
{
    if (index < 0 || size_t(index) >= m_NoticeMails.size())
        return nullptr;
    return &m_NoticeMails[size_t(index)];
}

int GameData::GetNoticeMailInfoIndexByID(const uint64_t& id) const
{
    // Entries are added without a check for repeated ids, so the first match wins. -1 means not
    // found, and GetNoticeMailInfoByIndex answers that index with null.
    for (size_t i = 0; i < m_NoticeMails.size(); ++i)
        if (m_NoticeMails[i].id == id)
            return int(i);
    return -1;
}

// Code 14 gives text 191, while 15 is not in the table and gives 0, which ShowErrorCode takes as
// having no text: the box still opens, but empty.
int GameData::ErrorCodeText(int16_t code)
{
    for (const ErrorText& entry : kErrorTexts)
        if (entry.code == code)
            return entry.text;
    return 0;
}

void GameData::ShowErrorCode(int pageType, int16_t code)
{
    int id = ErrorCodeText(code);
    SocialPages::Get().ShowGameBox(pageType, false, std::string(),
                                   id != 0 ? GetTranslation(id) : std::string(), nullptr, nullptr,
                                   SocialPages::BOX_ONE_BUTTON);
}

void GameData::SetQuitHandler(QuitHandler handler)
{
    // An empty handler restores the default, so the slot keeps something to call.
    QuitHandlerSlot() = handler ? std::move(handler) : QuitHandler(PushQuitEvent);
}

void GameData::ForceCrash()
{
    // Runs a copy, so a handler may call SetQuitHandler without destroying the function object
    // that is being executed.
    QuitHandler handler = QuitHandlerSlot();
    if (handler)
        handler();
}

void GameData::NotificationRecvNewMail(unsigned int, const unsigned char* body, unsigned int length)
{
    // A body shorter than the record is dropped, and bytes beyond it are ignored. The copy that
    // follows takes the body as the record's memory layout, so the two have to agree.
    if (body == nullptr || length < sizeof(CSProto::MailEntry))
        return;
    auto mail = std::make_unique<CSProto::MailEntry>();
    std::memcpy(static_cast<void*>(mail.get()), body, sizeof(CSProto::MailEntry));
    if (mail->bMailType == CSProto::kMailTypePaper) {
        // The record is freed when this function ends, so the pointer passed on is valid just
        // during the call.
        AddPaper(mail.get());
        if (LBSFriendListData* nearby = LBSFriendListData::self)
            nearby->SavePaperRecord();
    } else {
        AddMail(mail.get());
    }
}

void GameData::NotificationRecvNewHeart(unsigned int, const unsigned char* body, unsigned int length)
{
    if (body == nullptr || length < sizeof(CSProto::HeartRec))
        return;
    CSProto::HeartRec heart;
    std::memcpy(static_cast<void*>(&heart), body, sizeof(heart));
    AddHeart(&heart);
}

void GameData::NotificationRecvKillApp(unsigned int, const unsigned char*, unsigned int)
{
    // The server's quit goes the way of a closed window, so that the
    // frame driver's done step saves first.
    Debug::Trace("GameData::NotificationRecvKillApp");
    ForceCrash();
}

void GameData::NotificationCompress(unsigned int, const unsigned char* body, unsigned int length)
{
    constexpr size_t kHeader = offsetof(CSProto::CSCompressedNtf, abData);
    // Must come before the length test below: with a shorter body, length - kHeader would wrap
    // around to a huge unsigned number and let too long a block through.
    if (body == nullptr || length < kHeader)
        return;
    int32_t blockLength = 0;
    std::memcpy(&blockLength, body + offsetof(CSProto::CSCompressedNtf, iLen), sizeof(blockLength));
    // With 100 bytes behind the header, a block length of 100 is accepted and 101 is refused, so
    // the decompressor does not read past the body.
    if (blockLength < 1 || blockLength > COMPRESS_BUFFER_SIZE || size_t(blockLength) > length - kHeader)
        return;
    int size =
        LZ4_decompress_safe(reinterpret_cast<const char*>(body + kHeader),
                            reinterpret_cast<char*>(m_DecompressBuffer.data()), blockLength, COMPRESS_BUFFER_SIZE);
    // LZ4 returns a negative number for malformed input or output that does not fit the buffer;
    // this and an empty result are dropped.
    if (size < 1)
        return;
    CSProto::GsHead head{};
    uint32_t used = 0;
    // Unpacked here just to learn the command; HandlePacket gets the buffer from its start, head
    // included.
    if (head.unpack(m_DecompressBuffer.data(), uint32_t(size), &used, 0) != 0)
        return;
    // One level only: a packed 117 inside a 117 would reuse this buffer
    // while it is being read.
    if (head.wCmd == CMD_COMPRESSED)
        return;
    // The packet is dispatched like one straight from the connection, so a compressed mail ends up
    // in NotificationRecvNewMail.
    if (GameSocketService* service = GameSocketService::GetInstance())
        service->HandlePacket(m_DecompressBuffer.data(), unsigned(size));
}

void GameData::NotificationStealHeart(unsigned int, const unsigned char*, unsigned int) {}

void GameData::StartPreloading()
{
    // Leaves the idle state once, so further calls cannot disturb the steps or the wait under way.
    if (m_uPreloadState != PRELOAD_IDLE)
        return;
    m_iPreloadWaitFrames = 0;
    m_uPreloadState = PRELOAD_BEFORE_LOGIN;
}

void GameData::StartPreloadingAfterLoginSuc(LoginUIComp* loginPage)
{
    // The first report counts and its page is kept. It may come before the early steps are done,
    // or even before preloading starts; the flag then waits until UpdateLoginPreLoading can act on
    // it.
    if (m_uPreloadState == PRELOAD_ENDED || m_bLoginSucceeded)
        return;
    m_pLoginPage = loginPage;
    m_bLoginSucceeded = true;
}

void GameData::ForgetLoginPage(const LoginUIComp* loginPage)
{
    // Lets a page that is going away withdraw, so that the end of preloading does not call it. The
    // comparison keeps one page from clearing another's pointer.
    if (m_pLoginPage == loginPage)
        m_pLoginPage = nullptr;
}

void GameData::UpdateLoginPreLoading()
{
    if (m_uPreloadState == PRELOAD_AFTER_LOGIN) {
        UpdatePreloadingAfterLoginSuc();
    } else if (m_uPreloadState == PRELOAD_BEFORE_LOGIN) {
        // Login alone is not enough: steps 0 to 7 have to be done too. The step then stands at 8,
        // the increment makes it 9, and the call below goes straight to its end, so the login page
        // is told in this same frame.
        if (m_bLoginSucceeded && m_iPreloadStep > kLastBeforeLoginStep) {
            ++m_iPreloadStep;
            m_uPreloadState = PRELOAD_AFTER_LOGIN;
            UpdatePreloadingAfterLoginSuc();
        } else {
            UpdatePreloadingBeforeLoginSuc();
        }
    }
}

bool GameData::PrepareStep()
{
    // With a wait of 2, two calls return false and the third goes on. The warmed-up page is closed
    // after the wait, which leaves it the frames in between to be rendered; with a wait of 0 it
    // goes at the start of the next step.
    if (m_iPreloadWaitFrames > 0) {
        --m_iPreloadWaitFrames;
        return false;
    }
    if (m_iPreloadPageToDelete != 0) {
        SocialPages::Get().ClosePage(m_iPreloadPageToDelete);
        m_iPreloadPageToDelete = 0;
    }
    return true;
}

void GameData::RunPreloadStep(int step, bool& repeat)
{
    repeat = false;
    switch (step) {
    case 0: NP2DSLib::InitArtFont(); break;
    case 1: SocialPages::Get().PreloadComboEffects(); break;
    case 2:
        if (ParticleManager::self != nullptr)
            ParticleManager::self->LoadParticles();
        break;
    case kSoundStep:
        if (SoundManager::self != nullptr) {
            // Called again on each repeat of this step, until the manager reports the end. Without
            // a sound manager the step counts as done.
            SoundManager::self->StartPreloading();
            repeat = !SoundManager::self->IsPreloadingEnd();
        }
        break;
    case 4:
    case 5:
    case 6: {
        const int type = PreloadPageOfStep(step);
        // Noted for closing just when PreloadPage returns true; otherwise PrepareStep leaves the
        // page alone.
        if (SocialPages::Get().PreloadPage(type))
            m_iPreloadPageToDelete = type;
        break;
    }
    // Step 7 lands here and loads nothing, but PrepareStep has closed the page of step 6 just
    // before it.
    default: break;
    }
}

void GameData::UpdatePreloadingBeforeLoginSuc()
{
    // Once step 7 is done the number rests at 8 and this returns at once until the login succeeds.
    // PrepareStep comes second because it changes the wait counter and may close a page.
    if (m_iPreloadStep > kLastBeforeLoginStep || !PrepareStep())
        return;
    bool repeat = false;
    RunPreloadStep(m_iPreloadStep, repeat);
    // Leaves before the step number moves on, so the next frame runs the same step again without a
    // wait.
    if (repeat)
        return;
    // Read before the increment, since the wait belongs to the step that has just run.
    m_iPreloadWaitFrames = LOGIN_PRELOADING_TIME[m_iPreloadStep];
    ++m_iPreloadStep;
}

void GameData::UpdatePreloadingAfterLoginSuc()
{
    if (m_iPreloadStep <= kLastAfterLoginStep) {
        if (!PrepareStep())
            return;
        m_iPreloadWaitFrames = LOGIN_PRELOADING_TIME[m_iPreloadStep];
        ++m_iPreloadStep;
        if (m_iPreloadStep <= kLastAfterLoginStep)
            return;
    }
    m_uPreloadState = PRELOAD_ENDED;
    // The pointer is emptied before the call, so the page is told once, and a ForgetLoginPage call
    // made from inside it finds nothing left to clear.
    if (LoginUIComp* page = std::exchange(m_pLoginPage, nullptr))
        SocialPages::Get().PreloadEnded(page);
}

void GameData::AddOutputFileInfo(const std::string& name, const std::string& value)
{
    m_OutputInfos.push_back(name + " " + value);
}

std::vector<std::string> GameData::TakeOutputFileInfo()
{
    // Hands over the lines and leaves an empty list behind, so a line is not delivered twice.
    return std::exchange(m_OutputInfos, {});
}

} // namespace Lumora
