/*
 * Drives one request from start to final result on its own run loop. start() posts prepare(),
 * which sets up the engine and begins the exchange; the engine answers through
 * succeedWithResponse() or failWithError(). A failure either arms a timer for retryRequest() or
 * ends the operation, and the end stops the loop so that start() can return. The state flags are
 * guarded by m_lock because cancel() and the queries may come from other threads.
 */
#include "AnaNetworkHandlerBase.h"

#include "AnaEncryptUtil.h"
#include "CommunicateInterface.h"

#include <atomic>

namespace {

std::atomic<int32_t> g_handlerCounter{0};

bool IsRepeatable(int code)
{
    return code == kAnaErrorNetworkNotAvailable || code == kNSURLErrorNetworkConnectionLost;
}

} // namespace

AnaNetworkHandlerBase::AnaNetworkHandlerBase() = default;

AnaNetworkHandlerBase::~AnaNetworkHandlerBase()
{
    // The engine's timer and source must go before the loop they live in.
    m_engine.reset();
}

// Shared by all handlers, so their cancels change state one at a time.
std::mutex& AnaNetworkHandlerBase::CancelLock()
{
    static std::mutex lock;
    return lock;
}

void AnaNetworkHandlerBase::start()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_myid = ++g_handlerCounter;
        // Cancelled while still queued: the loop is never entered.
        if (m_cancelled)
            return;
        m_executing = true;
    }
    // Posted so that the exchange begins inside Run(). A cancel that arrives in between sets
    // m_finished, and prepare() is skipped.
    m_loop.Post([this] {
        if (!isFinished())
            prepare(m_request ? m_request->requestPackage : nullptr);
    });
    m_loop.Run();
}

void AnaNetworkHandlerBase::cancel()
{
    bool wasExecuting = false;
    {
        std::lock_guard<std::mutex> cancelGuard(CancelLock());
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_finished && !m_executing)
            return;
        wasExecuting = m_executing;
        m_cancelled = true;
        m_finished = true;
    }
    // Both locks are released by now, so an override may call isCancelled(), which takes m_lock.
    if (wasExecuting)
        doCancel();
    m_loop.Stop();
}

bool AnaNetworkHandlerBase::isExecuting() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_executing;
}

bool AnaNetworkHandlerBase::isFinished() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_finished;
}

bool AnaNetworkHandlerBase::isCancelled() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_cancelled;
}

void AnaNetworkHandlerBase::prepare(std::shared_ptr<NSRequestPackage> request)
{
    if (!request) {
        finishWithResponse(nullptr);
        finishOperation();
        return;
    }
    // The engine is built once and kept for repetitions, along with its timeout and any redirected
    // URL. One set earlier through setEngine() is used unchanged. Building one reads m_request, so
    // setRequest() must have come first.
    if (!m_engine) {
        auto engine = std::make_unique<CommunicateInterface>();
        engine->servUrl = m_request->serverUrl;
        engine->requestKey = m_request->reqKey;
        engine->requestServant = m_request->reqServant;
        engine->requestFunc = m_request->reqFunc;
        engine->zipAlg = 2;
        engine->encAlg = 1;
        engine->encKey = AnaEncryptUtil::defaultRequestKey();
        engine->encPubKey = AnaEncryptUtil::defaultResponseKey();
        m_engine = std::move(engine);
    }
    m_engine->communicateWithSeverAsync(std::move(request), this);
}

void AnaNetworkHandlerBase::finishWithResponse(std::shared_ptr<NSResponsePackage>) {}

void AnaNetworkHandlerBase::failWithResponse(const AnaError&) {}

void AnaNetworkHandlerBase::doCancel() {}

void AnaNetworkHandlerBase::retryRequest()
{
    if (isCancelled() || !m_engine || !m_request)
        return;
    m_engine->communicateWithSeverAsync(m_request->requestPackage, this);
}

void AnaNetworkHandlerBase::succeedWithResponse(std::shared_ptr<NSResponsePackage> response)
{
    m_loop.Stop();
    if (isCancelled())
        return;
    if (response)
        finishWithResponse(std::move(response));
    // Traffic first: once finished, the owner may let the handler go.
    reportNetFlow("FINISH");
    finishOperation();
}

void AnaNetworkHandlerBase::failWithError(const AnaError& error)
{
    if (isCancelled()) {
        m_loop.Stop();
        return;
    }
    // With retryCount 2 and a delay of 1.0, the first failure repeats after 1 s and the second
    // after 2 s; the third finds 2 < 2 false and is final.
    if (IsRepeatable(error.code) && m_request && m_request->needRetry && m_currentRetryCount < m_request->retryCount) {
        ++m_currentRetryCount;
        m_loop.AddTimer(m_request->retryDuratuion, false, [this] { retryRequest(); });
        // The cast drops the fraction: 1.25 becomes 2, not 2.5. The new delay is stored in the
        // request itself.
        m_request->retryDuratuion = static_cast<double>(static_cast<int64_t>(m_request->retryDuratuion * 2));
        if (error.code == kAnaErrorWatchTimeOut) {
            if (auto* engine = dynamic_cast<CommunicateInterface*>(m_engine.get()))
                engine->setTimeOut(engine->timeOut() * 2);
            reportNetFlow("TIMEOUT");
        }
        return;
    }
    m_loop.Stop();
    failWithResponse(error);
    reportNetFlow("FAIL");
    finishOperation();
}

// Flags are set before the loop stops, so whoever sees start() return also sees the handler
// finished.
void AnaNetworkHandlerBase::finishOperation()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_executing = false;
        m_finished = true;
    }
    m_loop.Stop();
}

void AnaNetworkHandlerBase::reportNetFlow(const char* status)
{
    auto monitor = anaNetFlowMonitor();
    auto* engine = dynamic_cast<CommunicateInterface*>(m_engine.get());
    if (!monitor || !engine)
        return;
    // Cut to a whole number: 12.9 minus 10.0 is reported as 2.
    const long elapse = static_cast<long>(engine->finishTime() - engine->reqTime());
    monitor->onNetFlowHappened(engine->currentUrl(), status, elapse, engine->isWiFi(), engine->upFlow(),
                               engine->downFlow(), engine->reqTime());
}
