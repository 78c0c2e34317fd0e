/*
 * Puts users' avatars into pictures by way of the image manager and shows two fixed alerts that
 * share one box builder.
 */
#include "UIFunction.h"

#include "GameHelper.h"
#include "MessageBoxUI.h"
#include "NPGUIWindow.h"
#include "UserImageMgr.h"

namespace Lumora {

namespace {
constexpr unsigned long TEXT_WHITE_LIST = 214;
constexpr unsigned long TEXT_INVITE_LIMIT = 471;

// Both alerts pass through here, so they differ only in the text number that GetTranslation looks
// up.
void Alert(NPGUIWindow* parent, unsigned long text)
{
    MessageBoxUI::ShowMessageBox(parent, nullptr, std::string(), GetTranslation(text), nullptr, nullptr, -1.0f, false,
                                 MessageBoxUI::FLAG_BUTTON1, nullptr, nullptr, false);
}
} // namespace

bool UIFunction::SetIcon(NPGUIRemotePicture* picture, const char* uin)
{
    // A null picture or id is skipped but still answers true, so the result does not tell whether
    // an avatar was set.
    if (picture == nullptr || uin == nullptr)
        return true;
    // Without the user's texture the picture keeps its look.
    if (UserImageMgr::self != nullptr)
        UserImageMgr::self->SetPictureContent(picture, uin);
    return true;
}

void UIFunction::ShowWhiteListAlert(NPGUIWindow* parent)
{
    Alert(parent, TEXT_WHITE_LIST);
}

void UIFunction::ShowInviteLimitAlert(NPGUIWindow* parent)
{
    Alert(parent, TEXT_INVITE_LIMIT);
}

} // namespace Lumora
