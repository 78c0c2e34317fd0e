/*
 * Sends one packet at a time through the transport, under the ST ticket the login SDK already
 * holds for the account and appid. A send turns the account into its number, finds the ticket and
 * starts the transport; a good start sets the in-process mark. The transport answers through
 * tranSuccessWithData or tranFailed, which clear the mark and pass the result to the delegate.
 */
#include "FenwickTranSdk.h"

#include "FenwickLog.h"
#include "FenwickSdk.h"

#include <cstdlib>

FenwickTranSdk::FenwickTranSdk(SdkRunLoop& runLoop, FenwickSdk& sdk, FenwickTranCallbackProtocol* delegate)
    : m_fenwickSdk(sdk), m_tranDelegate(delegate),
      m_transport(std::make_unique<FenwickTransport>(runLoop, FenwickSdk::kClientVer, sdk.sdkPubNoForApp(),
                                                     sdk.sdkClientTypeForApp(), this))
{
    m_transport->setStServerinfo(sdk.sdkServerInfo());
}

int32_t FenwickTranSdk::returnTranValue(uint8_t result)
{
    // Only a good start sets the mark, so after a failed start the caller may send again without a
    // reset.
    if (result == FenwickTransport::kStartOk) {
        m_iInTranProcess = 1;
        return kOk;
    }
    if (result == FenwickTransport::kStartNoSocket || result == FenwickTransport::kStartNoServer)
        return kNoSig;
    return kOther;
}

int32_t FenwickTranSdk::sendToFenwickTran(const std::string& account, uint32_t appid, uint32_t role,
                                          const std::vector<uint8_t>* data)
{
    if (m_iInTranProcess == 1) {
        FENWICK_LOG(1, "Has in Tran Process, return error");
        return kBusy;
    }
    if (!data || data->empty())
        return kOther;

    // Stays empty for a name not in the dictionary, which then ends in kNoSig like a missing
    // ticket.
    std::string uinText;
    if (FenwickSdk::isNameAccount(account)) {
        auto name = m_fenwickSdk.sdkNameDictionary().find(account);
        if (name != m_fenwickSdk.sdkNameDictionary().end()) {
            FENWICK_LOG(3, "Find name account in Mem for %s", account.c_str());
            uinText = name->second;
        }
    } else {
        uinText = account;
    }
    // Shared ownership keeps the ticket alive during the send, which gets only a raw pointer.
    std::shared_ptr<MemSig> st;
    auto user = uinText.empty() ? m_fenwickSdk.sdkSigDictionary().end() : m_fenwickSdk.sdkSigDictionary().find(uinText);
    if (user != m_fenwickSdk.sdkSigDictionary().end())
        st = user->second->sigByAppid(appid, "ST");
    if (!st) {
        FENWICK_LOG(3, "CAN NOT Sig in Mem for Appid %u %s", appid, account.c_str());
        return kNoSig;
    }
    FENWICK_LOG(3, "Find Sig in Mem for Appid 0x%u", appid);
    uint32_t uin = static_cast<uint32_t>(std::strtoul(uinText.c_str(), nullptr, 10));
    return returnTranValue(static_cast<uint8_t>(
        m_transport->sendToFenwickTran(uin, appid, role, st.get(), *data, m_fenwickSdk.serverTime())));
}

bool FenwickTranSdk::resetTranProcess()
{
    m_transport->resetTransport();
    m_iInTranProcess = 0;
    return true;
}

void FenwickTranSdk::tranSuccessWithData(const std::vector<uint8_t>& data)
{
    // An answer arriving after resetTranProcess is dropped here.
    if (m_iInTranProcess != 1) {
        FENWICK_LOG(3, "Has Not In tran process");
        return;
    }
    // Reset comes before the delegate call, so the delegate can start the next send from its
    // callback without getting kBusy.
    resetTranProcess();
    if (m_tranDelegate)
        m_tranDelegate->tranSuccessWithData(data);
}

void FenwickTranSdk::tranFailed(int32_t code, const std::string* msg)
{
    if (m_iInTranProcess != 1) {
        FENWICK_LOG(3, "Has Not In tran process");
        return;
    }
    resetTranProcess();
    if (m_tranDelegate)
        m_tranDelegate->tranFailed(code, msg);
}
