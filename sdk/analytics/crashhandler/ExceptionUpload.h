/*
 * Plain data carriers for one crash report and the pieces nested in it, each able to write itself
 * to a Brisk output stream and read itself back. ExceptionUpload is the root: it holds the device,
 * run and contact details by value and the attachments and app entries as lists, so copying it
 * copies the whole report. NSExpUpload keeps one in a stored row, and NSExceptionUploadPackage
 * sends a list of them.
 */
#pragma once

#include "BriskInputStream.h"
#include "BriskOutputStream.h"

#include <cstdint>
#include <string>
#include <vector>

// The crash upload's wire structs, in tag order.
namespace exceptionupload {

// Every file the SDK attaches has this type.
constexpr int8_t kAttachmentTypeLog = 11;

struct Attachment : analyticsplover::BriskStructBase
{
    int8_t type = kAttachmentTypeLog;
    std::string fileName;
    std::vector<char> data;

    void writeTo(analyticsplover::BriskOutputStream& os) const;
    void readFrom(analyticsplover::BriskInputStream& is);
};

struct MobileDetail : analyticsplover::BriskStructBase
{
    std::string symbol = "unknown";
    std::string other = "unknown";

    void writeTo(analyticsplover::BriskOutputStream& os) const;
    void readFrom(analyticsplover::BriskInputStream& is);
};

struct RunInfo : analyticsplover::BriskStructBase
{
    float battery = 0;
    float cpu = 0;
    int64_t freeMem = 0;
    int64_t freeStorage = 0;
    int64_t freeSDCard = 0;

    void writeTo(analyticsplover::BriskOutputStream& os) const;
    void readFrom(analyticsplover::BriskInputStream& is);
};

struct ContactInfo : analyticsplover::BriskStructBase
{
    std::string all = "unknown";
    std::string tel = "unknown";
    std::string qua = "unknown";
    std::string email = "unknown";
    std::string comment = "unknown";
    std::string other = "unknown";

    void writeTo(analyticsplover::BriskOutputStream& os) const;
    void readFrom(analyticsplover::BriskInputStream& is);
};

struct AppInfo : analyticsplover::BriskStructBase
{
    std::string processName;
    std::string cpuArchVersion;
    std::string processUUID;

    void writeTo(analyticsplover::BriskOutputStream& os) const;
    void readFrom(analyticsplover::BriskInputStream& is);
};

struct ExceptionUpload : analyticsplover::BriskStructBase
{
    std::string exceptionType;
    std::string excepitonAddress;
    std::string hash;
    int64_t cashTime = 0;
    std::vector<Attachment> attachmentList;
    std::string threadName;
    std::string callStack;
    std::string causedBy;
    MobileDetail mobileInfo;
    RunInfo runInfo;
    ContactInfo contactInfo;
    std::string reservedText;
    std::vector<AppInfo> appInfoList;
    // While the crash is stored this may differ from the row's own count: NSExpUpload::encodeData
    // writes it as it stands, and createQuilletModel puts the row's count into the copy that is
    // sent.
    int64_t count = 0;
    std::string memo;
    std::string appArch;
    std::string appName;
    std::string appUUID;
    std::string crashType;

    // NSExpUpload::encodeData adds the row state to the same stream afterwards under tags 40 and
    // 41, so the tags used here must stay below 40.
    void writeTo(analyticsplover::BriskOutputStream& os) const;
    void readFrom(analyticsplover::BriskInputStream& is);
};

} // namespace exceptionupload
