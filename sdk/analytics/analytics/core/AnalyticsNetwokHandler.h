#pragma once

#include "AnaNetworkHandlerBase.h"

// The base of the SDK's request handlers: the host's upload confirmer may
// veto every attempt, and the engine follows the current strategy's
// compression, cipher and keys.
class AnalyticsNetwokHandler : public AnaNetworkHandlerBase
{
public:
    void prepare(std::shared_ptr<NSRequestPackage> request) override;
    void retryRequest() override;
    // A vetoed attempt sends nothing. The handler then finishes, so that it
    // does not hold a queue slot for good.
    virtual void onRequestCancel();

protected:
    static bool confirmed();
};

// The strategy query: applies the answer, marks the SDK's status 3 and
// starts the modules' history upload.
class AnaInitialQueryHandler : public AnalyticsNetwokHandler
{
public:
    void finishWithResponse(std::shared_ptr<NSResponsePackage> response) override;

private:
    bool m_initUploadExecuted = false;
};

// The batch upload: the answer's strategies are applied; the batch's rows
// go from the store only when the server answers with result 0.
class AnaMixDataUploadHander : public AnalyticsNetwokHandler
{
public:
    void finishWithResponse(std::shared_ptr<NSResponsePackage> response) override;
    void failWithResponse(const AnaError& error) override;
    void onRequestCancel() override;
    void doCancel() override;
};
