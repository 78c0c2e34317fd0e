#pragma once

#include "MemAppidSig.h"

#include <map>

// The tickets of one user, by app id. App ids enumerate in ascending order.
class MemAppidSigManager
{
public:
    // Adds the ticket under its app id, creating the app id when missing.
    void setMemSig(std::shared_ptr<MemSig> sig);
    std::shared_ptr<MemSig> memSigByAppid(uint32_t appid, const std::string& name) const;
    void removeMemSigByAppid(uint32_t appid);
    // Nothing when the app id is missing.
    void setMemPriority(uint32_t priority, uint32_t time, uint32_t appid);
    // The app id with the lowest priority (the first enumerated among
    // equals); 0 when there is none.
    uint32_t topPriorityAppid() const;
    void printAppidSigAll() const;

    std::map<uint32_t, MemAppidSig> appidSigDic;
};
