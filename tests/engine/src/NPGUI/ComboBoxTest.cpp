#include <gtest/gtest.h>

#include "GUITestSupport.h"
#include "NPGUIComboBoxDropList.h"
#include "NPGUILib.h"
#include "NPGUITemplateList.h"

namespace {
// A drop list of 160 x 128 at (100, 100) with five items of 160 x 32.
class DropList : public GUITest
{
protected:
    void SetUp() override
    {
        GUITest::SetUp();
        NPGUIControlOwned t(new NPGUIListBoxAdvItem());
        t->SetName("Choice");
        PlaceControl(*t, 0, 0, 160, 32);
        NPGUIListBoxAdvItem::sTemplates().Add(std::move(t));
        NPGUIWindow* window = AddWindow(NPMakeOwned<NPGUIWindow>(), 0, 0, 1136, 640);
        list =
            static_cast<NPGUIComboBoxDropList*>(window->AddChild(NPGUIControlOwned(new NPGUIComboBoxDropList()), true));
        Place(*list, 100, 100, 160, 128);
        list->m_strItemTemplate = "Choice";
        list->LoadXmlChildren(nullptr);
        list->AddItem(0, 5);
        Desktop().Update(0.0f);
    }
    void TearDown() override
    {
        GUITest::TearDown();
        NPGUIListBoxAdvItem::sDelTemplateList();
    }

    NPGUIComboBoxDropList* list = nullptr;
};

TEST_F(DropList, ClickSelectsTheItemAndTakesTheFocusAway)
{
    EXPECT_FALSE(list->m_bAcceptClip) << "drawn outside its combo box";
    NPGUITouchProc::sInstance->OnTouchDown(1, 150, 150, 0, 0);
    ASSERT_NE(Desktop().GetFocusCtrl(), nullptr);
    NPGUITouchProc::sInstance->OnTouchRise(1, 150, 150, 0, 0);
    EXPECT_TRUE(list->GetItemInfo(1)->m_bSelected);
    Desktop().Update(0.0f);
    EXPECT_EQ(Desktop().GetFocusCtrl(), nullptr);
}

TEST(DropListFile, MaxDropItemRoundTripsAfterTheColumnListsValues)
{
    NPGUIComboBoxDropList source;
    source.m_uMaxDropItem = 3;
    source.m_uColCount = 2;
    StringStream out;
    source.SaveBinProperty(out);
    StringStream in(out.Bytes());
    NPGUIComboBoxDropList copy;
    ASSERT_TRUE(copy.LoadBinProperty(in));
    EXPECT_EQ(copy.m_uMaxDropItem, 3u);
    EXPECT_EQ(copy.m_uColCount, 2u);
    StringStream cut(out.Bytes().substr(0, out.Bytes().size() - 1));
    NPGUIComboBoxDropList damaged;
    EXPECT_FALSE(damaged.LoadBinProperty(cut));

    NPGUIComboBoxDropList clone;
    clone.CloningProperty(&source);
    EXPECT_EQ(clone.m_uMaxDropItem, 3u);
}
} // namespace
