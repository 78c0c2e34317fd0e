#pragma once

#include "FenwickTranCallbackProtocol.h"
#include "FenwickTransport.h"
#include "SdkRunLoop.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FenwickSdk;

// Sends data for a user through the transfer channel under the user's "ST"
// ticket of the app id, one transfer at a time, over the SDK's server list.
class FenwickTranSdk : public FenwickTranCallbackProtocol
{
public:
    static constexpr int32_t kOk = 0;
    static constexpr int32_t kNoSig = 1;
    static constexpr int32_t kBusy = 6;
    static constexpr int32_t kOther = 17;

    // The SDK outlives this object (it owns it).
    FenwickTranSdk(SdkRunLoop& runLoop, FenwickSdk& sdk, FenwickTranCallbackProtocol* delegate);

    int32_t sendToFenwickTran(const std::string& account, uint32_t appid, uint32_t role,
                              const std::vector<uint8_t>* data);
    int32_t returnTranValue(uint8_t result);
    bool resetTranProcess();
    void setTranDelegate(FenwickTranCallbackProtocol* delegate) { m_tranDelegate = delegate; }

    void tranSuccessWithData(const std::vector<uint8_t>& data) override;
    void tranFailed(int32_t code, const std::string* msg) override;

    int32_t iInTranProcess() const { return m_iInTranProcess; }
    FenwickTransport& transport() { return *m_transport; }

private:
    FenwickSdk& m_fenwickSdk;
    FenwickTranCallbackProtocol* m_tranDelegate;
    std::unique_ptr<FenwickTransport> m_transport;
    int32_t m_iInTranProcess = 0;
};
