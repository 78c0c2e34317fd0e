/*
 * Process-wide, mutex-guarded table from row type to record factory, filled by registration and
 * consulted by lookup.
 */
#include "AnalyticsPersistObjectRegister.h"

AnalyticsPersistObjectRegister& AnalyticsPersistObjectRegister::sharedInstance()
{
    static AnalyticsPersistObjectRegister instance;
    return instance;
}

void AnalyticsPersistObjectRegister::registPersisteObjectType(const AnaPersistObjectFactory& factory, int key)
{
    // Dropping empty factories means an empty lookup result can only signify an unregistered key.
    if (!factory)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_types.emplace(key, factory);
}

AnaPersistObjectFactory AnalyticsPersistObjectRegister::getPersistObjectType(int key) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_types.find(key);
    // Returned by copy, so the caller runs the factory after the lock is released.
    return it == m_types.end() ? AnaPersistObjectFactory() : it->second;
}

std::vector<int> AnalyticsPersistObjectRegister::getRegistedTypes() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<int> types;
    for (const auto& entry : m_types)
        types.push_back(entry.first);
    return types;
}

void AnalyticsPersistObjectRegister::reset()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_types.clear();
}
