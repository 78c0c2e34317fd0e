#pragma once

#include "AnaRequestDataPackage.h"
#include "CommunicateMethod.h"
#include "SdkRunLoop.h"

#include <cstdint>
#include <memory>
#include <mutex>

// One request's operation: run by the request queue on a worker thread,
// where it runs its own loop until the exchange ends. Failed attempts with
// code 11 (no network) or -1005 (silence, lost connection) are repeated on
// a timer while the request allows it; every exchange is reported to the
// traffic recorder when one is set.
//
// Cancelling also ends the exchange and stops the loop, so a cancelled
// request never holds a queue slot or answers late.
class AnaNetworkHandlerBase : public AnaCommunicationRequestDelegate
{
public:
    AnaNetworkHandlerBase();
    ~AnaNetworkHandlerBase() override;
    AnaNetworkHandlerBase(const AnaNetworkHandlerBase&) = delete;
    AnaNetworkHandlerBase& operator=(const AnaNetworkHandlerBase&) = delete;

    // Runs on the worker thread until the handler has finished.
    void start();
    void cancel();
    bool isConcurrent() const { return true; }
    bool isExecuting() const;
    bool isFinished() const;
    bool isCancelled() const;

    virtual void prepare(std::shared_ptr<NSRequestPackage> request);
    virtual void finishWithResponse(std::shared_ptr<NSResponsePackage> response);
    virtual void failWithResponse(const AnaError& error);
    virtual void doCancel();
    virtual void retryRequest();

    void failWithError(const AnaError& error) override;
    void succeedWithResponse(std::shared_ptr<NSResponsePackage> response) override;

    std::shared_ptr<AnaRequestDataPackage> request() const { return m_request; }
    void setRequest(std::shared_ptr<AnaRequestDataPackage> request) { m_request = std::move(request); }
    CommunicateMethod* engine() const { return m_engine.get(); }
    void setEngine(std::unique_ptr<CommunicateMethod> engine) { m_engine = std::move(engine); }
    int32_t myid() const { return m_myid; }
    int32_t currentRetryCount() const { return m_currentRetryCount; }

protected:
    // Not executing, finished; the loop stops after the current pass.
    void finishOperation();
    void reportNetFlow(const char* status);
    SdkRunLoop& runLoop() { return m_loop; }

private:
    static std::mutex& CancelLock();

    // Declared before the engine: the engine's timer and source live in it.
    SdkRunLoop m_loop;
    mutable std::mutex m_lock;
    int32_t m_myid = 0;
    bool m_executing = false;
    bool m_finished = false;
    bool m_cancelled = false;
    std::shared_ptr<AnaRequestDataPackage> m_request;
    std::unique_ptr<CommunicateMethod> m_engine;
    int32_t m_currentRetryCount = 0;
};
