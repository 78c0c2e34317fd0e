#pragma once

#include "AnalyticsNetwokHandler.h"

// The crash upload's answer: result 0 retires the request's rows; any other
// ending leaves them due for a later request.
class AnaCrashUploadHandler : public AnalyticsNetwokHandler
{
public:
    void finishWithResponse(std::shared_ptr<NSResponsePackage> response) override;
    void failWithResponse(const AnaError& error) override;
    void onRequestCancel() override;
    void doCancel() override;

private:
    void abandon();
};
