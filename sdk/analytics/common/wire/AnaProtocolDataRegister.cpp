/*
 * Keeps two separate maps from payload key to factory, one for requests and one for responses,
 * behind one mutex. Registration builds a throwaway object to test which coding interface the
 * class has; lookups hand back a copy of the factory, which the caller runs after the lock is
 * released.
 */
#include "AnaProtocolDataRegister.h"

AnaProtocolDataRegister& AnaProtocolDataRegister::sharedInstance()
{
    static AnaProtocolDataRegister instance;
    return instance;
}

void AnaProtocolDataRegister::registRequestObjectType(const AnaObjectFactory& factory, int key)
{
    if (!factory)
        return;
    // The probe is made before locking, because the mutex is not recursive and a factory that
    // called back into the registry would deadlock. A factory that returns null fails the cast and
    // is refused.
    std::shared_ptr<AnaObject> probe = factory();
    if (!dynamic_cast<AnaNSObjTransToBriskBufferProtocol*>(probe.get()))
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    // Unlike assignment, emplace leaves an existing entry alone, so the first registration wins.
    m_requestTypes.emplace(key, factory);
}

void AnaProtocolDataRegister::registResponseObjectType(const AnaObjectFactory& factory, int key)
{
    if (!factory)
        return;
    std::shared_ptr<AnaObject> probe = factory();
    if (!dynamic_cast<AnaLocalObjInitWithQuilletProtocol*>(probe.get()))
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_responseTypes.emplace(key, factory);
}

AnaObjectFactory AnaProtocolDataRegister::getRequestObjectType(int key) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_requestTypes.find(key);
    return it == m_requestTypes.end() ? AnaObjectFactory() : it->second;
}

AnaObjectFactory AnaProtocolDataRegister::getResponseObjectType(int key) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_responseTypes.find(key);
    return it == m_responseTypes.end() ? AnaObjectFactory() : it->second;
}

std::vector<int> AnaProtocolDataRegister::getRequestObjectTypeKeys() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The map is ordered, so the keys come out ascending.
    std::vector<int> keys;
    for (const auto& entry : m_requestTypes)
        keys.push_back(entry.first);
    return keys;
}

void AnaProtocolDataRegister::reset()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_requestTypes.clear();
    m_responseTypes.clear();
}
