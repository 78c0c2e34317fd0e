#pragma once

#include "MemSigManager.h"

#include <cstdint>

// The tickets of one app id with the app id's priority and its exchange time
// (seconds since 1970; the priority and time are 0 until set). Two records
// are the same when their app ids are.
class MemAppidSig
{
public:
    explicit MemAppidSig(uint32_t appid = 0) : dwAppid(appid) {}

    void addAppidSig(std::shared_ptr<MemSig> sig) { memSigManager.addSig(std::move(sig)); }
    std::shared_ptr<MemSig> appidSigByName(const std::string& name) const { return memSigManager.sigByName(name); }
    void printAppidSig() const { memSigManager.printSig(); }

    uint32_t hash() const { return dwAppid; }
    bool operator==(const MemAppidSig& other) const { return dwAppid == other.dwAppid; }

    uint32_t dwAppid = 0;
    uint32_t dwPriority = 0;
    uint32_t dwTime = 0;
    MemSigManager memSigManager;
};
