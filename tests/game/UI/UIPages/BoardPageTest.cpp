/*
 * Checks the notice board page: which popup notices it shows and in what order, how text, buttons
 * and pictures follow a notice's fields, and which address a notice's link becomes. The page tests
 * share one path: fill the notice manager's popup list, call InitBoardUI, then read the controls
 * or the requests the fake game server received. The list has to be filled before that call.
 * Picture tests also run an HTTP server and keep updating the page until the download shows. The
 * sorting and link tests at the end call static functions and open no page.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BoardUIImp.h"
#include "MenuPageFixture.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIRemotePicture.h"
#include "NPGUIScrollPanel.h"
#include "NoticeManager.h"
#include "TestHttpServer.h"
#include "TestJpeg.h"
#include "TestPng.h"

using CSProto::NoticeEntry;
using Lumora::BoardUIImp;
using Lumora::NoticeManager;

namespace {

// Builds one popup entry. With kind 1 the content is not text but the picture's address, as the
// picture tests use it; the link goes to szPicUrl whatever the kind.
NoticeEntry Notice(uint64_t id, uint8_t priority, const std::string& title, const std::string& content,
                   uint8_t kind = 0, const std::string& link = "")
{
    // The zero fill matters for the copies below: strncpy stops one byte short of each array, so
    // the last byte stays 0 and an overlong text is cut but still terminated.
    NoticeEntry notice{};
    notice.ullNoticeID = id;
    notice.bNoticeType = 1;
    notice.bValue3 = kind;
    notice.bPriority = priority;
    std::strncpy(notice.szText1, title.c_str(), sizeof(notice.szText1) - 1);
    std::strncpy(notice.szContent, content.c_str(), sizeof(notice.szContent) - 1);
    std::strncpy(notice.szPicUrl, link.c_str(), sizeof(notice.szPicUrl) - 1);
    return notice;
}

class NoticeBoard : public MenuPageFixture
{
protected:
    // The manager is created before the page opens, and Popups() reads it through self. A page
    // that fails to open ends the set-up with a fatal failure, so no test body runs on a null
    // page.
    void SetUp() override
    {
        MenuPageFixture::SetUp();
        NoticeManager::Create();
        page = Open<BoardUIImp>(Lumora::PT_BOARD);
        ASSERT_NE(page, nullptr);
    }
    // Takes things down in reverse: the page goes and the desktop's messages are processed while
    // the manager still exists, and the base fixture comes last.
    void TearDown() override
    {
        Lumora::PanelCenter::self->DelPanel(Lumora::PT_BOARD);
        NPGUIDesktop::sInstance->ProcGUIMsg();
        NoticeManager::Destroy();
        MenuPageFixture::TearDown();
    }
    // Returns the manager's own list by reference, so assigning to it replaces what the next
    // InitBoardUI shows.
    static std::vector<NoticeEntry>& Popups() { return NoticeManager::self->GetPopupNoticeList(); }
    std::string Title() const { return page->m_ptitle_Label->GetTextA(); }
    // Page updates until done() holds (the download ends on its thread).
    bool UpdateUntil(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        return Pump(
            [&] {
                // The update comes before the check, so done() sees what this round changed.
                page->Update(0.0f);
                return done();
            },
            timeoutMs);
    }

    BoardUIImp* page = nullptr;
};

TEST_P(NoticeBoard, LayoutBindsEveryControlAndTheNoticeText)
{
    {
        const NPGUIControl* controls[] = {page->m_pUIActive_Panel,   page->m_ptitle_Label,  page->m_ptext_Label,
                                          page->m_pOK1_Button,       page->m_pOK2_Button,   page->m_pOK3_Button,
                                          page->m_pDownload_Picture, page->m_pback_Picture, page->m_ptext_ScrollPanel};
        for (const NPGUIControl* control : controls)
            EXPECT_NE(control, nullptr);
    }
    ASSERT_NE(page->GetNoticeLabel(), nullptr);
    EXPECT_TRUE(page->m_ptext_ScrollPanel->WasDescendant(page->GetNoticeLabel()));
    EXPECT_FALSE(page->m_pDownload_Picture->m_bVisible) << "hidden when bound";
    // Of two siblings the earlier is drawn over the later: the text is drawn
    // over the picture area's white, not under it.
    const NPGUIControl* board = page->m_pback_Picture->GetParent();
    ASSERT_EQ(board, page->m_ptext_ScrollPanel->GetParent());
    // A control that is not a child gets the child count, one past the last index, so a missing
    // text panel cannot pass the less-than check below.
    auto place = [board](const NPGUIControl* child) {
        for (size_t i = 0; i < board->GetChildCount(); ++i)
            if (board->GetChild(i) == child)
                return i;
        return board->GetChildCount();
    };
    EXPECT_LT(place(page->m_ptext_ScrollPanel), place(page->m_pback_Picture));
}

// Four notices of priorities 1, 5, 3 and 5: both of priority 5 first, then
// the 3; the close button moves on twice and the third press ends the
// opening, so the 1 is never shown. Each notice shown is reported.
TEST_P(NoticeBoard, HighestPrioritiesFirstAndThreeAtMost)
{
    Popups() = {Notice(1, 1, "one", "a"), Notice(2, 5, "five", "b"), Notice(3, 3, "three", "c"),
                Notice(4, 5, "five", "d")};
    page->InitBoardUI();
    std::vector<std::string> titles = {Title()};
    Tap(page->m_pOK3_Button);
    titles.push_back(Title());
    Tap(page->m_pOK3_Button);
    titles.push_back(Title());
    Tap(page->m_pOK3_Button);
    // The index counts from 0: 2 is the third notice, and the closing press has not moved it on.
    EXPECT_EQ(page->GetCurrentIndex(), 2);
    const std::vector<std::string> expected = {"five", "five", "three"};
    EXPECT_EQ(titles, expected);
    // The reports reach the server some time after the taps, so the test waits for all three
    // before reading them.
    ASSERT_TRUE(Pump([&] { return RequestCount(NoticeManager::CMD_NOTICE_STATUS) == 3; }));
    std::vector<uint64_t> reported;
    std::vector<FakeGameServer::Request> requests = server.Requests();
    for (size_t i = requestBase; i < requests.size(); ++i)
        if (requests[i].head.wCmd == NoticeManager::CMD_NOTICE_STATUS)
            reported.push_back(requests[i].body->stSetNoticeStatusReq.value);
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(reported[2], 3u);
    // Notices 2 and 4 share priority 5 and may come in either order, so the first two reports are
    // only checked not to be notice 1.
    EXPECT_NE(reported[0], 1u);
    EXPECT_NE(reported[1], 1u);
}

TEST_P(NoticeBoard, OnlyTextsLongerThan216BytesScroll)
{
    struct Case
    {
        size_t bytes;
        bool scrolls;
    };
    // The first two cases sit on either side of the limit. The last follows a scrolling text on
    // the same page, so it fails if scrolling stays switched on from the notice before.
    const Case cases[] = {{216, false}, {217, true}, {10, false}};
    for (const Case& c : cases) {
        Popups() = {Notice(1, 1, "title", std::string(c.bytes, 'x'))};
        page->InitBoardUI();
        EXPECT_EQ(page->IsFreeScroll(), c.scrolls) << c.bytes;
        EXPECT_EQ(page->GetNoticeLabel()->GetTextA().size(), c.bytes);
        // Pushes the panel to 40 by hand: for a text that does not scroll, one page update has to
        // bring it back to 0.
        page->m_ptext_ScrollPanel->SetVScrollValue(40);
        page->Update(0.0f);
        if (!c.scrolls)
            EXPECT_EQ(page->m_ptext_ScrollPanel->GetVScrollValue(), 0) << c.bytes;
    }
}

TEST_P(NoticeBoard, ButtonsFollowTheLink)
{
    Popups() = {Notice(1, 1, "t", "text", 0, "https://news.example.com/a")};
    // Notice() leaves szText4 empty; it holds the caption of the second button, checked below.
    std::strncpy(Popups()[0].szText4, "Read", sizeof(Popups()[0].szText4) - 1);
    page->InitBoardUI();
    EXPECT_TRUE(page->m_pOK1_Button->m_bVisible);
    EXPECT_TRUE(page->m_pOK2_Button->m_bVisible);
    EXPECT_FALSE(page->m_pOK3_Button->m_bVisible);
    EXPECT_EQ(page->m_pOK2_Button->GetTextA(), "Read");
    // The same page is set up again without a link, so the buttons have to switch back and not
    // just start out right.
    Popups() = {Notice(1, 1, "t", "text")};
    page->InitBoardUI();
    EXPECT_FALSE(page->m_pOK1_Button->m_bVisible);
    EXPECT_FALSE(page->m_pOK2_Button->m_bVisible);
    EXPECT_TRUE(page->m_pOK3_Button->m_bVisible);
}

// A 300 x 200 JPEG gets a 512 x 256 texture, placed centred by that size in
// the picture area and showing only the image's rectangle.
TEST_P(NoticeBoard, JpegPictureIsPaddedToPowersOfTwoAndCentred)
{
    TestHttpServer http;
    http.Route("/notice.jpg", TestHttpReply::Ok(TestJpeg(300, 200), "image/jpeg"));
    Popups() = {Notice(1, 1, "", http.Url("/notice.jpg"), 1)};
    page->InitBoardUI();
    EXPECT_FALSE(page->m_ptext_ScrollPanel->m_bVisible);
    EXPECT_FALSE(page->m_ptitle_Label->m_bVisible);
    NPGUIRemotePicture* picture = page->m_pDownload_Picture;
    // The source rectangle takes the image's own size once the picture has arrived, which makes it
    // the sign that the download is over.
    ASSERT_TRUE(UpdateUntil([&] { return picture->GetSrcRT() == NPRect(0, 0, 300, 200); }));
    NPGUIDesktop::sInstance->Update(0.0f);
    const NPRect shown = picture->GetRenderRealRTAbs();
    EXPECT_EQ(shown.right - shown.left, 512);
    EXPECT_EQ(shown.bottom - shown.top, 256);
    const NPRect area = picture->GetParent()->GetRenderRealRTAbs();
    // Half the space left over goes on each side: in an area 600 wide, the picture would start
    // (600 - 512) / 2 = 44 from the left.
    EXPECT_EQ(shown.left - area.left, (area.right - area.left - 512) / 2);
    EXPECT_EQ(shown.top - area.top, (area.bottom - area.top - 256) / 2);
}

TEST_P(NoticeBoard, PngPictureDownloadsButShowsNothing)
{
    TestHttpServer http;
    // Same size as the JPEG above, so the format is what differs. Running out of time is the
    // expected result here, and a passing run waits the full 1500 ms.
    http.Route("/notice.png", TestHttpReply::Ok(TestPng(300, 200), "image/png"));
    Popups() = {Notice(1, 1, "", http.Url("/notice.png"), 1)};
    page->InitBoardUI();
    // Long enough for the download to end; the picture never takes it.
    EXPECT_FALSE(UpdateUntil([&] { return page->m_pDownload_Picture->GetSrcRT() != NPRect::Empty; }, 1500));
    EXPECT_EQ(page->m_pDownload_Picture->GetSrcRT(), NPRect::Empty);
}

// Every page test runs twice, with the parameter false named Xml and true named Binary.
INSTANTIATE_TEST_SUITE_P(Forms, NoticeBoard, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Binary" : "Xml"; });

TEST(NoticeBoardOrder, SortsByPriorityHighestFirst)
{
    std::vector<NoticeEntry> notices = {Notice(1, 1, "", ""), Notice(2, 5, "", ""), Notice(3, 3, "", ""),
                                        Notice(4, 5, "", "")};
    BoardUIImp::Reorder(notices);
    ASSERT_EQ(notices.size(), 4u);
    EXPECT_EQ(notices[0].bPriority, 5);
    EXPECT_EQ(notices[1].bPriority, 5);
    EXPECT_EQ(notices[2].bPriority, 3);
    EXPECT_EQ(notices[3].bPriority, 1);
    // A side is rounded up to a power of two: 300 gives 512 and 200 gives 256, while 256 is kept.
    // A side of 1 gives 2, not 1.
    EXPECT_EQ(BoardUIImp::TextureSide(300), 512u);
    EXPECT_EQ(BoardUIImp::TextureSide(200), 256u);
    EXPECT_EQ(BoardUIImp::TextureSide(1), 2u);
    EXPECT_EQ(BoardUIImp::TextureSide(256), 256u);
}

// Links carry the player's credentials only to https hosts the deployment
// names, percent-encoded; other web links open bare, other schemes not at
// all, and neither does any platform but the two apps.
TEST(NoticeBoardLink, CredentialsOnlyForAllowedHttpsHosts)
{
    // The host list has to be set before LinkAddress is called, as the expected addresses depend
    // on it.
    DeploySettings::Set(BoardUIImp::CREDENTIAL_HOSTS_SETTING, nlohmann::json::array({"news.example.com"}));
    struct Case
    {
        const char* link;
        int platform;
        const char* address;
    };
    // Platform 1 passes the token as access_token, platform 2 as openkey together with the appid.
    // The host is matched without regard to case, port or a user name before the @, and as a
    // whole, so a longer name that merely begins with it gets the bare link. A link without a
    // scheme is opened as http and therefore carries no credentials.
    const Case cases[] = {
        {"https://news.example.com/a", 1, "https://news.example.com/a?acctype=vellum&openid=o%2B1&access_token=t%26k"},
        {"https://news.example.com/a", 2,
         "https://news.example.com/a?acctype=mivo&appid=42&openid=o%2B1&openkey=t%26k"},
        {"https://NEWS.example.com:443/a", 1,
         "https://NEWS.example.com:443/a?acctype=vellum&openid=o%2B1&access_token=t%26k"},
        {"http://news.example.com/a", 1, "http://news.example.com/a"},
        {"news.example.com/a", 1, "http://news.example.com/a"},
        {"https://other.example.com/a", 2, "https://other.example.com/a"},
        {"https://news.example.com.evil.test/a", 1, "https://news.example.com.evil.test/a"},
        {"https://news.example.com@evil.test/a", 1, "https://news.example.com@evil.test/a"},
        {"https://reader@news.example.com/a", 1,
         "https://reader@news.example.com/a?acctype=vellum&openid=o%2B1&access_token=t%26k"},
        {"javascript:alert(1)", 1, ""},
        {"file:///etc/passwd", 2, ""},
        {"https://news.example.com/a", 0, ""},
        {"https://news.example.com/a", 3, ""},
    };
    // The id o+1 and token t&k hold characters with a meaning in a query: they must arrive as
    // o%2B1 and t%26k, or the & would split the token in two.
    for (const Case& c : cases)
        EXPECT_EQ(BoardUIImp::LinkAddress(c.link, c.platform, "o+1", "t&k", "42"), c.address)
            << c.link << " on " << c.platform;
    // The setting outlives the test, so it is cleared here. The checks above are non-fatal, so a
    // mismatch does not skip this line.
    DeploySettings::Set(BoardUIImp::CREDENTIAL_HOSTS_SETTING, nullptr);
}

} // namespace
