/*
 * Tests scene files and the objects placed in their layers: how XML children become frame and
 * logic references, which attributes win when two forms are present, and how a logic cell is
 * shaped, hit and drawn. Loading tests pass a layer list through Load, which writes it to disk and
 * reads it back into a scene held by the fixture. The geometry and drawing tests need no file;
 * they attach a logic reference to a layer built in place, since the cell size comes from that
 * parent.
 */
#include <tinyxml.h>

#include "AssetTexts.h"
#include "NP2DSFrameRef.h"
#include "NP2DSLogicRef.h"
#include "NP2DSRenderStep.h"
#include "NP2DSRenderUtil.h"
#include "NP2DSSceneFile.h"
#include "NP2DSSceneFileMgr.h"
#include "NP2DSSceneLayer.h"
#include "SpriteFixture.h"

using namespace AssetTexts;

namespace {
class Scene : public SpriteFixture
{
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        Write("Image/img.xml", ImageFile(Root() + "Image/", "tex.png", Image(0, "box", 0, 0, 30, 40)));
        Write("Sprite/a.xml", FrameFile(Frame(0, "f0", ImageRef(7, 0, 0, 0)) + Frame(1, "f1", ImageRef(7, 0, 0, 0))));
        Write("Sprite/b.xml", FrameFile(Frame(0, "b0", "")));
        // The frame files become indices 0 (GUID 11) and 1 (GUID 12) in catalogue order; the
        // loading test below tells them apart by these numbers.
        WriteCatalogue(Meta(7, "Image/", "img.xml"), Meta(11, "Sprite/", "a.xml") + Meta(12, "Sprite/", "b.xml"), "");
        Start();
    }

    // The fixture owns the scene through `loaded`, so the returned pointer is good until the next
    // Load or the end of the test.
    NP2DSSceneFile* Load(const std::string& layers)
    {
        Write("Scene/s.xml", Xml(layers));
        NP2DSSceneFileMgr& scenes = *NP2DSSceneFileMgr::sInstance;
        NP2DSAssetFile* file = scenes.NewFile(0, "s");
        loaded.reset(NPObjectRef::DynamicCast<NP2DSSceneFile>(file));
        EXPECT_TRUE(loaded->LoadXml(Root() + "Scene/s.xml"));
        return loaded.get();
    }

    struct Deleter
    {
        void operator()(NP2DSSceneFile* f) const { NPObjectRef::DeleteThis(f); }
    };
    std::unique_ptr<NP2DSSceneFile, Deleter> loaded;
};

TEST_F(Scene, LogicCellIsADiamondOfTheLayersCell)
{
    NP2DSSceneLayer layer(0, 1, 1, 64, 32, nullptr);
    auto* logic = new NP2DSLogicRef(nullptr);
    layer.AddChild(logic);
    logic->CalFinalM(NPMatrix4x4::Identity);
    EXPECT_EQ(logic->GetOrignBounding(), NPRect(0, 0, 64, 32));
    NPVector2 corners[4];
    // The corners run left, top, right, bottom, each at the middle of a side of the 64 by 32 cell.
    ASSERT_TRUE(logic->GetDiamond(corners));
    EXPECT_EQ(corners[0], NPVector2(0, 16));
    EXPECT_EQ(corners[1], NPVector2(32, 0));
    EXPECT_EQ(corners[2], NPVector2(64, 16));
    EXPECT_EQ(corners[3], NPVector2(32, 32));
    struct Case
    {
        int x, y;
        bool inside;
    };
    // A point is inside when |x-32|/32 + |y-16|/16 is at most 1, so the edge counts. For (48,8)
    // the sum is 0.5 + 0.5 = 1, inside; for (2,2) it is about 0.94 + 0.88, outside although within
    // the bounding rectangle.
    const Case cases[] = {{32, 16, true}, {2, 2, false}, {0, 16, true}, {32, 0, true}, {63, 30, false}, {48, 8, true}};
    for (const Case& c : cases)
        EXPECT_EQ(logic->WasPointInside(c.x, c.y), c.inside) << c.x << "," << c.y;

    // Halves of odd sizes are cut to whole numbers: 65 gives 32 and 33 gives 16, while the right
    // corner keeps the full width of 65.
    NP2DSSceneLayer odd(0, 1, 1, 65, 33, nullptr);
    auto* oddLogic = new NP2DSLogicRef(nullptr);
    odd.AddChild(oddLogic);
    ASSERT_TRUE(oddLogic->GetDiamond(corners));
    EXPECT_EQ(corners[1], NPVector2(32, 0));
    EXPECT_EQ(corners[2], NPVector2(65, 16));

    // Without a parent layer there is no cell size, so the bounds are empty and even the origin is
    // not hit.
    NP2DSLogicRef orphan(nullptr);
    EXPECT_EQ(orphan.GetOrignBounding(), NPRect::Empty);
    EXPECT_FALSE(orphan.WasPointInside(0, 0));
}

TEST_F(Scene, LogicColoursComeFromThePalette)
{
    EXPECT_EQ(NP2DSLogicRef::LogicColor(0), NPColor(1, 0, 0, 0.5f));
    EXPECT_EQ(NP2DSLogicRef::LogicColor(9), NPColor(1, 1, 1, 0.5f));
    EXPECT_EQ(NP2DSLogicRef::LogicColor(12), NPColor::Black);
}

