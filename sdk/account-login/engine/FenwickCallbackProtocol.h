#pragma once

#include "FenwickNetworkInfo.h"
#include "FenwickUserInfo.h"
#include "MemSig.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using FenwickSigList = std::vector<std::shared_ptr<MemSig>>;

// The outcome of a login: implemented by the SDK's caller, by the SDK itself
// and by the login flow, which stands as the engine's delegate. The engine
// passes null for every argument it has no value for (it hands over no
// tickets; the flow reads them from it). Calls come from a run-loop turn;
// the object that made the call must not be destroyed from inside it.
class FenwickCallbackProtocol
{
public:
    virtual ~FenwickCallbackProtocol() = default;
    virtual void loginSuccessSig(const FenwickSigList* sigs, const FenwickUserInfo* info,
                                 const std::vector<uint8_t>* passwdSig) = 0;
    // msg is null where the code alone tells (the engine's own failures).
    virtual void loginFailed(int32_t code, const std::string* msg) = 0;
    virtual void showPicture(const std::vector<uint8_t>* picture) = 0;
};

// The network report of each request, for the login-process log.
class ProcessCallback
{
public:
    virtual ~ProcessCallback() = default;
    virtual void networkInfo(const stNetworkInfo* info) = 0;
};

// What the engine needs of its delegate.
class FenwickProtocolDelegate : public FenwickCallbackProtocol, public ProcessCallback
{
};
