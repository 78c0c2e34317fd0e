#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "AchieveManager.h"
#include "FriendListData.h"
#include "GameHelper.h"
#include "GsHead.h"
#include "LBSFriendListData.h"
#include "LBSInformationUIImp.h"
#include "MenuPageFixture.h"
#include "NPGUIButton.h"
#include "NPGUIEditBox.h"
#include "NPGUIListBoxRow.h"
#include "NPGUIToggle.h"
#include "NPStringUtil.h"
#include "PageSteps.h"
#include "PaperRecordData.h"
#include "StringHelper.h"
#include "TutorialManager.h"
#include "v3oImeController.h"

namespace {

using Lumora::LBSInformationUIImp;

constexpr uint16_t kCardSendMail = 166;
constexpr uint16_t kCardSetToggle = 134;

// The information card opened by the game's page registry over the fake
// game server, from the XML or binary layout; a nearby player "pal" in the
// quick mode's list.
class NearbyCardServer : public MenuPageFixture
{
protected:
    void SetUp() override
    {
        MenuPageFixture::SetUp();
        Lumora::TutorialManager::Create();
        Lumora::FriendListData::Create();
        Lumora::LBSFriendListData::Create();
        Lumora::AchieveManager::Create();
        Lumora::PlayerData::self->SetPlayerID("me");
        Lumora::PlayerData::self->SetPlayerName("Myself");
        Lumora::LBSFriendListData::self->SetPaperMaxSize(100);
        pal.id = "pal";
        pal.name = "Pal";
        palEntry.player = &pal;
        card = Open<LBSInformationUIImp>(Lumora::PT_LBS_INFORMATION);
        ASSERT_NE(card, nullptr);
    }
    void TearDown() override
    {
        BoxProbe::CloseAll();
        Lumora::PanelCenter::self->DelPanel(Lumora::PT_LBS_INFORMATION);
        NPGUIDesktop::sInstance->ProcGUIMsg();
        Lumora::AchieveManager::Destroy();
        Lumora::LBSFriendListData::Destroy();
        Lumora::FriendListData::Destroy();
        Lumora::TutorialManager::Destroy();
        MenuPageFixture::TearDown();
    }
    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            NPGUIDesktop::sInstance->Update(0.1f);
            NPGUIDesktop::sInstance->ProcGUIMsg();
        }
    }
    // Pal's card in the writing state, the send button tapped with the
    // paper the card suggests in the box; the text sent.
    std::string WriteAndSend()
    {
        card->InitUI(&palEntry, 1, nullptr, nullptr, false);
        Frames(10);
        Tap(card->m_ppaperthrow_Button);
        EXPECT_TRUE(PageVisible(card->m_pSend_Button));
        EXPECT_TRUE(card->m_pSend_Button->m_bEnable);
        const std::string text = card->m_pMessage_EditBox->GetTextA();
        EXPECT_FALSE(text.empty());
        Tap(card->m_pSend_Button);
        return text;
    }
    // Keys the player presses on the desktop keyboard, through the same
    // handler the shell feeds SDL's events to.
    static void Key(SDL_Keycode key)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        v3oImeHandleSDLEvent(&e);
    }
    static void Type(const char* utf8)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
        v3oImeHandleSDLEvent(&e);
    }
    // Pal's card in the writing state with the keyboard open on the paper
    // box, the suggested paper taken off it key by key; null without a box.
    NPGUIEditBox* ClearedPaperBox()
    {
        card->InitUI(&palEntry, 1, nullptr, nullptr, false);
        Frames(10);
        Tap(card->m_ppaperthrow_Button);
        NPGUIEditBox* box = card->m_pMessage_EditBox;
        if (box == nullptr)
            return nullptr;
        EXPECT_FALSE(box->m_strText.empty());
        const size_t length = box->m_strText.size();
        for (size_t i = 0; i < length + 2; ++i)
            Key(SDLK_BACKSPACE);
        EXPECT_TRUE(box->m_strText.empty());
        return box;
    }
    // The paper text of the one send request that reached the server.
    std::string SentContent()
    {
        FakeGameServer::Request request;
        if (!server.WaitForRequest(kCardSendMail, &request) || request.decodeResult != 0)
            return "<no request>";
        return request.body->stSendMailReq.szContent;
    }
    // The one open box's title and text; empty when not exactly one is open.
    static std::vector<std::string> OnlyBox()
    {
        Lumora::MessageBoxUI* box = BoxProbe::Only();
        if (box == nullptr)
            return {};
        return {BoxProbe::Title(box), BoxProbe::Text(box)};
    }
    static std::vector<std::string> Texts(int title, int text)
    {
        return {Lumora::GetTranslation(static_cast<unsigned long>(title)),
                Lumora::GetTranslation(static_cast<unsigned long>(text))};
    }

    Lumora::LBSFriendListData::LBSPlayerData pal;
    Lumora::LBSFriendListData::LBSScoreData palEntry;
    LBSInformationUIImp* card = nullptr;
};

