/*
 * Converts a crash row to and from its stored blob, and to the struct that is sent. The blob holds
 * the wire struct first and the upload state after it, so encodeData and setEncodeData must keep
 * the same order and tags.
 */
#include "NSExpUpload.h"

namespace {
// Past the wire struct's last tag: the row's state never goes on the wire.
constexpr uint8_t kTagSent = 40;
constexpr uint8_t kTagSentCount = 41;
} // namespace

NSExpUpload::NSExpUpload()
{
    type = kAnaPersistTypeExpUpload;
    priority = kPriority;
}

exceptionupload::ExceptionUpload NSExpUpload::createQuilletModel() const
{
    exceptionupload::ExceptionUpload wire = model;
    wire.count = count;
    return wire;
}

std::optional<std::vector<char>> NSExpUpload::encodeData() const
{
    analyticsplover::BriskOutputStream os;
    model.writeTo(os);
    os.write(sent, kTagSent);
    os.write(static_cast<int32_t>(sentCount), kTagSentCount);
    return os.bytes();
}

bool NSExpUpload::setEncodeData(const std::vector<char>& data)
{
    analyticsplover::BriskInputStream is(data.data(), data.size());
    model.readFrom(is);
    // The object may already hold another row's state, and the reads below are optional, so both
    // members go back to their defaults first.
    sent = false;
    sentCount = 0;
    is.read(sent, kTagSent, false);
    int32_t stored = 0;
    is.read(stored, kTagSentCount, false);
    sentCount = stored;
    return true;
}
