#pragma once

#include <memory>

#include "CSReplySlot.h"
#include "GameSocketService.h"
#include "NPMemberSlot2.h"

namespace Lumora {

// The service copies the body into its packet and never writes it.
template <class Request>
unsigned char* RequestBytes(const Request& request)
{
    return reinterpret_cast<unsigned char*>(const_cast<Request*>(&request));
}

// Sends one request of a data store through the game socket service: body
// bytes (null and 0 for a request without a body), the reply decoded for
// onReply, a failure (10001, 10002, 10003, or a body that does not decode)
// to onFailure. Returns the sequence id, 0 when there is no service. Either
// member may be null for no handling.
template <class Owner, class Reply>
unsigned int SendStoreBytes(unsigned int cmd, unsigned char* body, int size, Owner* owner,
                            void (Owner::*onReply)(const Reply&, unsigned int),
                            void (Owner::*onFailure)(int, unsigned int))
{
    GameSocketService* service = GameSocketService::GetInstance();
    if (service == nullptr)
        return 0;
    std::unique_ptr<NPRequestSuccessSlot> success;
    if (onReply != nullptr)
        success = CSProto::MakeReplySlot(owner, onReply);
    std::unique_ptr<NPRequestFailureSlot> failure;
    if (onFailure != nullptr)
        failure = std::make_unique<NPMemberSlot2<Owner, int, unsigned int>>(owner, onFailure);
    return service->SendCrsMsg(cmd, body, size, std::move(success), std::move(failure));
}

// The same with a request record as the body.
template <class Owner, class Request, class Reply>
unsigned int SendStoreRequest(unsigned int cmd, const Request& request, Owner* owner,
                              void (Owner::*onReply)(const Reply&, unsigned int),
                              void (Owner::*onFailure)(int, unsigned int))
{
    return SendStoreBytes(cmd, RequestBytes(request), int(sizeof(request)), owner, onReply, onFailure);
}

// A request whose reply nobody awaits.
template <class Request>
void SendStoreNotice(unsigned int cmd, const Request& request)
{
    GameSocketService* service = GameSocketService::GetInstance();
    if (service == nullptr)
        return;
    service->SendCrsMsg(cmd, RequestBytes(request), int(sizeof(request)), nullptr, nullptr);
}

} // namespace Lumora
