/*
 * Turns crash report files into database rows and decides which rows to send and which to drop.
 * importReports feeds each parsed file through buildRecord into persistCrashToDB, which either
 * inserts a row or folds the crash into a row with the same md5 value. getCrashedNeedUpload later
 * picks rows for a request, and doUploadPostProcess retires them once the answer is in. The steps
 * share no state but the store: a row's sent, count, sentCount and time fields carry everything
 * one step must tell the next.
 */
#include "CrashHandler.h"

#include "AnaEncryptUtil.h"
#include "AnalyticsPersistObjectRegister.h"

#include <cstdio>
#include <unistd.h>

namespace {

const char kNil[] = "nil";

// Gives an empty fact a visible value, so that hashed and joined texts keep a part for it.
std::string OrNil(const std::string& text)
{
    return text.empty() ? kNil : text;
}

std::vector<char> Bytes(const std::string& text)
{
    return std::vector<char>(text.begin(), text.end());
}

// A query without a result and a query with no rows both give an empty list. An object that is not
// an NSExpUpload is dropped by the cast, so callers can use each pointer unchecked.
std::vector<std::shared_ptr<NSExpUpload>> CrashRows(const std::optional<AnaObjectList>& objects)
{
    std::vector<std::shared_ptr<NSExpUpload>> rows;
    if (!objects)
        return rows;
    for (const auto& object : *objects) {
        if (auto row = std::dynamic_pointer_cast<NSExpUpload>(object))
            rows.push_back(row);
    }
    return rows;
}

// Characters a URL may hold unescaped: the unreserved and reserved sets.
std::string PercentEscape(const std::string& text)
{
    static const char kLegal[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?#[]@!$&'()*+,;=";
    std::string out;
    // The unsigned type matters: a negative char would widen to eight hex digits and be cut short
    // by the four-byte buffer. As it is, a space becomes "%20" and byte 0xE4 becomes "%E4". A '%'
    // is not in the legal set, so text that is already escaped is escaped again: "%20" turns into
    // "%2520".
    for (unsigned char c : text) {
        if (c != 0 && std::char_traits<char>::find(kLegal, sizeof(kLegal) - 1, static_cast<char>(c))) {
            out += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof(escaped), "%%%02X", c);
            out += escaped;
        }
    }
    return out;
}

} // namespace

int64_t CrashHandler::md5Column(const std::string& hash)
{
    // Unsigned 32-bit arithmetic wraps on overflow, which the hash relies on. The result is stored
    // as a row's lookup key, so changing either constant would stop new crashes from matching rows
    // already stored.
    uint32_t value = 2166136261u;
    for (unsigned char c : hash) {
        value ^= c;
        value *= 16777619u;
    }
    return static_cast<int64_t>(value);
}

std::shared_ptr<NSExpUpload> CrashHandler::buildRecord(const CrashReportData& data, const AppFacts& app)
{
    auto record = std::make_shared<NSExpUpload>();
    exceptionupload::ExceptionUpload& m = record->model;
    record->time = data.time;
    m.cashTime = data.time;
    m.crashType = NSExpUpload::kCrashTypeFirst;
    m.exceptionType = data.type;
    m.excepitonAddress = data.address;
    // This digest decides what counts as the same crash: app, version, type and the crashed
    // thread's program counters. The error text, thread name and time stay out of it, so they may
    // differ between repeats. A new app version starts a new row.
    m.hash = AnaEncryptUtil::MD5(app.appId + app.appVersion + OrNil(data.type) + OrNil(data.addresses));
    record->md5 = md5Column(m.hash);
    // Counts repeats, not occurrences: the first crash is 0, and each merge in persistCrashToDB
    // adds 1.
    record->count = 0;
    m.threadName = OrNil(data.thread);
    m.callStack = OrNil(data.errorStack);
    m.causedBy = OrNil(data.error);
    m.appName = data.processName;
    m.appUUID = data.processUUID;
    m.appArch = data.processArch;
    m.mobileInfo.symbol = OrNil(app.guid);
    m.mobileInfo.other = data.binInfo;
    m.contactInfo.qua = PercentEscape(OrNil(app.qua));
    m.contactInfo.other = PercentEscape(OrNil(app.deviceName));
    m.contactInfo.all = m.contactInfo.qua + ";" + m.contactInfo.other;
    // An empty report text gets no attachment at all, rather than an empty one.
    if (!data.text.empty()) {
        exceptionupload::Attachment log;
        log.fileName = kCrashLogName;
        log.data = Bytes(data.text);
        m.attachmentList.push_back(std::move(log));
    }
    return record;
}

// Files are taken in name order, so an earlier crash is stored before its repeat and the merged
// times follow that order. One bad file does not stop the rest: of three files where one is
// unreadable and one fails to store, the answer is 1 and one file stays behind.
int CrashHandler::importReports(const std::string& dir, const AppFacts& app)
{
    int stored = 0;
    for (const std::string& path : CrashReportReader::ListReports(dir)) {
        CrashReportData data;
        if (!CrashReportReader::ReadFile(path, data)) {
            // Nothing could ever store it.
            unlink(path.c_str());
            continue;
        }
        // The file is the crash's only trace until its row is stored: a store
        // that fails keeps it for a later start.
        if (!persistCrashToDB(buildRecord(data, app)))
            continue;
        ++stored;
        unlink(path.c_str());
    }
    return stored;
}

