/*
 * Checks the about page twice, once per layout form, by reading its labels and tapping its button.
 * Before each test the fixture swaps the web opener for one that only records addresses, then
 * opens the page. Tests that need certain player data write it first and run InitAboutUI again,
 * then read the labels. The address rules are checked apart from the fixture, with no page open.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AboutUIImp.h"
#include "MenuPageFixture.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "PlayerData.h"
#include "SystemUtil.h"
#include "UIBackgroundAnime.h"

namespace {

class AboutPage : public MenuPageFixture
{
protected:
    void SetUp() override
    {
        MenuPageFixture::SetUp();
        Lumora::SystemUtil::SetWebOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        page = Open<Lumora::AboutUIImp>(Lumora::PT_ABOUT);
        // A fatal failure in SetUp makes googletest skip the test body, so the tests use the page
        // without checking it for null; TearDown still runs.
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override
    {
        // The opener from SetUp captures this fixture, so it has to go before the fixture does, or
        // a later call would reach a destroyed object.
        Lumora::SystemUtil::SetWebOpener(nullptr);
        MenuPageFixture::TearDown();
    }
    void SetBests(int quick, int endless)
    {
        Lumora::PlayerData::ModeRecord record;
        record.bestScore = quick;
        Lumora::PlayerData::self->SetModeRecord(1, record);
        record.bestScore = endless;
        Lumora::PlayerData::self->SetModeRecord(2, record);
    }

    Lumora::AboutUIImp* page = nullptr;
    std::vector<std::string> opened;
};

TEST_P(AboutPage, LayoutBindsEveryControlAndShowsTheAgreement)
{
    EXPECT_NE(page->m_pUIActive_Panel, nullptr);
    EXPECT_NE(page->m_pCancel_Button, nullptr);
    EXPECT_NE(page->m_pName_Label, nullptr);
    EXPECT_NE(page->m_pScore_Label, nullptr);
    EXPECT_NE(page->m_pAgreement_Button, nullptr);
    EXPECT_NE(page->m_pAgreement_Label, nullptr);
    EXPECT_NE(page->m_pAgreementLine_Label, nullptr);
    ASSERT_NE(page->m_pAgreement_Panel, nullptr);
    EXPECT_TRUE(page->m_pAgreement_Panel->m_bVisible) << "made visible when bound";
}

TEST_P(AboutPage, ScoreIsTheBetterBestWithThousandsSeparators)
{
    struct Case
    {
        int quick;
        int endless;
        const char* shown;
    };
    // The first two cases swap the larger score between the modes, so reading just one mode fails;
    // 999 against 1000 is where the first separator appears.
    const Case cases[] = {{1234567, 89, "1,234,567"}, {89, 1234567, "1,234,567"}, {0, 0, "0"}, {999, 1000, "1,000"}};
    for (const Case& c : cases) {
        SetBests(c.quick, c.endless);
        page->InitAboutUI();
        EXPECT_EQ(page->m_pScore_Label->GetTextA(), c.shown) << c.quick << " " << c.endless;
        EXPECT_TRUE(page->m_pScore_Label->m_bVisible);
    }
}

TEST_P(AboutPage, NameIsThePlayers)
{
    Lumora::PlayerData::self->SetPlayerName("Myself");
    page->InitAboutUI();
    EXPECT_EQ(page->m_pName_Label->GetTextA(), "Myself");
    EXPECT_TRUE(page->m_pName_Label->m_bVisible);
}

TEST_P(AboutPage, UnderlineCoversTheAgreementText)
{
    page->InitAboutUI();
    const std::string line = page->m_pAgreementLine_Label->GetTextA();
    // An empty text would also pass the next check, since find_first_not_of returns npos for it.
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.find_first_not_of('_'), std::string::npos) << line;
    // The line is built of whole underscores, so its width may exceed the text's but not fall
    // short.
    EXPECT_GE(Lumora::AboutUIImp::GetRealWidth(page->m_pAgreementLine_Label),
              Lumora::AboutUIImp::GetRealWidth(page->m_pAgreement_Label));
}

TEST_P(AboutPage, AgreementButtonOpensTheConfiguredAddress)
{
    Tap(page->m_pAgreement_Button);
    // Fatal, because the next line indexes the first entry.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://lumora.example.com/agreement");
    EXPECT_EQ(Lumora::PanelCenter::self->GetPanel(Lumora::PT_ABOUT, false), page) << "the page stays open";
}

INSTANTIATE_TEST_SUITE_P(Forms, AboutPage, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Binary" : "Xml"; });

// The agreement's line names a web page; anything else is never opened.
TEST(AboutAgreement, OnlyWebAddressesAreOpened)
{
    struct Case
    {
        const char* line;
        const char* address;
    };
    const Case cases[] = {
        {"https://lumora.example.com/agreement", "https://lumora.example.com/agreement"},
        {"http://lumora.example.com/a?b=c", "http://lumora.example.com/a?b=c"},
        {"lumora.example.com/agreement", "http://lumora.example.com/agreement"},
        {"localhost:8080/agreement", "http://localhost:8080/agreement"},
        {"  https://lumora.example.com/a \r", "https://lumora.example.com/a"},
        {"javascript:alert(1)", ""},
        {"file:///etc/passwd", ""},
        {"ftp://lumora.example.com/a", ""},
        {"data:text/html,hi", ""},
        {"", ""},
        {"http://a\x01b", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lumora::AboutUIImp::AgreementAddress(c.line), c.address) << c.line;
}

} // namespace
