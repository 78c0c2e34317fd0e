/*
 * Plays the messaging app's side of sharing from one process-wide record. The MivoApiStandIn calls
 * set whether the app counts as installed and queue its responses, sendReq files outgoing requests
 * in the record, and handleOpenURL passes the queued responses to the delegate. Until SetInstalled
 * has been called with both flags true, sendReq refuses every request.
 */
#include "MivoApi.h"

namespace {
constexpr int kSendOk = 0;
constexpr int kSendAppMissing = -1;

struct State
{
    bool installed = false;
    bool supportsApi = false;
    std::vector<SendMessageToMivoReq> sent;
    std::vector<std::unique_ptr<MivoBaseResp>> queued;
};

State& Current()
{
    static State state;
    return state;
}
} // namespace

MivoApiNewsObject MivoApiNewsObject::objectWithURL(const std::string& url, const std::string& title,
                                                   const std::string& description,
                                                   const std::vector<unsigned char>& previewImageData)
{
    return MivoApiNewsObject{url, title, description, previewImageData};
}

SendMessageToMivoReq SendMessageToMivoReq::reqWithContent(const MivoApiNewsObject& content)
{
    return SendMessageToMivoReq{content};
}

bool MivoApi::isMivoInstalled()
{
    return Current().installed;
}

bool MivoApi::isMivoSupportApi()
{
    return Current().installed && Current().supportsApi;
}

int MivoApiInterface::sendReq(const SendMessageToMivoReq& req)
{
    if (!MivoApi::isMivoSupportApi())
        return kSendAppMissing;
    Current().sent.push_back(req);
    return kSendOk;
}

bool MivoApiInterface::handleOpenURL(const std::string&, MivoApiInterfaceDelegate* delegate)
{
    State& state = Current();
    if (!delegate || state.queued.empty())
        return false;
    // Moved out before the loop so that onResp can queue another response without disturbing the
    // iteration; that one waits for the next URL.
    auto responses = std::move(state.queued);
    state.queued.clear();
    for (auto& resp : responses)
        delegate->onResp(*resp);
    return true;
}

void MivoApiStandIn::Reset()
{
    // Assigns over the same object, so a reference obtained from SentRequests stays valid and now
    // sees an empty list.
    Current() = State();
}

void MivoApiStandIn::SetInstalled(bool installed, bool supportsApi)
{
    Current().installed = installed;
    Current().supportsApi = supportsApi;
}

std::vector<SendMessageToMivoReq>& MivoApiStandIn::SentRequests()
{
    return Current().sent;
}

void MivoApiStandIn::QueueResponse(std::unique_ptr<MivoBaseResp> resp)
{
    Current().queued.push_back(std::move(resp));
}
