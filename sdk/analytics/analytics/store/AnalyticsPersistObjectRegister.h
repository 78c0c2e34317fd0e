#pragma once

#include "AnalyticsPersistObject.h"

#include <functional>
#include <map>
#include <mutex>
#include <vector>

// Makes a new record of one class.
using AnaPersistObjectFactory = std::function<AnaPersistObjectPtr()>;

// Maps row types to the record classes that decode their rows. Each module
// registers its classes when it is first used; a type keeps the first class
// registered for it.
class AnalyticsPersistObjectRegister
{
public:
    static AnalyticsPersistObjectRegister& sharedInstance();

    void registPersisteObjectType(const AnaPersistObjectFactory& factory, int key);
    template <typename T>
    void registPersisteObjectType(int key)
    {
        registPersisteObjectType([] { return AnaPersistObjectPtr(std::make_shared<T>()); }, key);
    }

    // The class of a type, or an empty factory.
    AnaPersistObjectFactory getPersistObjectType(int key) const;
    std::vector<int> getRegistedTypes() const;

    // Forgets every registration (tests).
    void reset();

private:
    mutable std::mutex m_lock;
    std::map<int, AnaPersistObjectFactory> m_types;
};
