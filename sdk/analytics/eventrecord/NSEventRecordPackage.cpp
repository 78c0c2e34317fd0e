/*
 * Holds the events of one request and writes them as a list of structs. addPkgElements fills the
 * list, and setDataToBuffer converts it at the time of writing.
 */
#include "NSEventRecordPackage.h"

void NSEventRecordPackage::setDataToBuffer(analyticsplover::BriskOutputStream* os)
{
    if (!os)
        return;
    std::vector<eventrecord::EventRecord> models;
    createQuilletModel(&models);
    os->write(models, 0);
}

void NSEventRecordPackage::addPkgElements(const AnaObjectList& records)
{
    if (records.empty())
        return;
    // A non-empty call replaces the held events instead of adding to them.
    list.clear();
    for (const auto& object : records) {
        if (auto record = std::dynamic_pointer_cast<NSEventRecord>(object))
            list.push_back(record);
    }
}

AnaObjectList NSEventRecordPackage::getPkgElements() const
{
    return AnaObjectList(list.begin(), list.end());
}

// Appends to the given vector without clearing it, so setDataToBuffer passes a new one.
void NSEventRecordPackage::createQuilletModel(std::vector<eventrecord::EventRecord>* models) const
{
    for (const auto& record : list) {
        eventrecord::EventRecord model;
        record->createQuilletModel(&model);
        models->push_back(model);
    }
}
