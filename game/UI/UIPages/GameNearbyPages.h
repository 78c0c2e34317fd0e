#pragma once

#include "NearbyPages.h"

namespace Lumora {

// The nearby-player information page's answers (type 27), when it is open.
class GameNearbyPages final : public NearbyPages
{
public:
    void ResponseSendPaperSuccess(const CSProto::SendMailRes& reply, const PaperRecordData* record) override;
    void ResponseSendPaperFailure() override;
};

} // namespace Lumora