TEST_P(NearbyCardServer, SentPaperReachesTheServerInTheCodecsOrderAndIsRecorded)
{
    const std::string text = WriteAndSend();
    FakeGameServer::Request request;
    ASSERT_TRUE(server.WaitForRequest(kCardSendMail, &request));
    ASSERT_EQ(request.decodeResult, 0);
    const CSProto::SendMailReq& sent = request.body->stSendMailReq;
    EXPECT_STREQ(sent.szSenderID, "me");
    EXPECT_STREQ(sent.szSenderName, "Myself");
    EXPECT_STREQ(sent.szReceiverID, "pal");
    EXPECT_EQ(std::string(sent.szContent), text);
    EXPECT_EQ(sent.bValue1, CSProto::kMailTypePaper);
    // Byte for byte what the codec writes for these fields.
    EXPECT_EQ(request.bytes, FakeGameServer::BuildPacket(kCardSendMail, request.head.dwRequestID,
                                                         request.head.szOpenID, *request.body));

    // The zeroed reply is a success: the paper is kept and the card goes
    // back to its first state.
    const Lumora::PaperRecordData* record = nullptr;
    ASSERT_TRUE(Pump([&] {
        record = Lumora::LBSFriendListData::self->GetPaperRecordByID("pal", false);
        return record != nullptr && !PageVisible(card->m_pLoading_Panel);
    }));
    EXPECT_EQ(record->usedSlots, 1);
    EXPECT_TRUE(PageVisible(card->m_ppaperthrow_Button));
    EXPECT_FALSE(PageVisible(card->m_ppaper_Panel));
    // A word that it went, which goes by itself.
    const std::string word = Lumora::GetTranslation(std::string("paper_on_its_way"));
    EXPECT_EQ(word, "Your paper is on its way.");
    EXPECT_EQ(OnlyBox(), (std::vector<std::string>{"", word}));
    Frames(35);
    EXPECT_TRUE(BoxProbe::Open().empty());
}

// The suggested paper cleared with the backspace key and the player's own
// typed: the Send tap (which takes the focus from the box and closes the
// keyboard) sends what they typed, and the box still shows it.
TEST_P(NearbyCardServer, TypedPaperIsWhatTheSendTapSends)
{
    NPGUIEditBox* box = ClearedPaperBox();
    ASSERT_NE(box, nullptr);
    const std::string typed = "Hello from here";
    Type(typed.c_str());
    Frames(2);
    ASSERT_EQ(box->GetTextA(), typed);
    ASSERT_TRUE(card->m_pSend_Button->m_bEnable);

    Tap(card->m_pSend_Button);
    EXPECT_EQ(box->GetTextA(), typed);
    EXPECT_EQ(SentContent(), typed);
}

// Typed three-byte characters up to the keyboard's limit (100) overrun the
// request field: the box keeps what fits, the keyboard goes on from there
// (one backspace takes one character off the kept text), and the tap on
// Send sends the kept text.
TEST_P(NearbyCardServer, PaperCutAtTheFieldsBytesEditsAndSendsAsCut)
{
    NPGUIEditBox* box = ClearedPaperBox();
    ASSERT_NE(box, nullptr);
    for (int i = 0; i < 100; ++i)
        Type("\xe4\xb8\xad"); // U+4E2D, three bytes
    const size_t kept = LBSInformationUIImp::PAPER_MAX_BYTES / 3;
    ASSERT_EQ(box->m_strText.size(), kept);
    Key(SDLK_BACKSPACE);
    ASSERT_EQ(box->m_strText.size(), kept - 1);
    const std::string cut = box->GetTextA();

    Tap(card->m_pSend_Button);
    EXPECT_EQ(box->GetTextA(), cut);
    EXPECT_EQ(SentContent(), cut);
}

