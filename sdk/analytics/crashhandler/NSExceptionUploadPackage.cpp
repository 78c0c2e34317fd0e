/*
 * Turns stored crash rows into the body of a crash request: addPkgElements takes the rows in and
 * setDataToBuffer writes a wire copy of each.
 */
#include "NSExceptionUploadPackage.h"

#include "BriskOutputStream.h"

void NSExceptionUploadPackage::setDataToBuffer(analyticsplover::BriskOutputStream* os)
{
    if (!os)
        return;
    std::vector<exceptionupload::ExceptionUpload> models;
    models.reserve(list.size());
    for (const auto& record : list)
        models.push_back(record->createQuilletModel());
    os->write(models, 0);
}

void NSExceptionUploadPackage::addPkgElements(const AnaObjectList& records)
{
    if (records.empty())
        return;
    // Replaces the previous batch instead of adding to it, so a non-empty input without crash rows
    // leaves the list empty.
    list.clear();
    for (const auto& object : records) {
        if (auto record = std::dynamic_pointer_cast<NSExpUpload>(object))
            list.push_back(record);
    }
}

AnaObjectList NSExceptionUploadPackage::getPkgElements() const
{
    return AnaObjectList(list.begin(), list.end());
}
