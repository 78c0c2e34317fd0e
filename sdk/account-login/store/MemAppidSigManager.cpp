/*
 * Files tickets under the app id they carry and picks the preferred app id. setMemSig creates the
 * record that setMemPriority needs, so the ticket must be added first.
 */
#include "MemAppidSigManager.h"

#include "FenwickLog.h"

void MemAppidSigManager::setMemSig(std::shared_ptr<MemSig> sig)
{
    if (!sig)
        return;
    // Read before the move below, which leaves sig empty.
    uint32_t appid = sig->dwAppid;
    auto it = appidSigDic.find(appid);
    if (it == appidSigDic.end())
        it = appidSigDic.emplace(appid, MemAppidSig(appid)).first;
    it->second.addAppidSig(std::move(sig));
}

std::shared_ptr<MemSig> MemAppidSigManager::memSigByAppid(uint32_t appid, const std::string& name) const
{
    auto it = appidSigDic.find(appid);
    return it == appidSigDic.end() ? nullptr : it->second.appidSigByName(name);
}

// Drops the priority and time along with the tickets; adding a ticket later starts again with both
// at 0.
void MemAppidSigManager::removeMemSigByAppid(uint32_t appid)
{
    appidSigDic.erase(appid);
}

void MemAppidSigManager::setMemPriority(uint32_t priority, uint32_t time, uint32_t appid)
{
    auto it = appidSigDic.find(appid);
    if (it == appidSigDic.end())
        return;
    it->second.dwTime = time;
    it->second.dwPriority = priority;
}

uint32_t MemAppidSigManager::topPriorityAppid() const
{
    // A best app id of 0 means none taken yet, so app id 0 never wins
    // against a later one.
    uint32_t bestAppid = 0;
    uint32_t bestPriority = 0;
    // The strict comparison keeps the earlier app id on a tie: priorities 3, 1 and 1 for app ids
    // 5, 7 and 9 give 7. An unset priority is 0, so it beats higher ones.
    for (const auto& entry : appidSigDic) {
        if (bestAppid == 0 || entry.second.dwPriority < bestPriority) {
            bestAppid = entry.first;
            bestPriority = entry.second.dwPriority;
        }
    }
    return bestAppid;
}

void MemAppidSigManager::printAppidSigAll() const
{
    for (const auto& entry : appidSigDic) {
        FENWICK_LOG(3, "------- SIG for APPID %u", unsigned(entry.first));
        entry.second.printAppidSig();
    }
}
