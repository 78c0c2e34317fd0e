/*
 * Translates between the host's request and response objects and the messages that MivoApi sends
 * and receives. On the way out, the exact class is checked and the content is wrapped in a message
 * whose type matches the route, which MivoApi::sendMessage then gets. On the way in, a URL must be
 * on the scheme held by MivoApiDatastore, so registration has to come first; the decoded message
 * type then decides which delegate call is made.
 */
#include "MivoApiInterface.h"

#include "MivoApi.h"
#include "MivoApiDatastore.h"
#include "SharingUrlDispatcher.h"

#include <typeinfo>

namespace {

// A subclass of T does not match, unlike with dynamic_cast. The null test must come first, since
// typeid on a dereferenced null pointer throws std::bad_typeid.
template <class T, class Base>
const T* Exactly(const Base* value)
{
    return value && typeid(*value) == typeid(T) ? static_cast<const T*>(value) : nullptr;
}

// Whether the URL came to the scheme the host registered (schemes compare
// without case).
bool OnRegisteredScheme(const std::string& url)
{
    const MivoText& scheme = MivoApiDatastore::instance().scheme();
    if (!scheme || scheme->empty())
        return false;
    // The colon gives the bare scheme the form of a URL, as "host" becomes "host:", so both sides
    // go through the same parsing.
    return SharingUrlDispatcher::SchemeOf(url) == SharingUrlDispatcher::SchemeOf(*scheme + ":");
}

} // namespace

int MivoApiInterface::sendReq(const MivoBaseReq* req)
{
    if (!req || req->type != kMivoReqSendMessage)
        return kRefused;
    return sendMessageToMivoWithReq(req);
}

int MivoApiInterface::sendMessageToMivoWithReq(const MivoBaseReq* req)
{
    const auto* send = Exactly<SendMessageToMivoReq>(req);
    if (!send)
        return kRefused;
    // Null content is not refused here; it goes on as a message without an object for
    // MivoApi::sendMessage to judge.
    return SendMessageToMivoRequest(*MivoApiMessage::messageWithObject(send->message, kMivoMessageSend));
}

int MivoApiInterface::sendResp(const MivoBaseResp* resp)
{
    if (!resp)
        return kRefused;
    // Number and class must agree: a GetMessageFromMivoResp left at the default type 0 takes the
    // show route and is refused there. Type 2 answers a send, which is the messaging app's part,
    // so it falls to the default.
    switch (resp->type) {
    case kMivoRespShowMessage: return sendShowMessageFromMivoResp(resp);
    case kMivoRespGetMessage: return sendGetMessageFromMivoResp(resp);
    default: return kRefused;
    }
}

int MivoApiInterface::sendGetMessageFromMivoResp(const MivoBaseResp* resp)
{
    const auto* get = Exactly<GetMessageFromMivoResp>(resp);
    if (!get)
        return kRefused;
    return responseToGetMessageFromMivo(*MivoApiMessage::messageWithObject(get->message, kMivoMessageGetAnswer));
}

int MivoApiInterface::sendShowMessageFromMivoResp(const MivoBaseResp* resp)
{
    const auto* show = Exactly<ShowMessageFromMivoResp>(resp);
    if (!show)
        return kRefused;
    auto result = std::make_shared<MivoApiResultObject>();
    result->error = show->result;
    result->errorDescription = show->errorDescription;
    return responseToShowMessageFromMivo(*MivoApiMessage::messageWithObject(result, kMivoMessageShowAnswer));
}

int MivoApiInterface::SendMessageToMivoRequest(const MivoApiMessage& message)
{
    return MivoApi::sendMessage(&message);
}

int MivoApiInterface::responseToGetMessageFromMivo(const MivoApiMessage& message)
{
    return MivoApi::sendMessage(&message);
}

int MivoApiInterface::responseToShowMessageFromMivo(const MivoApiMessage& message)
{
    return MivoApi::sendMessage(&message);
}

bool MivoApiInterface::handleOpenURL(const std::optional<std::string>& url, MivoApiInterfaceDelegate* delegate)
{
    if (!url || !OnRegisteredScheme(*url))
        return false;
    const std::shared_ptr<MivoApiMessage> message = MivoApi::handleOpenURL(url);
    if (!message)
        return false;
    // Types 1, 3 and 6 are addressed to the host; 2, 4 and 5 are its own outgoing types and give
    // false. A show or get request counts as handled even when the delegate is null.
    switch (message->type) {
    case kMivoMessageShowRequest: showMessageRequestFromMivo(message->object, delegate); return true;
    case kMivoMessageGetRequest: getMessageRequestFromMivo(delegate); return true;
    case kMivoMessageSendAnswer: return responseToSendMessageToMivo(message->object, delegate);
    default: return false;
    }
}

void MivoApiInterface::showMessageRequestFromMivo(std::shared_ptr<MivoApiObject> object,
                                                  MivoApiInterfaceDelegate* delegate)
{
    // The request is a temporary that may die once onReq returns, so the delegate must not keep
    // its address, though it can copy the message pointer to share ownership. That pointer is null
    // when the content did not decode.
    if (delegate)
        delegate->onReq(*ShowMessageFromMivoReq::reqWithContent(std::move(object)));
}

void MivoApiInterface::getMessageRequestFromMivo(MivoApiInterfaceDelegate* delegate)
{
    if (delegate)
        delegate->onReq(*GetMessageFromMivoReq::req());
}

bool MivoApiInterface::responseToSendMessageToMivo(const std::shared_ptr<MivoApiObject>& object,
                                                   MivoApiInterfaceDelegate* delegate)
{
    // Checked before the delegate, so an answer without a result object gives false whether or not
    // anyone listens.
    const auto* result = Exactly<MivoApiResultObject>(object.get());
    if (!result)
        return false;
    if (delegate)
        delegate->onResp(*SendMessageToMivoResp::respWithResult(result->error, result->errorDescription));
    return true;
}

bool MivoApiInterface::isMivoInstalled()
{
    return MivoApi::isMivoInstalled();
}

bool MivoApiInterface::isMivoSupportApi()
{
    return MivoApi::isMivoSupportApi();
}

bool MivoApiInterface::openMivo()
{
    return MivoApi::openMivoApp();
}

std::string MivoApiInterface::getMivoInstallUrl()
{
    return MivoApi::getMivoInstallURL();
}
