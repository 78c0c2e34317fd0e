/*
 * Tests labels that hold a list of prepared texts: the condition label, which shows the one its
 * index selects, and the rich label, which joins them into its own text. The first fixture checks
 * state, language lookup, styles and storage without looking at drawn output; the second renders
 * with a font and measures the vertices. The last test loads both kinds and a rich text from the
 * template bundle. Language table, templates, control factories and configuration are global, so
 * tests that set them up also clear them.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "../NPFont/FontFixture.h"
#include "GUITestSupport.h"
#include "NPGUIClassTable.h"
#include "NPGUILabelCondition.h"
#include "NPGUILanguage.h"
#include "NPGUILib.h"
#include "NPGUIRichLabel.h"
#include "NPGUIRichText.h"

namespace {
NPGUILabelCondition::RenderText Prepared(const std::wstring& text, const std::string& key = "")
{
    NPGUILabelCondition::RenderText t;
    t.m_strText = text;
    t.m_strTextKey = key;
    return t;
}

// A language table with one row: hello = Hi / Hallo.
void StartLanguage()
{
    // The process id keeps test processes that run at the same time from sharing, and deleting,
    // one directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("lumora-labelcond-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream is closed at the end of this statement, so the row is on disk before
    // Init reads it.
    std::ofstream(dir / "Language.csv") << "key,number,en,de\nhello,7,Hi,Hallo\n";
    NPConfig::mGUILanguagePath = dir.string() + "/";
    NPGUILanguage::Init();
    // The directory can go at once, because the texts are looked up later from the loaded table
    // and not from the file.
    std::filesystem::remove_all(dir);
}

class LabelCondition : public GUITest
{
protected:
    void TearDown() override
    {
        // Runs after each test of this fixture, including those that never started the language
        // table.
        NPGUILanguage::ShutDown();
        GUITest::TearDown();
    }
};

TEST_F(LabelCondition, SetIndexRedrawsOnlyOnAChange)
{
    NPGUILabelCondition label;
    label.m_RenderTextList = {Prepared(L"a"), Prepared(L"b"), Prepared(L"c")};
    label.SetIndex(2);
    EXPECT_EQ(label.GetIndex(), 2u);
    // Rendering uses up the redraw that the first SetIndex asked for, so the check below sees only
    // what setting the same index again does.
    label.Render();
    label.SetIndex(2);
    EXPECT_FALSE(label.WasRedrawPending());
    label.SetIndex(3);
    EXPECT_TRUE(label.WasRedrawPending());
    EXPECT_EQ(label.GetIndex(), 3u) << "an index past the end is kept and selects nothing";
}

TEST_F(LabelCondition, KeyedPreparedTextsTakeTheLanguageTableText)
{
    StartLanguage();
    NPGUILabelCondition label;
    label.m_strTextKey = "hello";
    label.m_strText = L"own";
    label.m_RenderTextList = {Prepared(L"stored", "hello"), Prepared(L"plain")};
    label.RetextRecur();
    EXPECT_EQ(label.m_RenderTextList[0].m_strText, L"Hi");
    EXPECT_EQ(label.m_RenderTextList[1].m_strText, L"plain");
    EXPECT_EQ(label.m_strText, L"own") << "the label's own text is left alone";
    // Selects the second language column, so the same key now gives Hallo instead of Hi. The
    // replacement text x is overwritten because its key is found.
    NPConfig::mGlobalLang = 1;
    label.SetRenderText(1, Prepared(L"x", "hello"));
    EXPECT_EQ(label.m_RenderTextList[1].m_strText, L"Hallo") << "replacing a text re-texts";
    label.SetRenderText(9, Prepared(L"y"));
    EXPECT_EQ(label.m_RenderTextList.size(), 2u) << "an index past the list changes nothing";
}

TEST_F(LabelCondition, StyleComesFromTheSelectedTextOrTheDefaultAndSizeFromTheLabel)
{
    NPGUILabelCondition label;
    // The unit and the font info disagree on purpose: ratio 0 and offset 30 make 30 pixels, and
    // that size must win over the stored 12.
    label.m_TextFontUnitList[0] = NPGUIUnit(0.0f, 30.0f);
    label.m_TextFontInfoList[0] = NPFontInfo(0, 12);
    NPFontDraw stroked;
    stroked.drawFlag = NPGUILabel::kStrokeFlag;
    stroked.strokeWidth = 2;
    stroked.normalColor = NPColor(1, 0, 0, 1);
    label.m_TextBackDrawList[0] = stroked; // not what a condition label uses
    label.m_RenderTextList = {Prepared(L"a")};
    label.m_RenderTextList[0].m_TextDraw = stroked;
    label.m_fAlpha = 0.5f;
    // The real font size is worked out from the unit here, so this must come before the size is
    // read.
    label.RecalcRecur();

    // The selected text has the stroke flag and width 2, hence outline 2. Its colour alpha 1 is
    // multiplied by the label's 0.5.
    label.SetIndex(0);
    EXPECT_EQ(label.GetRealFontInfo().outline, 2);
    EXPECT_EQ(label.GetRealFontDraw().normalColor, NPColor(1, 0, 0, 0.5f));
    label.SetIndex(NPGUILabelCondition::kNoIndex);
    EXPECT_EQ(label.GetRealFontInfo().size, 30) << "size from the label's font unit";
    EXPECT_EQ(label.GetRealFontInfo().outline, 0) << "stroke from the default style";
    EXPECT_EQ(label.GetRealFontDraw().normalColor, NPColor(1, 1, 1, 0.5f));
}

TEST_F(LabelCondition, FilesAndClonesCarryIndexAndPreparedTexts)
{
    NPGUILabelCondition source;
    source.m_uIndex = 1;
    source.m_RenderTextList = {Prepared(L"one", "k1"), Prepared(L"two")};
    source.m_RenderTextList[1].m_TextDraw.strokeWidth = 5;

    TiXmlDocument doc;
    // The document takes ownership of the linked element and deletes it.
    doc.LinkEndChild(new TiXmlElement("NPGUILabelCondition"));
    source.SaveXmlProperty(doc.FirstChildElement());
    NPGUILabelCondition xml;
    xml.LoadXmlProperty(doc.FirstChildElement());

    StringStream out;
    source.SaveBinProperty(out);
    StringStream in(out.Bytes());
    NPGUILabelCondition bin;
    ASSERT_TRUE(bin.LoadBinProperty(in));

    NPGUILabelCondition clone;
    // The clone starts with a text of its own, so the size check below shows that cloning replaces
    // the list and does not append to it.
    clone.m_RenderTextList = {Prepared(L"old")};
    clone.CloningProperty(&source);

    for (const NPGUILabelCondition* c : {&xml, &bin, &clone}) {
        EXPECT_EQ(c->m_uIndex, 1u);
        ASSERT_EQ(c->m_RenderTextList.size(), 2u);
        EXPECT_EQ(c->m_RenderTextList[0].m_strText, L"one");
        EXPECT_EQ(c->m_RenderTextList[0].m_strTextKey, "k1");
        EXPECT_EQ(c->m_RenderTextList[1].m_TextDraw.strokeWidth, 5u);
    }

    // Tries every length short of the full data, from empty to one byte missing. Each load must
    // fail and leave the list empty, even when the first text could be read whole.
    for (size_t n = 0; n < out.Bytes().size(); ++n) {
        StringStream cut(out.Bytes().substr(0, n));
        NPGUILabelCondition damaged;
        EXPECT_FALSE(damaged.LoadBinProperty(cut)) << n << " bytes";
        EXPECT_TRUE(damaged.m_RenderTextList.empty()) << "nothing kept from a short stream";
    }
}

TEST_F(LabelCondition, TemplateLinkedLabelReadsNeitherIndexNorTexts)
{
    NPGUIClassTable::RegisterFactories();
    NPGUILabelCondition proto;
    proto.SetName("Cond");
    proto.m_uIndex = 0;
    proto.m_RenderTextList = {Prepared(L"proto")};
    ASSERT_NE(proto.AddTemplate(), nullptr);
    TiXmlDocument doc;
    // The file's index 1 and text a differ from the template's 0 and proto, so the checks below
    // tell which source was used.
    doc.Parse(R"(<NPGUILabelCondition Name="c" TemplateLink="True" TemplateLinkCtrl="Cond"><Index>1</Index>
        <RenderTextList><RenderText><Text>a</Text></RenderText></RenderTextList></NPGUILabelCondition>)");
    NPGUILabelCondition label;
    label.LoadXmlProperty(doc.RootElement());
    EXPECT_EQ(label.m_uIndex, 0u);
    ASSERT_EQ(label.m_RenderTextList.size(), 1u);
    EXPECT_EQ(label.m_RenderTextList[0].m_strText, L"proto");
    // Templates and factories outlive the label, so they are removed here to keep later tests from
    // finding them.
    NPGUILabelCondition::sDelTemplateList();
    NPGUIControl::ClearControlFactories();
}

// Counts the text changes a rich label makes.
class CountingRichLabel : public NPGUIRichLabel
{
public:
    void OnTextChanged(NPGUIEventArgs& args) override
    {
        ++changes;
        NPGUIRichLabel::OnTextChanged(args);
    }
    int changes = 0;
};

TEST_F(LabelCondition, RichLabelJoinsItsTextsOnceAndKeepsItsIndex)
{
    CountingRichLabel label;
    label.m_strTextKey = "hello";
    label.m_uIndex = 0;
    label.m_RenderTextList = {Prepared(L"A"), Prepared(L"B")};
    label.Update(0.0f);
    EXPECT_EQ(label.m_strText, L"AB");
    EXPECT_TRUE(label.m_strTextKey.empty());
    EXPECT_EQ(label.changes, 1);
    // The joined text is still AB, so this update must not report a change; otherwise each frame
    // would count as one.
    label.Update(0.0f);
    EXPECT_EQ(label.changes, 1) << "no change while the texts stay the same";
    // The index does not select anything in a rich label, so setting it leaves the 0 assigned
    // above.
    label.SetIndex(1);
    EXPECT_EQ(label.GetIndex(), 0u);
}

// Condition labels drawn with the 10-pixel art font.
class LabelConditionRender : public FontFixture
{
protected:
    LabelConditionRender() : FontFixture(256, 128) {}
    void SetUp() override
    {
        // The font environment must exist before the desktop is created; TearDown goes the other
        // way round.
        FontFixture::SetUp();
        NPConfig::mGUIDesktop = NPVector2(256, 128);
        NPConfig::mOriDesktop = NPVector2(256, 128);
        NPConfig::mGUIAdapter = 0;
        NPGUIDesktop::Init();
    }
    void TearDown() override
    {
        NPGUIDesktop::ShutDown();
        FontFixture::TearDown();
    }
    template <class T>
    T* Add()
    {
        // The desktop owns the new label, so callers only borrow the returned pointer and must not
        // delete it.
        auto* label = static_cast<T*>(NPGUIDesktop::sInstance->AddChild(T::NewControl(), true));
        PlaceControl(*label, 20, 10, 200, 60);
        label->m_TextFontInfoList[0] = Art();
        label->m_RenderTextList = {Prepared(L"a"), Prepared(L"bb"), Prepared(L"ccc")};
        return label;
    }
    static int Width(const NP2DSRenderPool& pool)
    {
        // The bounds start crossed over, so a pool without vertices gives a large negative number
        // that cannot pass for a real width.
        int l = 1 << 20, r = -(1 << 20);
        for (const NP2DSRenderPool::RenderElem* e : pool.GetElements())
            for (const NP2DSRenderPool::Vertex& v : e->vertices) {
                l = std::min(l, static_cast<int>(v.x));
                r = std::max(r, static_cast<int>(v.x));
            }
        return r - l;
    }
};

TEST_F(LabelConditionRender, DrawsOnlyTheSelectedText)
{
    NPGUILabelCondition* label = Add<NPGUILabelCondition>();
    // Index 2 selects ccc, 3 * 10 = 30 pixels wide; drawing the three texts together would take
    // 60.
    label->SetIndex(2);
    label->Render();
    EXPECT_EQ(Width(label->GetForePool()), 30) << "three 10-pixel glyphs";
    label->SetIndex(3);
    // The index is now past the end, and this render must also remove the glyphs left by the
    // previous one.
    label->Render();
    EXPECT_TRUE(label->GetForePool().GetElements().empty());
}

TEST_F(LabelConditionRender, WithoutPreparedTextsIndexZeroDrawsAndShowsNothing)
{
    // Built by hand because Add fills in prepared texts, and this case needs an empty list, where
    // even index 0 selects nothing.
    auto* label =
        static_cast<NPGUILabelCondition*>(NPGUIDesktop::sInstance->AddChild(NPGUILabelCondition::NewControl(), true));
    PlaceControl(*label, 20, 10, 200, 60);
    label->m_TextFontInfoList[0] = Art();
    ASSERT_TRUE(label->m_RenderTextList.empty());
    label->SetIndex(0);
    label->Render();
    EXPECT_TRUE(label->GetForePool().GetElements().empty());
    EXPECT_TRUE(label->GetShownTextRectAbs().IsEmpty());
}

TEST_F(LabelConditionRender, RichLabelDrawsNoText)
{
    NPGUIRichLabel* label = Add<NPGUIRichLabel>();
    label->Update(0.0f);
    // The texts were joined, so the empty pool below is not merely the result of an empty string.
    EXPECT_EQ(label->m_strText, L"abbccc");
    label->Render();
    EXPECT_TRUE(label->GetForePool().GetElements().empty());
}
TEST(LabelConditionFile, BundleCarriesConditionRichLabelAndRichTextTemplatesInEitherForm)
{
    for (bool binary : {false, true}) {
        NPConfig::Reset();
        // Has to be set after the reset, which would undo it, and before Init, which loads the
        // bundle in the chosen form.
        NPConfig::mBinaryLoad = binary;
        NPGUILib::Init();
        const auto* state = dynamic_cast<NPGUILabelCondition*>(NPGUILabelCondition::sGetTemplate("StateLabel"));
        ASSERT_NE(state, nullptr) << (binary ? "binary" : "XML");
        EXPECT_EQ(state->m_RenderTextList.size(), 2u);
        EXPECT_NE(dynamic_cast<NPGUIRichLabel*>(NPGUIRichLabel::sGetTemplate("JoinedLabel")), nullptr);
        const auto* note = dynamic_cast<NPGUIRichText*>(NPGUIRichText::sGetTemplate("NoteText"));
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->m_RichElemList.size(), 2u);
        // Shut down and cleared within the loop, so the binary pass cannot find templates left
        // over from the XML pass.
        NPGUILib::ShutDown();
        NPGUIControl::ClearControlFactories();
    }
    // The last pass leaves binary loading switched on, which later tests must not inherit.
    NPConfig::Reset();
}
} // namespace
