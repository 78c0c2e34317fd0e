#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include "HeadlessGL.h"
#include "LinuxPaths.h"
#include "ShippedLayouts.h"
#include "NP2DSLib.h"
#include "NPConfig.h"
#include "NPFontCreatorFT.h"
#include "NPFontImpl.h"
#include "NPGUIControl.h"
#include "NPGUIDesktop.h"
#include "NPGUILabel.h"
#include "NPGUILabelCondition.h"
#include "NPGUILanguage.h"
#include "NPGUIListBoxAdvItem.h"
#include "NPGUITemplateList.h"
#include "NPGUILib.h"
#include "NPGUITab.h"
#include "NPGUITabPage.h"
#include "NPGUIToggle.h"
#include "NPGUIWindow.h"
#include "NPStringUtil.h"
#include "SystemFont.h"
#include "TextFormat.h"

namespace {

// Every layout the game ships, loaded at the game's 960 x 640 with the
// bundle's engine configuration, language table and system font: each label
// or button that carries a text (or a language key) must show words a player
// can read in its box — the key has an English row, the font has a size and
// every character, and the text fits the client rectangle (one line: its
// width; wrapped: its height). In every language the table has, since a
// word that fits in English may not in German ("Abmelden" in a button made
// for "Log out"). The parameter picks XML (false) or the built binary twins
// (true), and the language.
class LayoutTexts : public ::testing::TestWithParam<std::tuple<bool, int>>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.Ok()) << gl.Error();
        NPConfig::Reset();
        NPConfig::LoadConfig("VOZodeve.npConfig");
        ASSERT_FALSE(NPConfig::mSysFontVec.empty()) << "the engine configuration names no system font";
        // The game installs each named face from the platform's fonts.
        for (std::string& name : NPConfig::mSysFontVec) {
            const std::string file = SystemFont::FindPlatformFont(name);
            ASSERT_FALSE(file.empty()) << "no installed font " << name;
            name = file;
        }
        NPConfig::mGUIDesktop = NPVector2(960.0f, 640.0f);
        NPConfig::mBinaryLoad = std::get<0>(GetParam());
        NPConfig::mGlobalLang = std::get<1>(GetParam());
        NP2DSLib::Init();
        NPFontImpl::Init();
        NPGUILib::Init();
    }
    void TearDown() override
    {
        NPGUILib::ShutDown();
        NPGUIControl::ClearControlFactories();
        NPFontImpl::ShutDown();
        NP2DSLib::ShutDown();
        NPConfig::Reset();
    }

    HeadlessGL gl{960, 640};
};