bool CrashHandler::persistCrashToDB(const std::shared_ptr<NSExpUpload>& record)
{
    AnalyticsPersistObjectRegister::sharedInstance().registPersisteObjectType<NSExpUpload>(kAnaPersistTypeExpUpload);
    const int64_t rows = m_store.getObjectCountOfType(kAnaPersistTypeExpUpload, nullptr);
    // Makes room before the insert, leaving kMaxRows - 1 rows. With 10 rows stored, 1 is requested
    // for deletion; with 12, it is 3. After that, one saveObject brings the table back to 10 at
    // most.
    if (rows >= kMaxRows) {
        const auto oldest = m_store.getObjectsWithCountOfType(kAnaPersistTypeExpUpload,
                                                              static_cast<int>(rows - (kMaxRows - 1)), nullptr);
        if (oldest)
            m_store.deleteObjects(*oldest, nullptr);
    }

    // An md5 value of 0 is treated as no key, and such a record is inserted without looking for a
    // match.
    if (record->md5 != 0) {
        const AnaPersistCondition same = {{"type", int64_t{kAnaPersistTypeExpUpload}}, {"md5", record->md5}};
        const auto matches = m_store.getObjectsByCondition(same, nullptr);
        // Several rows for one crash leave no single row to merge into, so they are all removed
        // and the new record is saved in their place, with its count back at 0.
        if (matches && matches->size() > 1) {
            m_store.deleteObjects(*matches, nullptr);
        } else if (matches && matches->size() == 1) {
            auto row = std::dynamic_pointer_cast<NSExpUpload>(matches->front());
            if (row) {
                row->model.crashType = NSExpUpload::kCrashTypeRepeated;
                row->count += 1;
                const std::string newTime = std::to_string(record->time);
                bool found = false;
                // Later repeats extend the existing list: "1000;2000" and a crash at 3000 give
                // "1000;2000;3000".
                for (auto& attachment : row->model.attachmentList) {
                    if (attachment.fileName == kCrashTimesName) {
                        const std::string old(attachment.data.begin(), attachment.data.end());
                        attachment.data = Bytes(old + ";" + newTime);
                        found = true;
                    }
                }
                // The first repeat starts the list with the time of the original crash. It is read
                // from row->time here, so this must come before row->time is overwritten below.
                if (!found) {
                    exceptionupload::Attachment times;
                    times.fileName = kCrashTimesName;
                    times.data = Bytes(std::to_string(row->time) + ";" + newTime);
                    row->model.attachmentList.push_back(std::move(times));
                }
                // The row takes the newest time, which is what getCrashedNeedUpload and
                // doUploadPostProcess compare with midnight. The sent flag is left alone; the
                // raised count is what makes a sent row due again.
                row->model.cashTime = record->time;
                row->time = record->time;
                return m_store.updateObject(row.get(), nullptr);
            }
        }
    }
    return m_store.saveObject(record.get(), nullptr);
}

std::vector<std::shared_ptr<NSExpUpload>> CrashHandler::allCrashRows()
{
    AnalyticsPersistObjectRegister::sharedInstance().registPersisteObjectType<NSExpUpload>(kAnaPersistTypeExpUpload);
    return CrashRows(m_store.getObjectsWithCountOfType(kAnaPersistTypeExpUpload, kMaxRows * 5, nullptr));
}

// Also cleans up: finished rows are deleted here whatever the limit is. A sent row from today
// falls into none of the three lists and stays stored, so that a repeat can still merge into it.
std::vector<std::shared_ptr<NSExpUpload>> CrashHandler::getCrashedNeedUpload(int limit, int64_t todayStart)
{
    std::vector<std::shared_ptr<NSExpUpload>> unsent, repeated, done;
    for (const auto& row : allCrashRows()) {
        if (!row->sent)
            unsent.push_back(row);
        else if (row->time < todayStart && row->count > row->sentCount)
            repeated.push_back(row);
        else if (row->time < todayStart)
            done.push_back(row);
    }
    // Sent, from before today and not repeated since: nothing more to say.
    if (!done.empty()) {
        AnaObjectList objects(done.begin(), done.end());
        m_store.deleteObjects(objects, nullptr);
    }
    std::vector<std::shared_ptr<NSExpUpload>> due;
    for (const auto* list : {&unsent, &repeated}) {
        for (const auto& row : *list) {
            // Checked before adding, so a limit of 0 gives an empty list.
            if (static_cast<int>(due.size()) >= limit)
                return due;
            due.push_back(row);
        }
    }
    return due;
}

bool CrashHandler::doUploadPostProcess(const std::vector<std::shared_ptr<NSExpUpload>>& sentRows, int64_t todayStart)
{
    bool ok = true;
    for (const auto& sent : sentRows) {
        // The stored row, not the copy that was sent: a repeat merged in
        // while the request was on its way must survive, and stays due.
        auto row = std::dynamic_pointer_cast<NSExpUpload>(m_store.getObjectById(sent->id, nullptr));
        // The row may have been deleted since it was sent; that is not counted as a failure.
        if (!row)
            continue;
        if (row->time < todayStart) {
            ok = m_store.deleteObjectById(row->id, nullptr) && ok;
        } else {
            row->sent = true;
            // Takes the count that was really sent. If the copy had 2 and a merge raised the
            // stored row to 3, then 3 > 2 keeps the repeat due for a later day.
            row->sentCount = sent->count;
            // The store call stands before "&& ok" so that it still runs after an earlier row has
            // failed.
            ok = m_store.updateObject(row.get(), nullptr) && ok;
        }
    }
    return ok;
}
