/*
 * Queues counted events so that one name has one queued record: a repeat is merged into the record
 * already waiting, and a first occurrence is prepared and passed to the base queue. Objects that
 * are not event records, null included, are dropped.
 */
#include "AnaLocalDataRecordInterfaceWithEventMerge.h"

#include "EventRecordHandler.h"

AnaLocalDataRecordInterfaceWithEventMerge& AnaLocalDataRecordInterfaceWithEventMerge::sharedInstance()
{
    static AnaLocalDataRecordInterfaceWithEventMerge front;
    return front;
}

void AnaLocalDataRecordInterfaceWithEventMerge::saveObject(const AnaPersistObjectPtr& object)
{
    auto record = std::dynamic_pointer_cast<NSEventRecord>(object);
    if (!record)
        return;
    // Held from the search to the save; otherwise two threads could both miss the same name and
    // queue it twice.
    std::lock_guard<std::recursive_mutex> guard(sharedLock());
    AnaPersistObjectPtr queued = findObjBySelector(
        [](const AnalyticsPersistObject& o) {
            auto* event = dynamic_cast<const NSEventRecord*>(&o);
            return event ? event->eventName : std::string();
        },
        record->eventName);
    if (auto listed = std::dynamic_pointer_cast<NSEventRecord>(queued)) {
        EventRecordHandler::mergeEvent(listed.get(), record.get());
        return;
    }
    EventRecordHandler::initMergeEvent(record.get());
    AnaLocalDataRecordInterface::saveObject(record);
}
