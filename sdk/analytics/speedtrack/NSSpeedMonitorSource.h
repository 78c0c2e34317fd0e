#pragma once

#include "AnaLocalObjInitWithQuilletProtocol.h"
#include "AnalyticsPersistObject.h"
#include "SpeedMonitorWire.h"

#include <cstdint>
#include <string>
#include <vector>

// One IP target. An empty ip is a target without an address: it is not
// tested.
struct NSIPSource
{
    std::string ip;
    int32_t port = 0;
    int protocolType = 0;
    // The probe's command; 0 selects the default.
    uint32_t cmd = 0;

    void createQuilletModel(strategy::IpSource* model) const;
    void initWithQuilletIPModel(const strategy::IpSource& model);
};

// One URL target.
struct NSDomainSource
{
    std::string url;
    int protocolType = 0;

    void createQuilletModel(strategy::DomainSource* model) const;
    void initWithQuilletDomain2Model(const strategy::DomainSource& model);
};

// The targets the server chose: a response payload (key 9) and one stored
// row of type 10.
class NSSpeedMonitorSource : public AnalyticsPersistObject, public AnaLocalObjInitWithQuilletProtocol
{
public:
    NSSpeedMonitorSource();

    // URL targets of protocol type 0 go to the bare-URL list, 1 to the
    // typed list; other types are not written.
    void createQuilletModel(strategy::SpeedMonitorSource* model) const;
    // URL texts that are not UTF-8 are skipped. Codec errors propagate.
    void initLocalObjWithQuilletBuffer(analyticsplover::BriskInputStream* is) override;
    void initWithQuilletModel(const strategy::SpeedMonitorSource& model);

    std::optional<std::vector<char>> encodeData() const override;
    bool setEncodeData(const std::vector<char>& data) override;

    std::vector<NSIPSource> ipList;
    std::vector<NSDomainSource> domainList;
};
