/*
 * Passes a reply text to the console panel, and drops it without a panel center or when the panel
 * has another class.
 */
#include "GameConsolePage.h"

#include "GMUIImp.h"
#include "PanelCenter.h"
#include "PanelType.h"

namespace Lumora {

void GameConsolePage::ShowGMReply(const std::string& text)
{
    if (PanelCenter::self == nullptr)
        return;
    if (auto* console = dynamic_cast<GMUIImp*>(PanelCenter::self->GetPanel(PT_GM, true)))
        console->SetRecvInfo(text.c_str());
}

} // namespace Lumora
