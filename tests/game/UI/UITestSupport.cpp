/*
 * Brings the GUI library and the panel center up on a 960 by 640 desktop for each test and takes
 * them down in reverse, resetting the static config at both ends so no setting carries over.
 */
#include "UITestSupport.h"

#include "NPGUILib.h"
#include "PanelCenter.h"

void UIFixture::SetUp()
{
    NPConfig::Reset();
    NPConfig::mGUIDesktop = NPVector2(960.0f, 640.0f);
    NPConfig::mOriDesktop = NPVector2(960.0f, 640.0f);
    NPConfig::mGUIAdapter = 0;
    NPConfig::mGlobalCoef = 0;
    NPConfig::mBinaryLoad = binary;
    NPConfig::mGUILanguagePath = "Language/";
    NPGUILib::Init();
    Lumora::PanelCenter::Create();
}

void UIFixture::TearDown()
{
    Lumora::PanelCenter::Destroy();
    NPGUILib::ShutDown();
    NPGUIControl::ClearControlFactories();
    NPConfig::Reset();
}

void UIFixture::EndFrame()
{
    Desktop().ProcGUIMsg();
}

namespace {
// Compares addresses only: `control` may already be deleted.
bool Holds(const NPGUIControl* root, const NPGUIControl* control)
{
    // Searches depth first and never matches the root itself, so the desktop does not count as on
    // itself.
    for (size_t i = 0; i < root->GetChildCount(); ++i) {
        const NPGUIControl* child = root->GetChild(i);
        if (child == control || Holds(child, control))
            return true;
    }
    return false;
}
} // namespace

bool UIFixture::OnDesktop(const NPGUIControl* control)
{
    // After TearDown or for a null control the answer is false.
    return NPGUIDesktop::sInstance != nullptr && control != nullptr && Holds(NPGUIDesktop::sInstance, control);
}