TEST_F(Scene, ChildrenAreReadWithTheirDefaultsAndOlderAttributesWin)
{
    NP2DSSceneFile* scene = Load(
        "<SceneLayerList><SceneLayer Name=\"g\" CellW=\"64\" CellH=\"32\" X=\"3\" Y=\"4\">"
        "<NP2DSFrameRef Name=\"both\" Path=\"" +
        Root() +
        "Sprite/\" File=\"b.xml\" FrameID=\"0\" Resfile=\"11\" Frameid=\"1\" X=\"7\"/>"
        "<NP2DSFrameRef Row=\"2\" Col=\"3\" Name=\"pathonly\" Path=\"" +
        Root() +
        "Sprite/\" File=\"b.xml\" FrameID=\"0\"/>"
        "<NP2DSLogicRef Name=\"l\" Logic=\"12\" X=\"1\" Y=\"2\"><SceneParamList><SceneParam Name=\"a\" Text=\"b\"/>"
        "</SceneParamList></NP2DSLogicRef>"
        "</SceneLayer></SceneLayerList>");
    ASSERT_EQ(scene->GetLayers().size(), 1u);
    NP2DSSceneLayer* layer = scene->GetLayers()[0];
    EXPECT_EQ(layer->GetName(), "g");
    EXPECT_EQ(layer->WorldTrans, NPVector3(3, 4, 0));
    ASSERT_EQ(layer->GetChildren().size(), 3u);
    auto* both = NPObjectRef::DynamicCast<NP2DSFrameRef>(layer->GetChildren()[0]);
    auto* pathOnly = NPObjectRef::DynamicCast<NP2DSFrameRef>(layer->GetChildren()[1]);
    auto* logic = NPObjectRef::DynamicCast<NP2DSLogicRef>(layer->GetChildren()[2]);
    ASSERT_TRUE(both && pathOnly && logic);
    // Resfile and Frameid win over Path, File and FrameID: GUID 11 gives file 0 and frame 1, where
    // the other set would have given file 1 and frame 0.
    EXPECT_EQ(both->m_uFrameFile, 0u);
    EXPECT_EQ(both->FrameID, 1u);
    // A missing Row or Col reads as 65535, which keeps it apart from a real row or column 0. A
    // missing Y reads as 0 and a missing scale as 1.
    EXPECT_EQ(both->m_uSceneRow, 65535u);
    EXPECT_EQ(both->m_uSceneCol, 65535u);
    EXPECT_EQ(both->WorldTrans, NPVector3(7, 0, 0));
    EXPECT_EQ(both->WorldScale, NPVector3(1, 1, 1));
    // With no Resfile, the path and file name are looked up instead and lead to b.xml, index 1.
    EXPECT_EQ(pathOnly->m_uFrameFile, 1u);
    EXPECT_EQ(pathOnly->m_uSceneRow, 2u);
    EXPECT_EQ(logic->m_uLogic, 12u);
    EXPECT_EQ(logic->WorldTrans, NPVector3(1, 2, 0));
    ASSERT_EQ(logic->GetSceneParams().size(), 1u);
    EXPECT_EQ(logic->GetParent(), layer);

    // The copy starts with a zero cell size and no children, so what is found afterwards came from
    // Clone. The cast shows that a child keeps its own type.
    NP2DSSceneLayer copy(0, 0, 0, 0, 0, nullptr);
    copy.Clone(layer);
    EXPECT_EQ(copy.CellW, 64);
    ASSERT_EQ(copy.GetChildren().size(), 3u);
    EXPECT_NE(NPObjectRef::DynamicCast<NP2DSLogicRef>(copy.GetChildren()[2]), nullptr);
}

TEST_F(Scene, SceneWithoutLayerListLoadsEmpty)
{
    NP2DSSceneFile* scene = Load("<Other/>");
    EXPECT_TRUE(scene->GetLayers().empty());
    // A missing layer list is still a successful load with no layers, but the unclosed element
    // here is not well-formed XML and must be reported as a failure.
    NP2DSSceneFile broken(1, "b");
    Write("Scene/bad.xml", "<SceneLayerList>");
    EXPECT_FALSE(broken.LoadXml(Root() + "Scene/bad.xml"));
}

TEST_F(Scene, BlackLogicCellTakesTheParentAlpha)
{
    NP2DSSceneLayer layer(0, 1, 1, 64, 32, nullptr);
    auto* logic = new NP2DSLogicRef(nullptr);
    logic->m_uLogic = 12;
    layer.AddChild(logic);
    NP2DSRenderPool pool;
    NP2DSRenderUtil::SetRenderPool(&pool);
    NP2DSTransRef::RParam parent;
    parent.colour.a = 0.4f;
    logic->SubRender(NPMatrix4x4::Identity, parent);
    // The pool is a local object, so the pointer to it is cleared before the first assertion that
    // could leave the test early.
    NP2DSRenderUtil::SetRenderPool(nullptr);
    ASSERT_EQ(pool.GetElements().size(), 2u);
    const NP2DSRenderPool::RenderElem* first = pool.GetElements()[0];
    EXPECT_EQ(first->type, uint32_t(NP2DSRenderPool::kHAPoly));
    EXPECT_EQ(first->vertices[0].r, 0);
    EXPECT_EQ(first->vertices[0].a, 102); // 0.4 x 255, truncated
    // The second vertex is the top corner of the diamond, at half the cell width of 64.
    EXPECT_EQ(first->vertices[1].x, 32.0f);
}
} // namespace
