#pragma once

#include "AnaLocalDataRecordInterface.h"

// The write-behind front end for counted events: an event whose name is
// already queued is counted into the queued one.
class AnaLocalDataRecordInterfaceWithEventMerge : public AnaLocalDataRecordInterface
{
public:
    static AnaLocalDataRecordInterfaceWithEventMerge& sharedInstance();
    void saveObject(const AnaPersistObjectPtr& object) override;
};