std::string Utf8(const std::wstring& text)
{
    std::string out;
    for (const wchar_t wide : text) {
        const uint32_t c = static_cast<uint32_t>(wide);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// What is wrong with one text a label draws (its own, or one of a condition
// label's prepared texts), or "" when it reads well. Every key has its English
// text; a row another language leaves empty is a translation still to come,
// not a text that runs out of its box.
std::string TextFault(NPGUILabel& label, const std::wstring& text, const std::string& key)
{
    if (text.empty())
        return key.empty() || NPConfig::mGlobalLang != 0 ? "" : "key \"" + key + "\" has no text";
    const NPFontInfo font = label.GetRealFontInfo();
    const NPFontDraw draw = label.GetRealFontDraw();
    if (font.size <= 0)
        return "font without a size";
    if (font.IsArt())
        return font.face < NPConfig::mArtFontVec.size() ? "" : "art font " + std::to_string(font.face) + " not listed";
    if (font.face >= NPConfig::mSysFontVec.size())
        return "system font " + std::to_string(font.face) + " not listed";

    NPFontCreatorFT* creator = NPFontImpl::sInstance->GetFontCreator();
    creator->CreateFont(font);
    FT_Face face = creator->GetFace(font.face);
    if (face == nullptr)
        return "font face " + std::to_string(font.face) + " does not open";
    for (const wchar_t c : text)
        if (static_cast<uint32_t>(c) >= 32 && FT_Get_Char_Index(face, static_cast<FT_ULong>(c)) == 0)
            return "the font lacks U+" + std::to_string(static_cast<uint32_t>(c)) + " of \"" + Utf8(text) + "\"";

    const NPRect client = label.GetClientRect();
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    NPFontImpl& fonts = *NPFontImpl::sInstance;
    if (label.m_bTextSL) {
        const int32_t needed = fonts.MearsureSizeW(text, font, draw);
        if (needed > width)
            return "\"" + Utf8(text) + "\" needs " + std::to_string(needed) + " px, the box has " +
                   std::to_string(width);
    } else {
        const int32_t needed = fonts.MearsureSizeH(text, font, draw, client, false);
        if (needed > height)
            return "\"" + Utf8(text) + "\" needs " + std::to_string(needed) + " px high, the box has " +
                   std::to_string(height);
    }
    return "";
}

// What is wrong with the caption a tab draws on a page's button, or "" when
// it fits: the tab draws it from the button's template, in the template's
// font, inside the button less the template's padding, on one line.
std::string ToggleCaptionFault(const NPGUITab& tab, const NPGUITabPage& page, const NPRect& button)
{
    const NPGUIToggle* look = page.GetToggleTemplate();
    if (look == nullptr)
        look = tab.GetToggleTemplate();
    if (look == nullptr)
        return "no button template";
    if (page.m_strToggleText.empty())
        return page.m_strToggleTextKey.empty() || NPConfig::mGlobalLang != 0
                   ? ""
                   : "key \"" + page.m_strToggleTextKey + "\" has no text";
    NPFontInfo font = look->GetTextFontInfo();
    const NPGUIUnitVec2 unit(NPGUIUnit(), look->GetTextFontUnit());
    font.size = static_cast<int32_t>(unit.ToReal(NPConfig::mGUIAdapter == 0).y);
    if (font.size <= 0)
        return "caption font without a size";
    const NPRect& pd = look->m_ClientPD;
    const int width = button.right - button.left - pd.left - pd.right;
    const int32_t needed = NPFontImpl::sInstance->MearsureSizeW(page.m_strToggleText, font, look->GetTextBackDraw());
    if (needed > width)
        return "caption \"" + Utf8(page.m_strToggleText) + "\" needs " + std::to_string(needed) +
               " px, its button has " + std::to_string(width);
    return "";
}

void CollectFaults(NPGUIControl& control, const std::string& path, std::vector<std::string>& faults, size_t& texts)
{
    const std::string here = path + "/" + control.GetName();
    const auto check = [&](NPGUILabel& label, const std::wstring& text, const std::string& key) {
        if (!text.empty() || !key.empty())
            ++texts;
        const std::string fault = TextFault(label, text, key);
        if (!fault.empty())
            faults.push_back(here + ": " + fault);
    };
    // A condition label draws one of its prepared texts, picked at run time
    // (by language, by state), never its own: each of them must read well.
    if (NPGUILabelCondition* condition = dynamic_cast<NPGUILabelCondition*>(&control)) {
        for (const NPGUILabelCondition::RenderText& prepared : condition->m_RenderTextList)
            check(*condition, prepared.m_strText, prepared.m_strTextKey);
    } else if (NPGUILabel* label = dynamic_cast<NPGUILabel*>(&control)) {
        check(*label, label->m_strText, label->m_strTextKey);
    }
    // A tab's buttons are no controls: their captions are the pages' own.
    if (NPGUITab* tab = dynamic_cast<NPGUITab*>(&control)) {
        for (const auto& [page, button] : tab->GetToggleRects()) {
            if (!page->m_strToggleText.empty() || !page->m_strToggleTextKey.empty())
                ++texts;
            const std::string fault = ToggleCaptionFault(*tab, *page, button);
            if (!fault.empty())
                faults.push_back(here + "/" + page->GetName() + ": " + fault);
        }
    }
    for (size_t i = 0; i < control.GetChildCount(); ++i)
        CollectFaults(*control.GetChild(i), here, faults, texts);
}

TEST_P(LayoutTexts, EveryShippedLayoutShowsReadableTextsThatFitTheirBoxes)
{
    const std::vector<std::string> layouts = ShippedLayouts();
    ASSERT_FALSE(layouts.empty()) << "no layout under " << LinuxPaths::BundleDir();

    std::vector<std::string> faults;
    size_t texts = 0;
    for (const std::string& layout : layouts) {
        NPGUIWindow* window = NPGUIDesktop::sInstance->AddWindowFromFile(layout);
        if (window == nullptr) {
            faults.push_back(layout + ": does not load");
            continue;
        }
        window->RetextRecur();
        // Sizes, anchors and template sizes settle in the first update.
        NPGUIDesktop::sInstance->Update(0.0f);
        CollectFaults(*window, layout, faults, texts);
        NPGUIDesktop::sInstance->DelChild(window, true);
    }
    std::string list;
    for (const std::string& fault : faults)
        list += "\n  " + fault;
    EXPECT_GT(texts, layouts.size()) << "the layouts carry hardly any text: were they read?";
    EXPECT_GT(layouts.size(), 0u);
    EXPECT_TRUE(faults.empty()) << faults.size() << " texts a player cannot read in language " << NPConfig::mGlobalLang
                                << ":" << list;
}

// Texts the pages write into their labels while they run: a language text
// (filled with the widest values it takes, when it takes any), or a text of
// its own (no key). Each
// must fit its label as the layout's own texts do, in every language.
TEST_P(LayoutTexts, TextsThePagesWriteFitTheirLabels)
{
    const struct
    {
        const char* layout;
        const char* label;
        const char* key; // "" for a text that is no language text
        std::vector<Lumora::TextArg> args;
        const char* text;
    } cases[] = {
        // The ranking's reset countdown in the main menu's rank header: a
        // started day counts whole, up to the week; under a day, hours and
        // minutes.
        {"Art/Pairlink/Layout/MainMenu.npLayout", "Time_Label", "rank_days_left", {7}, ""},
        {"Art/Pairlink/Layout/MainMenu.npLayout", "Time_Label", "rank_hours_left", {23, 59}, ""},
        // The player panel's heart refill countdown, and the spare hearts
        // above the full five, on each page that carries the panel.
        {"Art/Pairlink/Layout/MainMenu.npLayout", "PInfoTime_Label", "", {}, "59:59"},
        {"Art/Pairlink/Layout/MainMenu.npLayout", "PInfoTime_Label", "", {}, "999+"},
        {"Art/Pairlink/Layout/ItemSelection.npLayout", "PInfoTime_Label", "", {}, "59:59"},
        {"Art/Pairlink/Layout/ItemSelection.npLayout", "PInfoTime_Label", "", {}, "999+"},
        {"Art/Pairlink/Layout/information.npLayout", "PInfoTime_Label", "", {}, "59:59"},
        // The followed-players editor's banner: the edit look's caption (the
        // create look's is the layout's own).
        {"Art/Pairlink/Layout/ConcernEdit.npLayout", "Title_Label", "focus_title_edit", {}, ""},
        // An achievement's detail on a player's card: its title, what it asks
        // for (a count, or the thresholds at their widest), the next step
        // and the count under the badge.
        {"Art/Pairlink/Layout/information.npLayout", "Tittle_Label", "ach_record", {}, ""},
        {"Art/Pairlink/Layout/information.npLayout", "Tittle_Label", "ach_level_none", {}, ""},
        {"Art/Pairlink/Layout/information.npLayout", "Tittle_Label", "ach_level3", {}, ""},
        {"Art/Pairlink/Layout/information.npLayout", "Complete_Label", "ach_q_plays", {}, ""},
        {"Art/Pairlink/Layout/information.npLayout", "Complete_Label", "ach_e_clear", {}, ""},
        {"Art/Pairlink/Layout/information.npLayout", "Complete_Label", "ach_private_detail", {}, ""},
        {"Art/Pairlink/Layout/information.npLayout", "Complete1_Label", "ach_q_need_score", {99999}, ""},
        {"Art/Pairlink/Layout/information.npLayout", "Complete1_Label", "ach_e_need_medals", {9999}, ""},
        {"Art/Pairlink/Layout/information.npLayout", "Complete1_Label", "ach_q_need_rank", {100}, ""},
        {"Art/Pairlink/Layout/information.npLayout", "Unlock_Label", "ach_q_next_score", {99999}, ""},
        {"Art/Pairlink/Layout/information.npLayout", "Unlock_Label", "ach_e_next_rank", {100}, ""},
        {"Art/Pairlink/Layout/information.npLayout", "Unlock_Label", "ach_locked", {}, ""},
        {"Art/Pairlink/Layout/information.npLayout", "Unlock_Label", "ach_all_done", {}, ""},
        {"Art/Pairlink/Layout/information.npLayout", "Number_Label", "", {}, "99999"},
        {"Art/Pairlink/Layout/information.npLayout", "Number_Label", "", {}, "100%"},
    };
    NPGUILanguage* language = NPGUILanguage::GetInstance();
    ASSERT_NE(language, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.label + " " + (*c.key != 0 ? c.key : c.text));
        NPGUIWindow* window = NPGUIDesktop::sInstance->AddWindowFromFile(c.layout);
        ASSERT_NE(window, nullptr);
        window->RetextRecur();
        NPGUIDesktop::sInstance->Update(0.0f);
        auto* label = dynamic_cast<NPGUILabel*>(window->RecChildByName(c.label));
        EXPECT_NE(label, nullptr);
        if (label != nullptr) {
            std::string text = c.text;
            if (*c.key != 0) {
                // The pages fill a language text through the one formatter;
                // a row this language leaves empty is a translation to come.
                const std::string format = NPStringUtil::UnicodeToUTF8(language->GetText(c.key));
                EXPECT_TRUE(!format.empty() || NPConfig::mGlobalLang != 0) << "no English text";
                ASSERT_LE(c.args.size(), 2u) << c.args.size() << " values";
                if (c.args.empty())
                    text = format;
                else
                    text = c.args.size() == 1 ? Lumora::FormatText(format, {c.args[0]}, 256)
                                              : Lumora::FormatText(format, {c.args[0], c.args[1]}, 256);
                EXPECT_TRUE(format.empty() || c.args.empty() || text != format)
                    << "\"" << format << "\" takes other values";
            }
            label->SetTextA(text);
            EXPECT_EQ(TextFault(*label, label->m_strText, c.key), "");
        }
        NPGUIDesktop::sInstance->DelChild(window, true);
    }
}

// Texts the pages write into a row's label at run time, with the widest
// values they get: each fits its label, and the label stays inside the row.
struct RowText
{
    const char* row;   // the row template
    const char* label; // its label
    uint32_t text;     // the language row of the format
    int args[3];
    const char* what;
};

const RowText kRowTexts[] = {
    // The longest heart cool-down the wire carries: 65,535 s.
    {"RankItem", "Hearttime_Label", 7, {18, 12, 15}, "the ranking row's heart cool-down"},
    // The achievement ranking row: what each achievement counts, and the
    // holder's name where nobody holds it yet.
    {"AchieveRankItem", "Info_Label", 285, {}, "the achievement ranking's games played"},
    {"AchieveRankItem", "Info_Label", 286, {}, "the achievement ranking's highest stage"},
    {"AchieveRankItem", "Info_Label", 287, {}, "the achievement ranking's boards cleared"},
    {"AchieveRankItem", "Info_Label", 288, {}, "the achievement ranking's longest combo"},
    {"AchieveRankItem", "Info_Label", 289, {}, "the achievement ranking's quick score"},
    {"AchieveRankItem", "Info_Label", 290, {}, "the achievement ranking's endless score"},
    {"AchieveRankItem", "Info_Label", 291, {}, "the achievement ranking's medals"},
    {"AchieveRankItem", "Info_Label", 292, {}, "the achievement ranking's season rank"},
    {"AchieveRankItem", "Name_Label", 293, {}, "the achievement ranking's unheld row"},
};

TEST_P(LayoutTexts, TextsWrittenIntoRowsFitTheirLabelsInsideTheRow)
{
    const NPGUILanguage* table = NPGUILanguage::GetInstance();
    ASSERT_NE(table, nullptr) << "no language table";
    for (const RowText& c : kRowTexts) {
        SCOPED_TRACE(c.what);
        NPGUIControl* row = nullptr;
        for (NPGUIControl* t : NPGUIListBoxAdvItem::sTemplates().Live())
            if (t->GetName() == c.row)
                row = t;
        ASSERT_NE(row, nullptr) << "no row template " << c.row;
        // Placed as a list places a row: a copy of the template.
        auto item = NPMakeOwned<NPGUIListBoxAdvItem>();
        item->CloneFrom(row);
        item->m_bVisible = true;
        NPGUIControl* placed = NPGUIDesktop::sInstance->AddChild(NPGUIControlOwned(item.release()), false);
        NPGUIDesktop::sInstance->Update(0.0f);
        auto* label = dynamic_cast<NPGUILabel*>(placed->RecChildByName(c.label));
        ASSERT_NE(label, nullptr) << c.label;
        const std::string format = Utf8(table->GetText(c.text, 0));
        ASSERT_FALSE(format.empty()) << "text " << c.text;
        // Filled as the row fills it: through the game's one formatter.
        label->SetTextA(Lumora::FormatText(format, {c.args[0], c.args[1], c.args[2]}, 128));
        EXPECT_EQ(TextFault(*label, label->m_strText, std::string()), "");
        const NPRect r = label->GetRenderRealRTAbs(), whole = placed->GetRenderRealRTAbs();
        EXPECT_TRUE(r.left >= whole.left && r.right <= whole.right && r.top >= whole.top && r.bottom <= whole.bottom)
            << c.label << " runs past its row";
        for (NPGUIControl* up = label->GetParent(); up != placed && up != nullptr; up = up->GetParent()) {
            const NPRect box = up->GetRenderRealRTAbs();
            EXPECT_TRUE(r.left >= box.left && r.right <= box.right && r.top >= box.top && r.bottom <= box.bottom)
                << c.label << " runs past " << up->GetName();
        }
        NPGUIDesktop::sInstance->DelChild(placed, true);
    }
}

// The languages the game offers: English and German.
INSTANTIATE_TEST_SUITE_P(XmlAndBinary, LayoutTexts, ::testing::Combine(::testing::Bool(), ::testing::Values(0, 1)),
                         [](const ::testing::TestParamInfo<std::tuple<bool, int>>& info) {
                             return std::string(std::get<0>(info.param) ? "Binary" : "Xml") +
                                    (std::get<1>(info.param) == 0 ? "English" : "German");
                         });

} // namespace