TEST_P(NearbyCardServer, RefusalsAndTransportFailuresOpenTheirBoxes)
{
    // Reply 50: the daily paper limit.
    server.SetScript(kCardSendMail, [](const FakeGameServer::Request&, FakeGameServer::Reply& r) {
        r.body->stSendMailRes.nResult = 50;
    });
    WriteAndSend();
    ASSERT_TRUE(Pump([] { return BoxProbe::Only() != nullptr; }));
    EXPECT_EQ(OnlyBox(), Texts(LBSInformationUIImp::TEXT_PAPER_TITLE, LBSInformationUIImp::TEXT_PAPER_LIMIT));
    EXPECT_FALSE(PageVisible(card->m_pLoading_Panel));
    EXPECT_EQ(Lumora::LBSFriendListData::self->GetPaperRecordByID("pal", false), nullptr);
    BoxProbe::CloseAll();

    // The server closes the connection instead of answering.
    server.CloseOnRequest(kCardSendMail);
    WriteAndSend();
    ASSERT_TRUE(Pump([] { return BoxProbe::Only() != nullptr; }, 15000));
    EXPECT_EQ(OnlyBox(), Texts(LBSInformationUIImp::TEXT_LOCATION_FAIL_TITLE, LBSInformationUIImp::TEXT_NO_REPLY));
    EXPECT_FALSE(PageVisible(card->m_pLoading_Panel));
    EXPECT_EQ(Lumora::LBSFriendListData::self->GetPaperRecordByID("pal", false), nullptr);
}

TEST_P(NearbyCardServer, ThreeOwnPapersKeptSendNothing)
{
    for (uint64_t t = 1; t <= 3; ++t)
        ASSERT_NE(Lumora::LBSFriendListData::self->AddPaperRecord("pal", "mine", t, true), nullptr);
    WriteAndSend();
    EXPECT_EQ(OnlyBox(), Texts(LBSInformationUIImp::TEXT_PAPER_TITLE, LBSInformationUIImp::TEXT_PAPER_UNANSWERED));
    PumpFor(100);
    EXPECT_EQ(RequestCount(kCardSendMail), 0);
}

// The own card's quick counter switch, reached by tapping the first cell
// and then the detail's switch: 134 carries the bit and the new state read
// through the default settings (bit t of 7).
TEST_P(NearbyCardServer, OwnCounterSwitchSendsTheBitThroughTheDefaults)
{
    Lumora::FriendListData::FriendInfo* own = Lumora::FriendListData::self->AddFriendIntoList("me");
    ASSERT_NE(own, nullptr);
    own->isSelf = true;
    card->InitUI(nullptr, 1, nullptr, nullptr, false);
    const auto& items = card->GetAchieveInfo().items;
    ASSERT_EQ(items.size(), 3u);
    for (int i = 0; i < 60 && items[0].visual == nullptr; ++i)
        Frames(1);
    ASSERT_NE(items[0].visual, nullptr);
    Tap(items[0].visual->m_pAchive1_Button);
    ASSERT_TRUE(card->IsToggleEnabled());
    ASSERT_TRUE(PageVisible(card->m_pShow_Toggle));

    const uint8_t bit = 1; // the quick mode's counter
    struct Step
    {
        bool on;       // the switch after the tap
        uint8_t value; // on XOR bit 1 of 7
    };
    for (const Step& step : {Step{false, 1}, Step{true, 0}}) {
        SCOPED_TRACE(step.on);
        Tap(card->m_pShow_Toggle);
        ASSERT_EQ(card->m_pShow_Toggle->WasPushed(), step.on);
        FakeGameServer::Request request;
        ASSERT_TRUE(server.WaitForRequest(kCardSetToggle, &request));
        EXPECT_EQ(request.body->stSetToggleBitReq.bBit, bit);
        EXPECT_EQ(request.body->stSetToggleBitReq.bValue, step.value);
        EXPECT_EQ(Lumora::PlayerData::self->GetToggleSetting(bit), step.on);
    }
}

