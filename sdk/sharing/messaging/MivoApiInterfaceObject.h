#pragma once

#include "MivoApiObject.h"

#include <memory>

// The requests and responses a host exchanges with the messaging app, and
// the delegate that hears of those arriving. Plain values; `message` holds
// the content object itself.

// `type` of a request: 0 get, 1 send, 2 show.
enum MivoReqType : int
{
    kMivoReqGetMessage = 0,
    kMivoReqSendMessage = 1,
    kMivoReqShowMessage = 2,
};

// `type` of a response: 0 show, 1 get, 2 send.
enum MivoRespType : int
{
    kMivoRespShowMessage = 0,
    kMivoRespGetMessage = 1,
    kMivoRespSendMessage = 2,
};

class MivoBaseReq
{
public:
    virtual ~MivoBaseReq() = default;
    int type = 0;
};

// The messaging app asks the host for content to send.
class GetMessageFromMivoReq : public MivoBaseReq
{
public:
    static std::shared_ptr<GetMessageFromMivoReq> req();
};

// The host sends content to the messaging app.
class SendMessageToMivoReq : public MivoBaseReq
{
public:
    static std::shared_ptr<SendMessageToMivoReq> reqWithContent(std::shared_ptr<MivoApiObject> message);
    std::shared_ptr<MivoApiObject> message;
};

// The messaging app asks the host to show content.
class ShowMessageFromMivoReq : public MivoBaseReq
{
public:
    static std::shared_ptr<ShowMessageFromMivoReq> reqWithContent(std::shared_ptr<MivoApiObject> message);
    std::shared_ptr<MivoApiObject> message;
};

class MivoBaseResp
{
public:
    virtual ~MivoBaseResp() = default;
    MivoText result;
    MivoText errorDescription;
    int type = 0;
};

// The host answers a get request with content.
class GetMessageFromMivoResp : public MivoBaseResp
{
public:
    static std::shared_ptr<GetMessageFromMivoResp> respWithContent(std::shared_ptr<MivoApiObject> message);
    std::shared_ptr<MivoApiObject> message;
};

// The messaging app's answer to a send; `result` "0" is success.
class SendMessageToMivoResp : public MivoBaseResp
{
public:
    static std::shared_ptr<SendMessageToMivoResp> respWithResult(const MivoText& result,
                                                                 const MivoText& errorDescription);
};

// The host answers a show request (its `type` stays 0).
class ShowMessageFromMivoResp : public MivoBaseResp
{
public:
    static std::shared_ptr<ShowMessageFromMivoResp> respWithResult(const MivoText& result,
                                                                   const MivoText& errorDescription);
};

// Both are called from inside MivoApiInterface::handleOpenURL.
class MivoApiInterfaceDelegate
{
public:
    virtual ~MivoApiInterfaceDelegate() = default;
    virtual void onReq(MivoBaseReq& req) = 0;
    virtual void onResp(MivoBaseResp& resp) = 0;
};
