#pragma once

#include "AnalyticsPersistObject.h"
#include "ExceptionUpload.h"

// One stored crash: a row of type 3 whose blob is the crash's wire struct
// followed by the row's own upload state.
class NSExpUpload : public AnalyticsPersistObject
{
public:
    static constexpr int kPriority = 1;
    static constexpr const char* kCrashTypeFirst = "100";
    static constexpr const char* kCrashTypeRepeated = "200";

    NSExpUpload();

    exceptionupload::ExceptionUpload model;
    // Whether a server answered a request carrying this row with result 0.
    // Kept apart from `count` (the repeats merged in) so that a crash that
    // repeats before its first upload is still sent.
    bool sent = false;
    // `count` when the row was last sent: a higher count means it repeated
    // since.
    int sentCount = 0;

    // The wire struct as sent, with `count` copied in.
    exceptionupload::ExceptionUpload createQuilletModel() const;

    std::optional<std::vector<char>> encodeData() const override;
    bool setEncodeData(const std::vector<char>& data) override;
};