// However the card opens, its body comes in from beyond the right edge of
// the screen and, when its show has played, stands where the layout puts it.
TEST_P(NearbyCardServer, CardBodySlidesInFromTheRightEdgeToItsPlace)
{
    NPGUIControl* body = card->m_pLBSinformation_Panel;
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->GetParent(), nullptr);
    // Where the layout puts the body, in its parent's pixels.
    const float home = body->GetRenderRealPTAbs().x - body->GetParent()->GetRenderRealPTAbs().x;
    ASSERT_LT(home, Lumora::PageSteps::GuiWidth());
    Lumora::PaperInfo stranger;
    stranger.senderId = "stranger";
    stranger.senderName = "Stranger";
    struct Case
    {
        const char* opening;
        std::function<void()> open;
    } const cases[] = {
        {"a paper of an unknown sender", [&] { card->InitUI(&stranger, 1, nullptr); }},
        {"a nearby entry", [&] { card->InitUI(&palEntry, 1, nullptr, nullptr, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opening);
        c.open();
        // The show starts: its first key, no time gone.
        NPGUIDesktop::sInstance->ProcGUIMsg();
        NPGUIDesktop::sInstance->Update(0.0f);
        const float start = body->GetRenderRealPTAbs().x - body->GetParent()->GetRenderRealPTAbs().x;
        EXPECT_GT(start, home + 100.0f) << "the body does not come from the right";
        Frames(30);
        EXPECT_TRUE(PageVisible(body));
        EXPECT_FLOAT_EQ(body->GetRenderRealPTAbs().x - body->GetParent()->GetRenderRealPTAbs().x, home);
    }
}

// Back closes the card: its body plays out, then the card leaves and the
// page it was opened from shows again.
TEST_P(NearbyCardServer, BackPlaysTheBodyOutThenShowsThePageItCameFrom)
{
    NPGUIWindow* from = Lumora::PanelCenter::self->GetPanel(Lumora::PT_ABOUT, true);
    ASSERT_NE(from, nullptr);
    card->InitUI(&palEntry, 1, nullptr, from, false);
    from->Show(false);
    Frames(30);
    ASSERT_TRUE(PageVisible(card->m_pLBSinformation_Panel));
    Tap(card->m_pback_Button);
    EXPECT_EQ(Lumora::PanelCenter::self->GetPanel(Lumora::PT_LBS_INFORMATION, false), card) << "the body plays out first";
    Frames(30);
    EXPECT_EQ(Lumora::PanelCenter::self->GetPanel(Lumora::PT_LBS_INFORMATION, false), nullptr);
    EXPECT_TRUE(PageVisible(from));
    card = nullptr;
    Lumora::PanelCenter::self->DelPanel(Lumora::PT_ABOUT);
}

// A nearby player's record, once it has come, fills his achievement cells
// with his own values when the card refreshes them.
TEST_P(NearbyCardServer, ANearbyRecordFillsTheAchievementCells)
{
    CSProto::QuickPlayInfo quick{};
    quick.dwBestScore = 4500;
    server.SetScript(Lumora::LBSFriendListData::CMD_PLAYER_INFO,
                     [quick](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
                         CSProto::GetStrangerInfoRes& res = reply.body->stGetStrangerInfoRes;
                         res.wCount = 1;
                         std::snprintf(res.astInfo[0].szPlayerID, sizeof(res.astInfo[0].szPlayerID), "pal");
                         res.astInfo[0].stQuickPlayInfo = quick;
                     });
    EXPECT_EQ(Lumora::LBSFriendListData::self->AddPlayerInfoByID("pal"), nullptr);
    ASSERT_TRUE(Pump([] {
        Lumora::LBSFriendListData::self->Update(0.016f);
        return Lumora::LBSFriendListData::self->GetPlayerInfoByID("pal") != nullptr;
    }));
    card->InitUI(&palEntry, 1, nullptr, nullptr, false);
    const auto& items = card->GetAchieveInfo().items;
    ASSERT_EQ(items.size(), 3u);
    for (int i = 0; i < 60 && items[1].visual == nullptr; ++i)
        Frames(1);
    ASSERT_NE(items[1].visual, nullptr);
    card->RefreshAchievement();
    const int score = Lumora::AchieveManager::QuickAchieveValue(quick, 3);
    ASSERT_GT(score, 1);
    EXPECT_EQ(PageLabelText(items[1].visual->m_pNumber2_Label), Lumora::NumberFormat(score));
}

INSTANTIATE_TEST_SUITE_P(Forms, NearbyCardServer, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Binary" : "Xml"; });

} // namespace
