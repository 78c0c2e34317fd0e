/*
 * Answers for the chat app out of one process-wide State. Requests accepted by sendReq pile up
 * there for tests to read, while requests and responses queued through TesselApiStandIn wait until
 * handleOpenURL delivers them. That delivery needs registerApp to have stored an app id first,
 * because the URL is matched against it.
 */
#include "TesselApi.h"

namespace {
struct State
{
    bool installed = false;
    bool supportsApi = false;
    std::string appId;
    std::vector<std::unique_ptr<TesselBaseReq>> sent;
    std::vector<std::unique_ptr<TesselBaseReq>> queuedRequests;
    std::vector<std::unique_ptr<TesselBaseResp>> queuedResponses;
};

State& Current()
{
    static State state;
    return state;
}
} // namespace

bool TesselApi::registerApp(const std::string& appId)
{
    Current().appId = appId;
    return true;
}

bool TesselApi::isTesselAppInstalled()
{
    return Current().installed;
}

bool TesselApi::isTesselAppSupportApi()
{
    return Current().installed && Current().supportsApi;
}

bool TesselApi::sendReq(std::unique_ptr<TesselBaseReq> req)
{
    // The request was passed by value, so a refused one is destroyed when this call returns.
    if (!req || !isTesselAppSupportApi())
        return false;
    Current().sent.push_back(std::move(req));
    return true;
}

bool TesselApi::handleOpenURL(const std::string& url, TesselApiDelegate* delegate)
{
    State& state = Current();
    if (!delegate || state.appId.empty() || url.compare(0, state.appId.size(), state.appId) != 0)
        return false;
    // Moved out first: a delegate may queue or send while it is called.
    auto requests = std::move(state.queuedRequests);
    auto responses = std::move(state.queuedResponses);
    state.queuedRequests.clear();
    state.queuedResponses.clear();
    // Requests go out before responses, each in queue order. The objects die on return, so a
    // delegate must copy what it keeps.
    for (auto& req : requests)
        delegate->onReq(*req);
    for (auto& resp : responses)
        delegate->onResp(*resp);
    return !requests.empty() || !responses.empty();
}

void TesselApiStandIn::Reset()
{
    Current() = State();
}

void TesselApiStandIn::SetInstalled(bool installed, bool supportsApi)
{
    Current().installed = installed;
    Current().supportsApi = supportsApi;
}

const std::string& TesselApiStandIn::RegisteredAppId()
{
    return Current().appId;
}

std::vector<std::unique_ptr<TesselBaseReq>>& TesselApiStandIn::SentRequests()
{
    return Current().sent;
}

void TesselApiStandIn::QueueRequest(std::unique_ptr<TesselBaseReq> req)
{
    Current().queuedRequests.push_back(std::move(req));
}

void TesselApiStandIn::QueueResponse(std::unique_ptr<TesselBaseResp> resp)
{
    Current().queuedResponses.push_back(std::move(resp));
}
