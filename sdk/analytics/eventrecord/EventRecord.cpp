/*
 * Writes and reads the nine fields of an event under the tags 0 to 8. Both methods must pair a
 * field with the same tag, since the number is what ties an encoded value to its field.
 */
#include "EventRecord.h"

namespace eventrecord {

void EventRecord::writeTo(analyticsplover::BriskOutputStream& os) const
{
    os.write(apn, 0);
    os.write(srcIp, 1);
    os.write(eventName, 2);
    os.write(isSuccess, 3);
    os.write(packageSize, 4);
    os.write(elapse, 5);
    os.write(eventValue, 6);
    os.write(eventTime, 7);
    os.write(eventType, 8);
}

void EventRecord::readFrom(analyticsplover::BriskInputStream& is)
{
    is.read(apn, 0, true);
    is.read(srcIp, 1, true);
    is.read(eventName, 2, true);
    is.read(isSuccess, 3, true);
    is.read(packageSize, 4, true);
    is.read(elapse, 5, true);
    is.read(eventValue, 6, true);
    is.read(eventTime, 7, true);
    is.read(eventType, 8, false);
}

} // namespace eventrecord
