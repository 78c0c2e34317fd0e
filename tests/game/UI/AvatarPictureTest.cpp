/*
 * Checks that a player's own picture travels from an HTTP server into the remote picture of a
 * message box. Opening the box starts the request, UserImageMgr::Update is polled until the
 * picture holds a texture id, and the texture cache then resolves that id. A second box must show
 * the texture without another request. The fixture sets up the image manager before the box pool
 * and takes it down after the pool.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "HeadlessGL.h"
#include "LinuxPaths.h"
#include "MessageBoxUI.h"
#include "NP2DSLib.h"
#include "NP2DSTextureCache.h"
#include "NPGUIRemotePicture.h"
#include "NPGUIWindow.h"
#include "NPImageLoader.h"
#include "NPTexture.h"
#include "TestHttpServer.h"
#include "TestPng.h"
#include "FakePanelPorts.h"
#include "UITestSupport.h"
#include "UserImageMgr.h"

using namespace Lumora;

namespace {

void Ignore(void*, int, void*) {}

// A page's message box with the player's own picture, the avatar manager
// over the tests' HTTP server and a GL context for the picture's texture.
class AvatarPictureTest : public UIFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.Ok()) << gl.Error();
        UIFixture::SetUp();
        NP2DSLib::Init();
        NPImageLoader::Init();
        // An empty cache directory makes the picture come over HTTP; a file left by an earlier run
        // could satisfy the box and leave the hit count at 0.
        std::filesystem::remove_all(LinuxPaths::Join(LinuxPaths::UserDir(), "Library/Caches/UserImage"));
        UserImageMgr::Create();
        UserImageMgr::self->Init("");
        data.playerId = "P7";
        data.iconUrl = http.Url("/face");
        MessageBoxUI::InitMessageBox();
        NPOwned<NPGUIWindow> window = NPMakeOwned<NPGUIWindow>();
        page = window.get();
        Desktop().AddChild(NPGUIControlOwned(window.release()), false);
    }
    void TearDown() override
    {
        // The boxes go first, then a frame ends, and only then do the image manager, the loader
        // and the 2D library shut down, in the reverse order of SetUp.
        MessageBoxUI::ReleaseMessageBox();
        EndFrame();
        UserImageMgr::Destroy();
        NPImageLoader::ShutDown();
        NP2DSLib::ShutDown();
        UIFixture::TearDown();
        std::filesystem::remove_all(LinuxPaths::Join(LinuxPaths::UserDir(), "Library/Caches/UserImage"));
    }

    // Gives the first box in use among the page's direct children, skipping free ones, or null
    // when none is open.
    MessageBoxUI* OpenBox() const
    {
        for (size_t i = 0; i < page->GetChildCount(); ++i)
            if (auto* box = NPObjectRef::DynamicCast<MessageBoxUI>(page->GetChild(i)))
                if (!box->IsFree())
                    return box;
        return nullptr;
    }

    HeadlessGL gl{64, 64};
    TestHttpServer http;
    FakePanelPorts data; // the player's id and picture address
    NPGUIWindow* page = nullptr;
};

TEST_F(AvatarPictureTest, OwnPictureArrivesInTheBoxsRemotePicture)
{
    // The small picture's address: the base and its size.
    http.Route("/face/40", TestHttpReply::Ok(TestPng(20, 10), "image/png"));
    MessageBoxUI::ShowMessageBoxMedalShareConfirm(page, "Gold", nullptr, &Ignore);
    MessageBoxUI* box = OpenBox();
    ASSERT_NE(box, nullptr);
    NPGUIRemotePicture* picture = box->m_pIcon9_RemotePicture;
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetTextureID(), NPGUIRemotePicture::kNoTexture);

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (picture->GetTextureID() == NPGUIRemotePicture::kNoTexture && std::chrono::steady_clock::now() < end) {
        UserImageMgr::self->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_NE(picture->GetTextureID(), NPGUIRemotePicture::kNoTexture) << "the avatar never reached the picture";
    EXPECT_EQ(picture->GetSrcRT(), NPRect(0, 0, 20, 10));
    NPTexture* texture = NP2DSTextureCache::sInstance->GetTexture(picture->GetTextureID());
    ASSERT_NE(texture, nullptr);
    // The source rectangle is exactly the 20 by 10 picture, but the texture may be wider, so its
    // width is only bounded from below.
    EXPECT_GE(texture->GetWidth(), 20u);
    EXPECT_EQ(http.Hits("/face/40"), 1);

    // The next box of the player takes the texture at once.
    box->Close();
    EndFrame();
    MessageBoxUI::ShowMessageBoxMedalShareConfirm(page, "Gold", nullptr, &Ignore);
    box = OpenBox();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->m_pIcon9_RemotePicture, nullptr);
    // No Update runs between opening the box and this check, so the id must come from what is
    // already loaded.
    EXPECT_NE(box->m_pIcon9_RemotePicture->GetTextureID(), NPGUIRemotePicture::kNoTexture) << "at once";
    EXPECT_EQ(http.Hits("/face/40"), 1);
}

} // namespace
