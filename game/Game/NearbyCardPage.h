#pragma once

#include "InstalledPort.h"

namespace CSProto {
struct SendMailRes;
}

namespace Lumora {

class QuietNearbyCardPage;

struct PaperRecordData;

// What the mailbox asks of the nearby-player information page (type 27)
// when a paper it sent is answered; nothing when that page is not open.
class NearbyCardPage : public InstalledPort<NearbyCardPage, QuietNearbyCardPage>
{
public:
    virtual ~NearbyCardPage() = default;

    // The paper request's end; the record is null when the server refused
    // the paper.
    virtual void ResponseSendPaperSuccess(const CSProto::SendMailRes& reply, const PaperRecordData* record) = 0;
    virtual void ResponseSendPaperFailure() = 0;
};

// With no pages installed every call does nothing.
class QuietNearbyCardPage final : public NearbyCardPage
{
public:
    void ResponseSendPaperSuccess(const CSProto::SendMailRes&, const PaperRecordData*) override {}
    void ResponseSendPaperFailure() override {}
};

} // namespace Lumora
