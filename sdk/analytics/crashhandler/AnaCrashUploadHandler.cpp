/*
 * Reports how a crash upload ended to the shared CrashReporter, naming the request by its package.
 */
#include "AnaCrashUploadHandler.h"

#include "CrashReporter.h"

void AnaCrashUploadHandler::abandon()
{
    // With no request there is no package to name, so nothing is reported.
    if (auto sent = request())
        CrashReporter::sharedInstance()->uploadAbandoned(sent->requestPackage.get());
}

// A response with any result code counts as answered, and the reporter gets the code; only a null
// response counts as abandoned.
void AnaCrashUploadHandler::finishWithResponse(std::shared_ptr<NSResponsePackage> response)
{
    if (!response) {
        abandon();
        return;
    }
    CrashReporter::sharedInstance()->uploadAnswered(request()->requestPackage.get(), response->result);
}

void AnaCrashUploadHandler::failWithResponse(const AnaError&)
{
    abandon();
}

void AnaCrashUploadHandler::onRequestCancel()
{
    abandon();
    AnalyticsNetwokHandler::onRequestCancel();
}

void AnaCrashUploadHandler::doCancel()
{
    abandon();
}
