/*
 * Checks how GUI controls are read from and written to XML layouts and binary streams, and how
 * templates feed both. Tests on the ControlFile fixture build controls from XML literals or from
 * window files in a temporary directory, then compare fields, children and return values after a
 * load, copy, save or deliberately damaged read. Templates, class factories and the NPConfig
 * switches are static state shared by all tests, so a setting has to be in place before the read
 * it affects and is put back afterwards. The plain TEST cases at the end start and stop the
 * library themselves or exercise NPGUIActorRef without it.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GUITestSupport.h"
#include "NPBinHelper.h"
#include "NPGUIClassTable.h"
#include "NPGUIDialogFactoryMgr.h"
#include "NPGUILib.h"
#include "NPGUIPage.h"
#include "NPGUITemplateList.h"
#include "NPGUIWindow.h"
#include "NPXmlHelper.h"
#include "TempDir.h"

namespace {
// Registers the class factories for each test, because NPGUIControl::NewControl makes a control
// from its class name. Templates are registered under their names and a taken name is refused, so
// they are cleared after each test; otherwise a later AddTemplate of the same name would return
// null.
class ControlFile : public GUITest
{
protected:
    void SetUp() override
    {
        GUITest::SetUp();
        NPGUIClassTable::RegisterFactories();
    }
    void TearDown() override
    {
        // Runs before the base class takes its own set-up down, in the reverse order of SetUp.
        NPGUIClassTable::ClearTemplates();
        GUITest::TearDown();
    }
    // Parses one control element of class `cls`.
    NPGUIControlOwned ReadXml(const std::string& cls, const std::string& xml)
    {
        // The document is a local and is gone when the control is returned, so the control has to
        // hold its own copies of what it read.
        TiXmlDocument doc;
        // EXPECT and not ASSERT: a fatal gtest assertion needs a function returning void, and this
        // one returns the control.
        EXPECT_TRUE(NPXmlHelper::ParseText(doc, xml)) << xml;
        NPGUIControlOwned c = NPGUIControl::NewControl(cls);
        c->LoadXmlProperty(doc.FirstChildElement());
        c->LoadXmlChildren(doc.FirstChildElement());
        return c;
    }
    // Writes a window layout whose root is fixed as Name="page" with no other attribute, and
    // returns the full path for the loaders. A test that needs other root attributes writes the
    // file over again through `dir`.
    std::string WriteWindow(const std::string& relative, const std::string& body)
    {
        dir.WriteFile(relative,
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Window Name=\"page\">" + body + "</Window>\n");
        return dir.File(relative);
    }

    TempDir dir;
};

// A linked control takes its look from the template and its place and identity from its own
// element. Here alpha 0.25, the 40 by 20 size and the child come from "Btn", while the ID, name,
// control tag, position, user text, alignment and visibility come from the file. The file's Alpha
// of 0.9 is read over by the template, and the template's position (7, 7) and AlignHorz 3 do not
// come through.
TEST_F(ControlFile, TemplateLinkCopiesTheTemplateButKeepsTheFilesIdentity)
{
    NPGUIControlOwned proto = ReadXml("NPGUIPanel", R"(<NPGUIPanel Name="Btn" Control="proto">
        <RenderPT xk="0" xb="7" yk="0" yb="7"/><Alpha>0.25</Alpha><UserText>proto</UserText>
        <RenderSZ xk="0" xb="40" yk="0" yb="20"/><AlignHorz>3</AlignHorz>
        <Children><NPGUIPicture Name="icon"/></Children></NPGUIPanel>)");
    // Registers the template before the linked element is read, since the read finds it by the
    // name "Btn".
    ASSERT_NE(proto->AddTemplate(), nullptr);
    NPGUIControlOwned c = ReadXml("NPGUIPanel", R"(<NPGUIPanel ID="5" Name="mine" Control="tag" TemplateLink="True"
        TemplateLinkCtrl="Btn"><RenderPT xk="0" xb="3" yk="0" yb="4"/><UserText>text</UserText>
        <AlignVert>2</AlignVert><Visible>False</Visible><Alpha>0.9</Alpha></NPGUIPanel>)");
    EXPECT_EQ(c->m_fAlpha, 0.25f) << "the template's look, not the file's";
    EXPECT_EQ(c->m_RenderSZ, NPGUIUnitVec2(0, 40, 0, 20));
    EXPECT_EQ(c->GetID(), 5u);
    EXPECT_EQ(c->GetName(), "mine");
    EXPECT_EQ(c->m_strControl, "tag");
    EXPECT_EQ(c->m_RenderPT, NPGUIUnitVec2(0, 3, 0, 4));
    EXPECT_EQ(c->m_strUserText, "text");
    EXPECT_EQ(c->m_uAlignHorz, 0) << "alignment comes from the file (default 0)";
    EXPECT_EQ(c->m_uAlignVert, 2);
    EXPECT_FALSE(c->m_bVisible);
    ASSERT_EQ(c->GetChildCount(), 1u);
    EXPECT_EQ(c->GetChild(0)->GetName(), "icon");
    // The picture is not marked as linked in any XML; the mark is set on children that arrive
    // through a template.
    EXPECT_TRUE(c->GetChild(0)->m_bTemplateLink);
}

// A template made from a template-linked control stands alone: neither it
// nor its children link to, or name, a template.
TEST_F(ControlFile, TemplateMadeFromALinkedControlNamesNoTemplate)
{
    NPGUIControlOwned base = ReadXml("NPGUIPanel", R"(<NPGUIPanel Name="Base">
        <Children><NPGUIPicture Name="icon"/></Children></NPGUIPanel>)");
    ASSERT_NE(base->AddTemplate(), nullptr);
    NPGUIControlOwned linked =
        ReadXml("NPGUIPanel", R"(<NPGUIPanel Name="Derived" TemplateLink="True" TemplateLinkCtrl="Base"/>)");
    // Makes sure the source really is linked, or the checks on the template below would hold
    // without anything having been cleared.
    ASSERT_TRUE(linked->m_bTemplateLink);
    NPGUIControl* t = linked->AddTemplate();
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->m_bTemplateLink);
    EXPECT_EQ(t->m_strTemplateLinkCtrl, "");
    ASSERT_EQ(t->GetChildCount(), 1u);
    // The copied "icon" carries the link mark in the linked control, so the mark has to be cleared
    // down the tree and not on the top control alone.
    EXPECT_FALSE(t->GetChild(0)->m_bTemplateLink);
}

// A file that leaves out a key with a default gives the control that
// default whatever it held before (a control read again); a key without a
// default keeps what the control held.
TEST_F(ControlFile, OmittedKeysTakeTheirDefaultsWhateverTheControlHeld)
{
    // Each field starts away from its default, so a value left over from this first read would
    // show after the second.
    NPGUIControlOwned c = ReadXml("NPGUIPanel", R"(<NPGUIPanel ID="5" Name="held">
        <RenderPT xk="0" xb="3" yk="0" yb="4"/><UserText>kept</UserText><AlignHorz>3</AlignHorz>
        <AlignVert>2</AlignVert><Visible>False</Visible></NPGUIPanel>)");
    ASSERT_EQ(c->GetID(), 5u);
    ASSERT_FALSE(c->m_bVisible);
    TiXmlDocument doc;
    ASSERT_TRUE(NPXmlHelper::ParseText(doc, R"(<NPGUIPanel Name="again"/>)"));
    // Reads the second element into the same control object. It has a Name and nothing else, so
    // each other field shows what an absent key does.
    c->LoadXmlProperty(doc.FirstChildElement());
    EXPECT_EQ(c->GetName(), "again");
    // An absent ID becomes kNoID and not 0, because 0 is an ID a file may give.
    EXPECT_EQ(c->GetID(), NPGUIControl::kNoID);
    EXPECT_EQ(c->m_RenderPT, NPGUIUnitVec2::Zero);
    EXPECT_EQ(c->m_uAlignHorz, 0);
    EXPECT_EQ(c->m_uAlignVert, 0);
    EXPECT_TRUE(c->m_bVisible);
    EXPECT_EQ(c->m_strUserText, "kept") << "no default: the value stays";
}

// The padding is divided when a control is read, so the prototype already holds 20 for coefficient
// 2. A linked control or a clone that divided again would end with 10, and with coefficient 3 it
// would end with 4 instead of 13.
TEST_F(ControlFile, GlobalCoefficientDividesThePaddingOnceWithOrWithoutATemplate)
{
    for (uint16_t coef : {2, 3}) {
        // Has to be set before the reads below, which apply it.
        NPConfig::mGlobalCoef = coef;
        NPGUIControlOwned proto = ReadXml("NPGUIPanel", R"(<NPGUIPanel Name="Padded">
            <ClientPD LT="40" TP="40" RT="40" BM="40"/></NPGUIPanel>)");
        ASSERT_NE(proto->AddTemplate(), nullptr);
        NPGUIControlOwned plain = ReadXml("NPGUIPanel", R"(<NPGUIPanel Name="plain">
            <ClientPD LT="40" TP="40" RT="40" BM="40"/></NPGUIPanel>)");
        NPGUIControlOwned linked =
            ReadXml("NPGUIPanel", R"(<NPGUIPanel Name="linked" TemplateLink="True" TemplateLinkCtrl="Padded"/>)");
        // Integer division drops the remainder: 40 / 3 gives 13.
        const int expected = 40 / coef; // 20, or 13 with 3
        const NPRect once(expected, expected, expected, expected);
        EXPECT_EQ(plain->m_ClientPD, once) << "plain, coefficient " << coef;
        EXPECT_EQ(linked->m_ClientPD, once) << "template-linked, coefficient " << coef;
        NPGUIControlOwned copy = plain->Clone();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->m_ClientPD, once) << "a copy keeps the divided padding, coefficient " << coef;
        // Frees the name "Padded" for the next round, where AddTemplate would otherwise return
        // null.
        NPGUIClassTable::ClearTemplates();
    }
    // With 0 the padding stays as the file gives it, so reads after this test are not divided.
    NPConfig::mGlobalCoef = 0;
}

// A control cloned over another becomes a copy of the source: the fire
// animations it held do not stay beside the copied ones.
TEST_F(ControlFile, CloningOverAControlReplacesItsFireAnimations)
{
    NPGUIControlOwned source = ReadXml("NPGUIPanel", R"(<NPGUIPanel Name="src">
        <FireAnimList><FireAnim Actorid="4" FireEvent="769"/></FireAnimList></NPGUIPanel>)");
    NPGUIControlOwned target = ReadXml("NPGUIPanel", R"(<NPGUIPanel Name="old">
        <FireAnimList><FireAnim Actorid="9" FireEvent="770"/><FireAnim Actorid="8"/></FireAnimList></NPGUIPanel>)");
    // Two animations to start with: appending the source's one would give 3, and keeping the old
    // ones would leave 2, so the size of 1 below tells a replacement from either.
    ASSERT_EQ(target->GetFireAnimList().size(), 2u);
    target->CloneFrom(source.get());
    ASSERT_EQ(target->GetFireAnimList().size(), 1u);
    EXPECT_EQ(target->GetFireAnimList()[0]->m_uActorID, 4u);
    EXPECT_EQ(target->GetFireAnimList()[0]->m_uFireEvent, 769u);
}

// Every class, whatever it adds when its file is read, divides the padding
// its file gives by the global coefficient.
TEST_F(ControlFile, EveryClassDividesItsFilesPaddingByTheGlobalCoefficient)
{
    NPConfig::mGlobalCoef = 2;
    for (const std::string& cls : NPGUIClassTable::Names()) {
        if (!NPGUIControl::NewControl(cls))
            continue;
        // The raw string begins with the ">" that ends the opening tag, so the text becomes
        // <NPGUIPanel><ClientPD .../></NPGUIPanel> for that class.
        NPGUIControlOwned c = ReadXml(cls, "<" + cls + R"(><ClientPD LT="40" TP="40" RT="40" BM="40"/></)" + cls + ">");
        // One division gives 40 / 2 = 20. A class whose own reading repeated the base's division
        // would show 10.
        EXPECT_EQ(c->m_ClientPD, NPRect(20, 20, 20, 20)) << cls;
    }
    NPConfig::mGlobalCoef = 0;
}

// These classes build child controls in their constructors and keep pointers to them. A template
// of the same class brings the same set of children, so linking must end with one set, owned by
// the linked control, and with the control's pointers naming that set.
TEST_F(ControlFile, TemplateLinkKeepsTheChildrenAControlMakesItself)
{
    for (const char* cls : {"NPGUIComboBox", "NPGUISlider", "NPGUISwitch"}) {
        // Counts the children of a fresh control that has read no file; the temporary is gone
        // after this statement and only the number is kept.
        const size_t made = NPGUIControl::NewControl(cls)->GetChildCount();
        // A class that made no children would pass the checks below without testing anything.
        ASSERT_GT(made, 0u) << cls;
        NPGUIControlOwned proto = ReadXml(cls, std::string("<") + cls + " Name=\"Proto\"/>");
        ASSERT_NE(proto->AddTemplate(), nullptr) << cls;
        NPGUIControlOwned c =
            ReadXml(cls, std::string("<") + cls + " Name=\"mine\" TemplateLink=\"True\" TemplateLinkCtrl=\"Proto\"/>");
        // Equal to `made`, not twice as many: the template's children do not pile up beside the
        // control's own.
        ASSERT_EQ(c->GetChildCount(), made) << cls;
        for (size_t i = 0; i < made; ++i)
            EXPECT_EQ(c->GetChild(i)->GetParent(), c.get()) << cls;
        c->Refresh(); // lays the children out through the control's own pointers
    }
}

// AcceptUERS, when it holds a readable bool, sets both stretch flags and overrules AcceptPTLS and
// AcceptSZLS, whether it turns them on or off. When it is absent or unreadable, the two separate
// keys decide, and a flag without a key is false.
TEST_F(ControlFile, StretchFlagsFollowAcceptUERSWhenPresent)
{
    const struct
    {
        const char* xml;
        bool ptls, szls;
    } cases[] = {
        {"<AcceptPTLS>False</AcceptPTLS><AcceptUERS>True</AcceptUERS>", true, true},
        {"<AcceptPTLS>True</AcceptPTLS><AcceptSZLS>True</AcceptSZLS><AcceptUERS>False</AcceptUERS>", false, false},
        {"<AcceptPTLS>True</AcceptPTLS>", true, false},
        {"<AcceptPTLS>True</AcceptPTLS><AcceptUERS>1</AcceptUERS>", true, false}, // not a bool text: absent
    };
    for (const auto& c : cases) {
        NPGUIControlOwned p = ReadXml("NPGUIPanel", std::string("<NPGUIPanel>") + c.xml + "</NPGUIPanel>");
        EXPECT_EQ(p->m_bAcceptPTLS, c.ptls) << c.xml;
        EXPECT_EQ(p->m_bAcceptSZLS, c.szls) << c.xml;
    }
}

// The entries of BackFrameRoot come first and the single BackFrame is added after them, so frames
// 1, 2 and 3 land at indexes 0, 1 and 2. An entry without a Color is white.
TEST_F(ControlFile, SingleBackFrameFollowsTheList)
{
    NPGUIControlOwned p = ReadXml("NPGUIPicture", R"(<NPGUIPicture>
        <BackFrameRoot><A><Frame Frameid="1"/></A><B><Frame Frameid="2"/><Color A="1" R="1" G="0" B="0"/></B>
        </BackFrameRoot><BackFrame Frameid="3"/></NPGUIPicture>)");
    ASSERT_EQ(p->m_BackFrame.size(), 3u);
    EXPECT_EQ(p->m_BackFrame[0].m_Frame.m_uFrameID, 1u);
    EXPECT_EQ(p->m_BackFrame[0].m_Color, NPColor::White);
    // The XML names alpha first, while the NPColor constructor takes red, green, blue and then
    // alpha.
    EXPECT_EQ(p->m_BackFrame[1].m_Color, NPColor(1, 0, 0, 1));
    EXPECT_EQ(p->m_BackFrame[2].m_Frame.m_uFrameID, 3u);
}

// NPGUIGadget has no factory, so "b" is left out. Its child "c" is of a known class but goes with
// it and is not moved up to the panel; the sibling "d" after it is still read.
TEST_F(ControlFile, UnknownXmlClassesAreSkippedWithTheirSubtree)
{
    NPGUIControlOwned p = ReadXml("NPGUIPanel", R"(<NPGUIPanel><Children><NPGUIPanel Name="a"/>
        <NPGUIGadget Name="b"><Children><NPGUIPanel Name="c"/></Children></NPGUIGadget>
        <NPGUIPicture Name="d"/></Children></NPGUIPanel>)");
    ASSERT_EQ(p->GetChildCount(), 2u);
    EXPECT_EQ(p->GetChild(0)->GetName(), "a") << "file order: the first child in front";
    EXPECT_EQ(p->GetChild(1)->GetName(), "d");
    EXPECT_EQ(p->RecChildByName("c"), nullptr);
}

// IDs given in the file win over generated ones wherever they stand. "none" comes first and has no
// ID; if it were numbered as it was read, it could take the 0 or 1 that "zero" and "one" ask for
// later. The ID 1 sits one level deeper, so the whole tree has to be searched for given IDs before
// new ones are made.
TEST_F(ControlFile, FileIdsAreReservedBeforeNewIdsAreHandedOut)
{
    const std::string path = WriteWindow("ids.npLayout", R"(<Children>
        <NPGUIPanel Name="none"/><NPGUIPanel ID="0" Name="zero"/>
        <NPGUIPanel Name="inner"><Children><NPGUIPanel Name="deep"/><NPGUIPanel ID="1" Name="one"/></Children>
        </NPGUIPanel></Children>)");
    NPGUIWindow* w = Desktop().AddWindowFromFile(path);
    ASSERT_NE(w, nullptr);
    // The order fixes the indexes used below: ids[1] belongs to "zero" and ids[4] to "one".
    const char* names[] = {"none", "zero", "inner", "deep", "one"};
    std::vector<unsigned> ids;
    for (const char* n : names)
        ids.push_back(w->RecChildByName(n)->GetID());
    EXPECT_EQ(ids[1], 0u);
    EXPECT_EQ(ids[4], 1u);
    // Compares each pair once, ten pairs for the five controls, so two generated IDs may not clash
    // either.
    for (size_t i = 0; i < ids.size(); ++i)
        for (size_t j = i + 1; j < ids.size(); ++j)
            EXPECT_NE(ids[i], ids[j]) << names[i] << " and " << names[j];
}

// One window is read from XML, saved in both forms, and each saved file is read into a fresh
// window. The same checks then run on both results, so a field that one form drops or reorders
// fails here. The panel "a" sets most fields away from their defaults, since a lost default value
// would go unnoticed.
TEST_F(ControlFile, WindowRoundTripsThroughBothForms)
{
    const std::string path = WriteWindow("page.npLayout", R"(<Modal>True</Modal><HideCtrl>close</HideCtrl>
        <ClassName>LoginPage</ClassName>
        <RenderSZ xk="0" xb="300" yk="0" yb="200"/><AcceptPTLS>True</AcceptPTLS>
        <Children><NPGUIPanel ID="3" Name="a"><RenderPT xk="0.5" xb="1" yk="0" yb="2"/>
          <RenderSZ xk="0" xb="30" yk="0" yb="20"/><ClientPD LT="1" TP="2" RT="3" BM="4"/>
          <Pivot x="0.5" y="0.25"/><Scale x="2" y="1"/><Angle x="0" y="0" z="15"/><Color A="1" R="0.5" G="1" B="1"/>
          <DrawAlign>1</DrawAlign><DrawColor>True</DrawColor><AlwaysTop>True</AlwaysTop><AcceptHits>False</AcceptHits>
          <ShowSFXFile>show.wav</ShowSFXFile><UpSFXFile>up.wav</UpSFXFile>
          <ShowAnimData Soft="True" Loop="True"><FrameRoot><Frame>0</Frame><Frame>10</Frame></FrameRoot>
            <AlphaRoot><Alpha>0</Alpha><Alpha>1</Alpha></AlphaRoot></ShowAnimData>
          <FireAnimList><FireAnim Actorid="4" FireEvent="769" DrawFrame="False"/></FireAnimList>
          <Children><NPGUIPage Name="p"/></Children></NPGUIPanel>
        <NPGUIPicture Name="pic"/></Children>)");
    NPOwned<NPGUIWindow> xml = NPMakeOwned<NPGUIWindow>();
    ASSERT_TRUE(xml->LoadXmlFile(path));
    // Both files are written from the same loaded window, so a difference between the two results
    // comes from the form and not from the source.
    ASSERT_TRUE(xml->SaveBinFile(path + ".bin"));
    ASSERT_TRUE(xml->SaveXmlFile(dir.File("again.npLayout")));
    NPOwned<NPGUIWindow> bin = NPMakeOwned<NPGUIWindow>();
    ASSERT_TRUE(bin->LoadBinFile(path + ".bin"));
    NPOwned<NPGUIWindow> again = NPMakeOwned<NPGUIWindow>();
    ASSERT_TRUE(again->LoadXmlFile(dir.File("again.npLayout")));
    for (NPGUIWindow* w : {bin.get(), again.get()}) {
        EXPECT_TRUE(w->m_bModal);
        EXPECT_EQ(w->m_strHideCtrl, "close");
        EXPECT_EQ(w->m_RenderSZ, NPGUIUnitVec2(0, 300, 0, 200));
        NPGUIControl* a = w->RecChildByName("a");
        ASSERT_NE(a, nullptr);
        // Where the expected value is the one first read, the comparison is with the source
        // window's own "a" and not with a repeated literal.
        NPGUIControl* src = xml->RecChildByName("a");
        EXPECT_EQ(a->GetID(), 3u);
        EXPECT_EQ(a->m_RenderPT, src->m_RenderPT);
        // The layout gives no client size; after either load it is equal to the render size.
        EXPECT_EQ(a->m_ClientSZ, a->m_RenderSZ);
        EXPECT_EQ(a->m_ClientPD, NPRect(1, 2, 3, 4));
        EXPECT_EQ(a->m_Pivot, src->m_Pivot);
        EXPECT_EQ(a->m_Scale, src->m_Scale);
        EXPECT_EQ(a->m_Angle, NPVector3(0, 0, 15));
        EXPECT_EQ(a->m_Color, src->m_Color);
        EXPECT_EQ(a->m_uDrawAlign, 1);
        EXPECT_TRUE(a->m_bDrawColor);
        EXPECT_TRUE(a->m_bAlwaysTop);
        EXPECT_FALSE(a->m_bAcceptHits);
        EXPECT_EQ(a->m_strShowSFXFile, "show.wav");
        // The UpSFXFile key is held in the rise sound's field.
        EXPECT_EQ(a->m_strRiseSFXFile, "up.wav");
        EXPECT_EQ(a->m_ShowAnimData, src->m_ShowAnimData);
        EXPECT_TRUE(a->m_ShowAnimData.Soft);
        EXPECT_TRUE(a->m_ShowAnimData.Loop);
        ASSERT_EQ(a->GetFireAnimList().size(), 1u);
        EXPECT_EQ(a->GetFireAnimList()[0]->m_uFireEvent, 769u);
        EXPECT_FALSE(a->GetFireAnimList()[0]->m_bDrawFrame);
        ASSERT_EQ(a->GetChildCount(), 1u);
        // The child's own class has to survive the trip, so that it comes back as a page and not
        // as a plain panel.
        EXPECT_STREQ(a->GetChild(0)->GetClassName(), "NPGUIPage");
        EXPECT_EQ(w->GetChild(0), a) << "AlwaysTop in front";
    }
    // The binary form leaves the class name out, so the fresh window keeps its default
    // "UserWindow".
    EXPECT_EQ(bin->m_strClassName, "UserWindow") << "editor metadata is XML only";
    EXPECT_EQ(again->m_strClassName, "LoginPage");
}

// LoadXmlFileEx reads the layout and then a second file at the same path with ".Editor" added,
// whose values go onto the window itself. The layout is required and the companion is optional.
TEST_F(ControlFile, EditorCompanionAppliesToTheWindowOnly)
{
    const std::string path = WriteWindow("ed.npLayout", "<Children><NPGUIPanel Name=\"a\"/></Children>");
    {
        // First pass, before the companion exists: the load succeeds and the class name keeps its
        // default.
        NPOwned<NPGUIWindow> w = NPMakeOwned<NPGUIWindow>();
        ASSERT_TRUE(w->LoadXmlFileEx(path)) << "a missing companion is no error";
        EXPECT_EQ(w->m_strClassName, "UserWindow");
    }
    dir.WriteFile("ed.npLayout.Editor", R"(<Window><ClassName>EdPage</ClassName><StartVisible>False</StartVisible>
        <Generate>True</Generate><Member>m_page</Member><TemplateName>T</TemplateName></Window>)");
    NPOwned<NPGUIWindow> w = NPMakeOwned<NPGUIWindow>();
    ASSERT_TRUE(w->LoadXmlFileEx(path));
    EXPECT_EQ(w->m_strClassName, "EdPage");
    EXPECT_FALSE(w->m_bStartVisible);
    EXPECT_TRUE(w->m_bGenerate);
    EXPECT_EQ(w->m_strMember, "m_page");
    // The companion's TemplateName key ends up in the field that names the linked template.
    EXPECT_EQ(w->m_strTemplateLinkCtrl, "T");
    ASSERT_NE(w->RecChildByName("a"), nullptr);
    // The window's member name must not spread to its children.
    EXPECT_EQ(w->RecChildByName("a")->m_strMember, "");
    // Here the layout itself is missing, which does fail.
    EXPECT_FALSE(w->LoadXmlFileEx(dir.File("absent.npLayout")));
}

// A key the companion omits must not be set to its default, unlike in a normal property read,
// where an omitted key takes its default. The companion names StartVisible alone, so the link,
// Generate, Member and ClassName have to stay as the layout gave them.
TEST_F(ControlFile, EditorCompanionLeavesWhatItDoesNotNameAsTheLayoutSaid)
{
    // Used for its path; the file is written again below because the root needs template
    // attributes that WriteWindow cannot give.
    const std::string path = WriteWindow("linked.npLayout", "");
    dir.WriteFile("linked.npLayout", R"(<Window Name="page" TemplateLink="True" TemplateLinkCtrl="None">
        <Generate>True</Generate><Member>m_page</Member><ClassName>LayoutPage</ClassName></Window>)");
    dir.WriteFile("linked.npLayout.Editor", R"(<Window><StartVisible>False</StartVisible></Window>)");
    NPOwned<NPGUIWindow> w = NPMakeOwned<NPGUIWindow>();
    ASSERT_TRUE(w->LoadXmlFileEx(path));
    EXPECT_FALSE(w->m_bStartVisible);
    EXPECT_TRUE(w->m_bTemplateLink);
    // The name is kept even though this test adds no template called "None".
    EXPECT_EQ(w->m_strTemplateLinkCtrl, "None");
    EXPECT_TRUE(w->m_bGenerate);
    EXPECT_EQ(w->m_strMember, "m_page");
    EXPECT_EQ(w->m_strClassName, "LayoutPage");
}

// With mBinaryLoad on, AddWindowFromFile takes the layout's path, adds ".bin" and reads that file;
// with it off, it reads the XML at the path as given.
TEST_F(ControlFile, BinaryLoadingReadsThePathWithBin)
{
    const std::string path =
        WriteWindow("Art/Login/Layout/Login.npLayout", "<Children><NPGUIPanel Name=\"x\"/></Children>");
    {
        NPOwned<NPGUIWindow> w = NPMakeOwned<NPGUIWindow>();
        ASSERT_TRUE(w->LoadXmlFile(path));
        ASSERT_TRUE(w->SaveBinFile(path + ".bin"));
    }
    // Spoils the XML after the binary was saved, so a window that loads from this path can have
    // come from the binary file alone.
    dir.WriteFile("Art/Login/Layout/Login.npLayout", "not xml");
    NPConfig::mBinaryLoad = true;
    EXPECT_EQ(Desktop().AddWindowFromFile(dir.File("absent.npLayout")), nullptr) << "no binary file, no window";
    NPGUIWindow* w = Desktop().AddWindowFromFile(path);
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w->RecChildByName("x"), nullptr);
    // Same path, other form: the read now meets the spoiled XML and fails, which shows that it
    // does not fall back to the binary file.
    NPConfig::mBinaryLoad = false;
    EXPECT_EQ(Desktop().AddWindowFromFile(path), nullptr) << "the damaged XML is not loaded";
    // One window from four layouts asked for is not the point here; the two failed calls must
    // leave no child on the desktop beside the one that loaded.
    EXPECT_EQ(Desktop().GetChildCount(), 1u);
}

// The layout holds a back frame, an animation, a fire animation and a nested child, so the cuts
// fall inside lists and child records as well as plain fields.
TEST_F(ControlFile, DamagedBinaryWindowsFailCleanly)
{
    const std::string path = WriteWindow("w.npLayout", R"(<Children><NPGUIPanel Name="a">
        <BackFrameRoot><A><Frame Frameid="1"/></A></BackFrameRoot>
        <HideAnimData><FrameRoot><Frame>0</Frame></FrameRoot></HideAnimData>
        <FireAnimList><FireAnim Actorid="4"/></FireAnimList>
        <Children><NPGUIPicture Name="b"/></Children></NPGUIPanel></Children>)");
    NPOwned<NPGUIWindow> src = NPMakeOwned<NPGUIWindow>();
    ASSERT_TRUE(src->LoadXmlFile(path));
    StringStream whole;
    // Properties first, then children, the order in which the loader reads them back.
    src->SaveBinProperty(whole);
    src->SaveBinChildren(whole);
    const std::string bytes = whole.Bytes();
    // Every cut of the file fails and adds nothing.
    for (size_t n = 0; n < bytes.size(); ++n) {
        dir.WriteFile("cut.bin", bytes.substr(0, n));
        NPOwned<NPGUIWindow> w = NPMakeOwned<NPGUIWindow>();
        EXPECT_FALSE(w->LoadBinFile(dir.File("cut.bin"))) << n << " of " << bytes.size();
    }
    dir.WriteFile("whole.bin", bytes);
    NPConfig::mBinaryLoad = true;
    // The uncut bytes load, which shows that the failures above come from the cut and not from how
    // the stream was put together. The path is given without ".bin", which the desktop adds.
    EXPECT_NE(Desktop().AddWindowFromFile(dir.File("whole")), nullptr);
    dir.WriteFile("cut.bin", bytes.substr(0, bytes.size() - 1));
    EXPECT_EQ(Desktop().AddWindowFromFile(dir.File("cut")), nullptr);
    // The window from the whole file is the one child; the cut one was not attached.
    EXPECT_EQ(Desktop().GetChildCount(), 1u);
}

TEST_F(ControlFile, BinaryCountsAndClassesAreCheckedAgainstTheData)
{
    // A panel record without children, then a children count.
    auto panelRecord = [] {
        StringStream s;
        NPGUIPanel p;
        p.SaveBinProperty(s);
        return s.Bytes();
    };
    // Encodes through NPBinHelper, so the test does not depend on the byte layout of a count or a
    // string.
    auto u32 = [](uint32_t v) {
        StringStream s;
        NPBinHelper::ExportValue(s, v);
        return s.Bytes();
    };
    auto str = [](const std::string& v) {
        StringStream s;
        NPBinHelper::ExportValue(s, v);
        return s.Bytes();
    };
    // Each stream is a valid root record followed by a bad children part. The first claims
    // 4294967295 children with no bytes behind the count. The other two hold one complete child,
    // made of class name, record and a count of 0, so the class name is the one thing that can be
    // refused.
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"huge child count", panelRecord() + u32(0xFFFFFFFFu)},
        {"class without a factory", panelRecord() + u32(1) + str("NPGUIGadget") + panelRecord() + u32(0)},
        {"window as a child", panelRecord() + u32(1) + str("NPGUIWindow") + panelRecord() + u32(0)},
    };
    for (const auto& c : cases) {
        StringStream s(c.bytes);
        NPGUIPanel p;
        // The root's own record has to load, so that the failure on the next line is due to the
        // children.
        EXPECT_TRUE(p.LoadBinProperty(s)) << c.name;
        EXPECT_FALSE(p.LoadBinChildren(s)) << c.name;
    }
}

// Loading children goes one level deeper for each nested record, so the depth a stream may ask for
// is bounded by kMaxTreeDepth, however well formed the stream is.
TEST_F(ControlFile, BinaryNestingDeeperThanTheLimitFails)
{
    // Writes `depth` panels, each the single child of the one before, and a closing count of 0.
    // nest(2) gives 1, class, record, 1, class, record, 0. The stream begins with the root's
    // children count, so the root itself is not among the `depth` panels.
    auto nest = [](int depth) {
        StringStream s;
        NPGUIPanel p;
        for (int i = 0; i < depth; ++i) {
            NPBinHelper::ExportValue(s, static_cast<uint32_t>(1));
            NPBinHelper::ExportValue(s, std::string("NPGUIPanel"));
            p.SaveBinProperty(s);
        }
        NPBinHelper::ExportValue(s, static_cast<uint32_t>(0));
        return s.Bytes();
    };
    // One level under the limit loads and one level over it fails; a depth equal to the limit is
    // not covered here.
    const struct
    {
        int depth;
        bool ok;
    } cases[] = {{NPGUIControl::kMaxTreeDepth - 1, true}, {NPGUIControl::kMaxTreeDepth + 1, false}, {5000, false}};
    for (const auto& c : cases) {
        StringStream s(nest(c.depth));
        NPGUIPanel root;
        EXPECT_EQ(root.LoadBinChildren(s), c.ok) << c.depth;
    }
}

TEST_F(ControlFile, FactoriesAndTemplatesFollowTheClassTable)
{
    // Windows and the desktop cannot be made by class name, which is also why a child record
    // naming NPGUIWindow is refused.
    EXPECT_EQ(NPGUIControl::NewControl("NPGUIWindow"), nullptr);
    EXPECT_EQ(NPGUIControl::NewControl("NPGUIDesktop"), nullptr);
    EXPECT_STREQ(NPGUIControl::NewControl("NPGUIPage")->GetClassName(), "NPGUIPage");
    NPGUIPage page;
    page.SetName("pageTemplate");
    // Set away from zero so that the check on the template's position means something: a template
    // does not keep the place of the control it was made from.
    page.m_RenderPT = NPGUIUnitVec2(0, 5, 0, 5);
    NPGUIControl* t = page.AddTemplate();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(NPGUIPanel::sGetTemplate("pageTemplate"), t) << "a page's templates are the panel's";
    EXPECT_TRUE(t->m_bTemplate);
    EXPECT_EQ(t->m_RenderPT, NPGUIUnitVec2::Zero);
    EXPECT_EQ(page.AddTemplate(), nullptr) << "the name is taken";
    // The call gives back the template it removed; after it the name is neither found nor taken.
    EXPECT_EQ(t->DelTemplate(), t);
    EXPECT_EQ(NPGUIPanel::sGetTemplate("pageTemplate"), nullptr);
    EXPECT_NE(page.AddTemplate(), nullptr) << "the name is free again";
}

// Templates of two classes are saved to one stream, cleared, and read back, each into its own
// class's registry.
TEST_F(ControlFile, BinaryTemplateFileHoldsOneBlockPerClass)
{
    NPGUIPanel panel;
    panel.SetName("P");
    panel.m_fAlpha = 0.5f;
    panel.AddTemplate();
    NPGUIPicture picture;
    picture.SetName("Q");
    picture.AddTemplate();
    StringStream file;
    NPGUIClassTable::SaveTemplatesBin(file);
    // Without this the lookups after the load would find the templates that were never removed.
    NPGUIClassTable::ClearTemplates();
    EXPECT_EQ(NPGUIPanel::sGetTemplate("P"), nullptr);
    StringStream in(file.Bytes());
    ASSERT_TRUE(NPGUIClassTable::LoadTemplatesBin(in));
    ASSERT_NE(NPGUIPanel::sGetTemplate("P"), nullptr);
    EXPECT_EQ(NPGUIPanel::sGetTemplate("P")->m_fAlpha, 0.5f);
    EXPECT_NE(NPGUIPicture::sGetTemplate("Q"), nullptr);
    // The last block is the tabs' empty one: a cut file, or a count there
    // with no template after it, stops the read.
    const std::string bytes = file.Bytes();
    // An encoded count of 1 serves twice: its length is the length of the empty last block, which
    // is just a count, and its bytes later stand in for that block.
    StringStream one;
    NPBinHelper::ExportValue(one, static_cast<uint32_t>(1));
    StringStream cut(bytes.substr(0, bytes.size() - one.Bytes().size()));
    EXPECT_FALSE(NPGUIClassTable::LoadTemplatesBin(cut));
    // The same stream with the last count changed from 0 to 1 and nothing behind it, so the read
    // runs out of data while looking for the template.
    StringStream unknown(cut.Bytes() + one.Bytes());
    EXPECT_FALSE(NPGUIClassTable::LoadTemplatesBin(unknown));
}

// Every class's record cut inside its own classes' part fails and leaves
// the control base's values too as they were.
TEST_F(ControlFile, ShortRecordLeavesTheWholeControlAsItWas)
{
    for (const std::string& cls : NPGUIClassTable::Names()) {
        NPGUIControlOwned source = NPGUIControl::NewControl(cls);
        ASSERT_NE(source, nullptr) << cls;
        source->SetName("written");
        source->m_fAlpha = 0.5f;
        StringStream base;
        // The qualified call skips virtual dispatch and writes the NPGUIControl part alone. Its
        // length marks where the class's own part starts in the full record.
        source->NPGUIControl::SaveBinProperty(base);
        StringStream record;
        source->SaveBinProperty(record);
        // From the end of the base part to one byte short of the whole. At each cut the name and
        // alpha of the record are readable, so a loader that stored them before reading the rest
        // would leave "written" and 0.5 behind. A class that adds nothing to the base gives no
        // cuts.
        for (size_t n = base.Bytes().size(); n < record.Bytes().size(); ++n) {
            NPGUIControlOwned damaged = NPGUIControl::NewControl(cls);
            damaged->SetName("before");
            StringStream cut(record.Bytes().substr(0, n));
            EXPECT_FALSE(damaged->LoadBinProperty(cut)) << cls << " cut at " << n;
            EXPECT_EQ(damaged->GetName(), "before") << cls << " cut at " << n;
            // 1.0 is the alpha a new control has, unlike the 0.5 in the record.
            EXPECT_EQ(damaged->m_fAlpha, 1.0f) << cls << " cut at " << n;
        }
    }
}

// A key written twice into one control's element would read back as the
// first one's value only.
TEST_F(ControlFile, NoClassWritesAnXmlKeyTwice)
{
    std::vector<NPGUIControlOwned> controls;
    for (const std::string& cls : NPGUIClassTable::Names())
        controls.push_back(NPGUIControl::NewControl(cls));
    // Added by hand, because NewControl does not make windows.
    controls.push_back(NPMakeOwned<NPGUIWindow>());
    for (const NPGUIControlOwned& c : controls) {
        ASSERT_NE(c, nullptr);
        c->m_bGenerate = true;
        TiXmlElement element(c->GetClassName());
        c->SaveXmlProperty(&element);
        std::set<std::string> names;
        // Looks at the direct child elements; insert reports false in `second` when the name is
        // already in the set.
        for (const TiXmlElement* e = element.FirstChildElement(); e != nullptr; e = e->NextSiblingElement())
            EXPECT_TRUE(names.insert(e->Value()).second) << c->GetClassName() << " writes " << e->Value() << " twice";
        // An element with few or no keys would pass the duplicate check trivially, so a minimum is
        // asked for.
        EXPECT_GT(names.size(), 30u) << c->GetClassName();
    }
}
} // namespace

namespace {
// Runs a full start and shutdown once with XML templates and once with binary ones, and expects
// the same templates both times.
TEST(GUILib, StartsWithTheBundlesTemplatesInEitherForm)
{
    for (bool binary : {false, true}) {
        NPConfig::Reset();
        // Set after Reset and before Init, because Init loads the templates in the form this
        // switch selects.
        NPConfig::mBinaryLoad = binary;
        NPGUILib::Init();
        ASSERT_NE(NPGUIDesktop::sInstance, nullptr);
        ASSERT_NE(NPGUITouchProc::sInstance, nullptr);
        ASSERT_NE(NPGUIDialogFactoryMgr::sInstance, nullptr);
        NPGUIControl* dialog = NPGUIPanel::sGetTemplate("DialogPanel");
        ASSERT_NE(dialog, nullptr) << (binary ? "binary" : "XML");
        EXPECT_TRUE(dialog->m_bTemplate);
        EXPECT_NE(dialog->RecChildByName("DialogBadge"), nullptr);
        EXPECT_NE(NPGUIPicture::sGetTemplate("Badge"), nullptr);
        NPGUILib::ShutDown();
        EXPECT_EQ(NPGUIDesktop::sInstance, nullptr);
        EXPECT_EQ(NPGUIDialogFactoryMgr::sInstance, nullptr);
        EXPECT_EQ(NPGUIPanel::sGetTemplate("DialogPanel"), nullptr);
        // Factories are cleared by a call of their own, so the second round starts without those
        // of the first.
        NPGUIControl::ClearControlFactories();
    }
    NPConfig::Reset();
}

// The dialog registry a shutdown finds ends with it.
TEST(GUILib, ShutDownEndsTheDialogRegistry)
{
    // Reports its own destruction through a flag owned by the test, since the object cannot be
    // asked once it is gone.
    struct NoticedRegistry : public NPGUIDialogFactoryMgr
    {
        explicit NoticedRegistry(bool* ended) : m_ended(ended) {}
        ~NoticedRegistry() override { *m_ended = true; }
        bool* m_ended;
    };
    // The pointer is overwritten below, so it must not hold a registry already.
    ASSERT_EQ(NPGUIDialogFactoryMgr::sInstance, nullptr);
    bool ended = false;
    NPGUIDialogFactoryMgr::sInstance = new NoticedRegistry(&ended); // ShutDown takes it as it takes Init's
    NPGUIDialogFactoryMgr::ShutDown();
    EXPECT_TRUE(ended);
    EXPECT_EQ(NPGUIDialogFactoryMgr::sInstance, nullptr);
}

// DrawFrame is true unless something turns it off: a FrameUse child with False does, but a
// DrawFrame attribute overrules FrameUse. The event is Show when FireEvent is absent. In the last
// row the actor comes from Actorid, 6, and not from the ID of 2 beside Path and File.
TEST(GUIActorRef, XmlReadingFollowsItsOverrides)
{
    const struct
    {
        const char* xml;
        uint32_t actorId;
        uint32_t fireEvent;
        bool drawFrame;
    } cases[] = {
        {R"(<A Actorid="4" FireEvent="769" DrawFrame="False"/>)", 4, 769, false},
        {R"(<A Actorid="4"><FrameUse>False</FrameUse></A>)", 4, NPGUIEvent::Show, false},
        {R"(<A Actorid="4" DrawFrame="True"><FrameUse>False</FrameUse></A>)", 4, NPGUIEvent::Show, true},
        {R"(<A Path="" File="x.xml" ID="2" Actorid="6"/>)", 6, NPGUIEvent::Show, true},
    };
    for (const auto& c : cases) {
        TiXmlDocument doc;
        ASSERT_TRUE(NPXmlHelper::ParseText(doc, c.xml));
        NPGUIActorRef ref;
        ref.LoadXml(doc.FirstChildElement());
        EXPECT_EQ(ref.m_uActorID, c.actorId) << c.xml;
        EXPECT_EQ(ref.m_uFireEvent, c.fireEvent) << c.xml;
        EXPECT_EQ(ref.m_bDrawFrame, c.drawFrame) << c.xml;
        // The values just read are also sent through the binary form, so each row tests both
        // readers.
        StringStream s;
        ref.SaveBin(s);
        StringStream in(s.Bytes());
        NPGUIActorRef back;
        ASSERT_TRUE(back.LoadBin(in));
        EXPECT_EQ(back.m_uFireEvent, c.fireEvent);
        EXPECT_EQ(back.m_bDrawFrame, c.drawFrame);
        // One byte short is enough for the read to fail, and the object must then keep what its
        // constructor set.
        StringStream cut(s.Bytes().substr(0, s.Bytes().size() - 1));
        NPGUIActorRef damaged;
        EXPECT_FALSE(damaged.LoadBin(cut));
        EXPECT_EQ(damaged.m_uFireEvent, NPGUIEvent::Show) << "unchanged by a short stream";
    }
}
} // namespace
