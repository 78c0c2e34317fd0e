/*
 * Builds the request and response values, pairing each class with the type number that tells
 * receivers what it is. Two templates do the work where the fields allow it, and content objects
 * are handed on by shared pointer, not copied.
 */
#include "MivoApiInterfaceObject.h"

namespace {

// Req must have a message member, which is why GetMessageFromMivoReq fills itself in instead.
template <class Req>
std::shared_ptr<Req> MakeReq(int type, std::shared_ptr<MivoApiObject> message)
{
    auto req = std::make_shared<Req>();
    req->type = type;
    req->message = std::move(message);
    return req;
}

// Sets base class fields only, so a response that carries content cannot be finished here.
template <class Resp>
std::shared_ptr<Resp> MakeResp(int type, const MivoText& result, const MivoText& errorDescription)
{
    auto resp = std::make_shared<Resp>();
    resp->type = type;
    resp->result = result;
    resp->errorDescription = errorDescription;
    return resp;
}

} // namespace

std::shared_ptr<GetMessageFromMivoReq> GetMessageFromMivoReq::req()
{
    auto req = std::make_shared<GetMessageFromMivoReq>();
    req->type = kMivoReqGetMessage;
    return req;
}

std::shared_ptr<SendMessageToMivoReq> SendMessageToMivoReq::reqWithContent(std::shared_ptr<MivoApiObject> message)
{
    return MakeReq<SendMessageToMivoReq>(kMivoReqSendMessage, std::move(message));
}

std::shared_ptr<ShowMessageFromMivoReq> ShowMessageFromMivoReq::reqWithContent(std::shared_ptr<MivoApiObject> message)
{
    // Request and response numbers differ: show is 2 here but 0 as a response, so the two enums
    // cannot be interchanged.
    return MakeReq<ShowMessageFromMivoReq>(kMivoReqShowMessage, std::move(message));
}

std::shared_ptr<GetMessageFromMivoResp> GetMessageFromMivoResp::respWithContent(std::shared_ptr<MivoApiObject> message)
{
    // The result and errorDescription stay at their defaults; sendGetMessageFromMivoResp reads
    // only the message.
    auto resp = std::make_shared<GetMessageFromMivoResp>();
    resp->type = kMivoRespGetMessage;
    resp->message = std::move(message);
    return resp;
}

std::shared_ptr<SendMessageToMivoResp> SendMessageToMivoResp::respWithResult(const MivoText& result,
                                                                             const MivoText& errorDescription)
{
    return MakeResp<SendMessageToMivoResp>(kMivoRespSendMessage, result, errorDescription);
}

std::shared_ptr<ShowMessageFromMivoResp> ShowMessageFromMivoResp::respWithResult(const MivoText& result,
                                                                                 const MivoText& errorDescription)
{
    // A show answer keeps type 0, which is also what sendResp routes as one.
    return MakeResp<ShowMessageFromMivoResp>(kMivoRespShowMessage, result, errorDescription);
}
