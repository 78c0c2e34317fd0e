#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataServerFixture.h"
#include "DeploySettings.h"
#include "GamePorts.h"
#include "GameSave.h"
#include "ItemData.h"
#include "GamePages.h"
#include "NPConfig.h"
#include "NPGUIDesktop.h"
#include "NPGUILabel.h"
#include "NPGUITouchProc.h"
#include "PanelCenter.h"

// A menu page of the game's registry over the fake game server, loaded from
// its XML layout (parameter false) or its binary twin (true), with the game
// data, save and item catalogue it reads.
class MenuPageFixture : public DataServerFixture, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        DataServerFixture::SetUp();
        NPConfig::mBinaryLoad = GetParam();
        DeploySettings::Set("debug.gmConsole", 1);
        Lumora::PlayerData::Create();
        Lumora::GameData::Create();
        Lumora::GameSave::Create();
        Lumora::ItemData::Create();
        Lumora::InstallGamePages(*Lumora::PanelCenter::self);
        Lumora::GamePorts::InstallAll();
    }
    void TearDown() override
    {
        Lumora::GamePorts::RemoveAll();
        Lumora::ItemData::Destroy();
        Lumora::GameSave::Destroy();
        Lumora::GameData::Destroy();
        Lumora::PlayerData::Destroy();
        DeploySettings::Set("debug.gmConsole", 0);
        DataServerFixture::TearDown();
    }

    template <class Page>
    Page* Open(int type)
    {
        return dynamic_cast<Page*>(Lumora::PanelCenter::self->GetPanel(type, true));
    }
    // Frames of the GUI desktop, its messages handled after each.
    static void Frames(int n, float dt = 0.1f)
    {
        for (int i = 0; i < n; ++i) {
            NPGUIDesktop::sInstance->Update(dt);
            NPGUIDesktop::sInstance->ProcGUIMsg();
        }
    }
    // Requests of the command that reached the server after the login.
    std::vector<FakeGameServer::Request> RequestsOf(uint16_t cmd) const
    {
        std::vector<FakeGameServer::Request> found;
        std::vector<FakeGameServer::Request> all = server.Requests();
        for (size_t i = requestBase; i < all.size(); ++i)
            if (all[i].head.wCmd == cmd)
                found.push_back(all[i]);
        return found;
    }
    // A finger down and up at the centre of the control, through the GUI's
    // touch path (the desktop finds the control under the finger).
    static void Tap(NPGUIControl* control)
    {
        ASSERT_NE(control, nullptr);
        NPGUIDesktop::sInstance->Update(0.0f);
        const NPRect r = control->GetRenderRealRTAbs();
        const int x = (r.left + r.right) / 2;
        const int y = (r.top + r.bottom) / 2;
        NPGUITouchProc::sInstance->OnTouchDown(5, x, y, 0, 0);
        NPGUITouchProc::sInstance->OnTouchRise(5, x, y, 0, 0);
    }
};

// A control shown by its own flag; false for a missing one.
inline bool PageVisible(const NPGUIControl* control)
{
    return control != nullptr && control->m_bVisible;
}

// A label's text; "<none>" for a missing label.
inline std::string PageLabelText(const NPGUILabel* label)
{
    return label != nullptr ? label->GetTextA() : std::string("<none>");
}
