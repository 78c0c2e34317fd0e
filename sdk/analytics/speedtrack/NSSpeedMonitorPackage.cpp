/*
 * Collects stored speed results for one upload and writes them as two lists. addPkgElements sorts
 * mixed records by type, setDataToBuffer converts them to wire structs, and getPkgElements hands
 * the same record objects back.
 */
#include "NSSpeedMonitorPackage.h"

void NSSpeedMonitorPackage::setDataToBuffer(analyticsplover::BriskOutputStream* os)
{
    if (!os)
        return;
    std::vector<speedmonitor::IpMonitor> ips;
    for (const auto& result : ipList) {
        // Null entries are dropped here, so the written list can be shorter than ipList.
        if (!result)
            continue;
        ips.emplace_back();
        result->createQuilletModel(&ips.back());
    }
    std::vector<speedmonitor::DomainMonitor> domains;
    for (const auto& result : domainList) {
        if (!result)
            continue;
        domains.emplace_back();
        result->createQuilletModel(&domains.back());
    }
    os->write(ips, 0);
    os->write(domains, 1);
}

void NSSpeedMonitorPackage::addPkgElements(const AnaObjectList& records)
{
    if (records.empty())
        return;
    // A non-empty call replaces the earlier contents instead of adding to them, even if no record
    // matches either type.
    ipList.clear();
    domainList.clear();
    for (const auto& object : records) {
        if (auto ip = std::dynamic_pointer_cast<NSIPMonitor>(object))
            ipList.push_back(ip);
        else if (auto domain = std::dynamic_pointer_cast<NSDomainMonitor>(object))
            domainList.push_back(domain);
    }
}

// IP results come first, so the order across types is lost: records D1, I1, D2 come back as I1,
// D1, D2.
AnaObjectList NSSpeedMonitorPackage::getPkgElements() const
{
    AnaObjectList elements(ipList.begin(), ipList.end());
    elements.insert(elements.end(), domainList.begin(), domainList.end());
    return elements;
}
