#pragma once

#include "NearbyCardPage.h"

namespace Lumora {

// The nearby-player information page's answers (type 27), when it is open.
class GameNearbyCardPage final : public NearbyCardPage
{
public:
    void ResponseSendPaperSuccess(const CSProto::SendMailRes& reply, const PaperRecordData* record) override;
    void ResponseSendPaperFailure() override;
};

} // namespace Lumora
