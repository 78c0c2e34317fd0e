#pragma once

#include "AnaObject.h"
#include "AnaLocalObjInitWithQuilletProtocol.h"
#include "AnaNSObjTransToBriskBufferProtocol.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

// Makes a new payload object of one class.
using AnaObjectFactory = std::function<std::shared_ptr<AnaObject>()>;

// Maps the integer payload keys of mixed packages and response commands to
// the classes that code each payload: request classes (they write themselves)
// and response classes (they read themselves). A key keeps the first class
// registered for it.
class AnaProtocolDataRegister
{
public:
    static AnaProtocolDataRegister& sharedInstance();

    // Stores the class when its objects write themselves and the key is
    // free; otherwise nothing.
    void registRequestObjectType(const AnaObjectFactory& factory, int key);
    // Stores the class when its objects read themselves and the key is free.
    void registResponseObjectType(const AnaObjectFactory& factory, int key);

    template <typename T>
    void registRequestObjectType(int key)
    {
        registRequestObjectType([] { return std::shared_ptr<AnaObject>(std::make_shared<T>()); }, key);
    }
    template <typename T>
    void registResponseObjectType(int key)
    {
        registResponseObjectType([] { return std::shared_ptr<AnaObject>(std::make_shared<T>()); }, key);
    }

    // The class of a key, or an empty factory.
    AnaObjectFactory getRequestObjectType(int key) const;
    AnaObjectFactory getResponseObjectType(int key) const;
    std::vector<int> getRequestObjectTypeKeys() const;

    // Forgets every registration (tests).
    void reset();

private:
    mutable std::mutex m_lock;
    std::map<int, AnaObjectFactory> m_requestTypes;
    std::map<int, AnaObjectFactory> m_responseTypes;
};
