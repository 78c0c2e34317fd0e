#pragma once

#include "AnaError.h"
#include "AnaPersistCondition.h"
#include "AnaPkgElementsProtocol.h"
#include "AnalyticsPersistObject.h"

#include <cstdint>
#include <vector>

// The record operations of an analytics store. Lists hold records
// (AnalyticsPersistObject) as AnaObject, the form that upload payloads carry.
// Every operation fills the optional error on failure and returns its
// failure value: false, none (nullptr or std::nullopt), or -1 for counts.
class AnalyticsDataPersiter
{
public:
    virtual ~AnalyticsDataPersiter() = default;

    virtual bool saveObject(AnalyticsPersistObject* object, AnaError* error) = 0;
    virtual bool updateObject(AnalyticsPersistObject* object, AnaError* error) = 0;
    virtual AnaPersistObjectPtr getObjectById(int64_t objectId, AnaError* error) = 0;
    virtual bool saveObjects(const AnaObjectList& objects, AnaError* error) = 0;
    virtual bool deleteObjectById(int64_t objectId, AnaError* error) = 0;
    virtual bool deleteObjectsByIds(const std::vector<int64_t>& ids, AnaError* error) = 0;
    virtual bool deleteObjects(const AnaObjectList& objects, AnaError* error) = 0;
    virtual bool deleteObjectsByType(int type, AnaError* error) = 0;
    virtual int64_t getObjectCount(AnaError* error) = 0;
    virtual std::optional<AnaObjectList> getObjectsWithCount(int count, AnaError* error) = 0;
    virtual int64_t getObjectCountOfType(int type, AnaError* error) = 0;
    virtual std::optional<AnaObjectList> getObjectsWithCountOfType(int type, int count, AnaError* error) = 0;
    virtual int64_t getObjectCountOfTypes(const std::vector<int>& types, AnaError* error) = 0;
    virtual std::optional<AnaObjectList> getObjectsWithCountOfTypes(const std::vector<int>& types, int count,
                                                                    AnaError* error) = 0;
    virtual std::optional<AnaObjectList> getObjectsByCondition(const AnaPersistCondition& condition,
                                                               AnaError* error) = 0;
    virtual bool cleanExpireDatas(AnaError* error) = 0;
};
