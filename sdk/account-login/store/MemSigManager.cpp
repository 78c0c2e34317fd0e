/*
 * Keeps tickets in a map keyed by their own names and shares them with callers through shared_ptr;
 * an unknown name yields null.
 */
#include "MemSigManager.h"

#include "FenwickLog.h"

#include <utility>

void MemSigManager::addSig(std::shared_ptr<MemSig> sig)
{
    if (!sig)
        return;
    // Copied first, because the next line moves the pointer away.
    std::string name = sig->sigName;
    sigDict[name] = std::move(sig);
}

std::shared_ptr<MemSig> MemSigManager::sigByName(const std::string& name) const
{
    auto it = sigDict.find(name);
    return it == sigDict.end() ? nullptr : it->second;
}

void MemSigManager::printSig() const
{
    for (const auto& entry : sigDict)
        FENWICK_LOG(3, "%s", entry.second->description().c_str());
}
