/*
 * Converts the server's test targets between the in-memory form and the wire structs, for
 * responses and for the stored row alike. Reading merges the bare-URL list and the typed list into
 * one domainList; writing splits it again by protocolType. Both read paths end in
 * initWithQuilletModel, which replaces whatever targets the object held.
 */
#include "NSSpeedMonitorSource.h"

#include "AnaUtf8.h"

void NSIPSource::createQuilletModel(strategy::IpSource* model) const
{
    *model = strategy::IpSource();
    // A target without an address is written with default fields, so its port and type are not
    // kept, but it still takes its place in the list.
    if (ip.empty())
        return;
    model->ip = ip;
    model->port = port;
    model->protocolType = protocolType;
}

// An address that is not UTF-8 becomes empty, which marks the target as not testable. cmd is not
// part of the wire struct and keeps its present value.
void NSIPSource::initWithQuilletIPModel(const strategy::IpSource& model)
{
    ip = AnaUtf8::Text(model.ip).value_or(std::string());
    port = model.port;
    protocolType = model.protocolType;
}

void NSDomainSource::createQuilletModel(strategy::DomainSource* model) const
{
    model->url = url;
    model->protocolType = protocolType;
}

void NSDomainSource::initWithQuilletDomain2Model(const strategy::DomainSource& model)
{
    url = AnaUtf8::Text(model.url).value_or(std::string());
    protocolType = model.protocolType;
}

NSSpeedMonitorSource::NSSpeedMonitorSource()
{
    type = kAnaPersistTypeSpeedMonitorSource;
}

void NSSpeedMonitorSource::createQuilletModel(strategy::SpeedMonitorSource* model) const
{
    *model = strategy::SpeedMonitorSource();
    for (const NSIPSource& source : ipList) {
        strategy::IpSource ip;
        source.createQuilletModel(&ip);
        model->ipList.push_back(ip);
    }
    // The split changes the order when types are mixed: types 1, 0 are written as one typed and
    // one bare entry, and read back as 0, 1.
    for (const NSDomainSource& source : domainList) {
        if (source.protocolType == 0) {
            model->domainList.push_back(source.url);
        } else if (source.protocolType == 1) {
            strategy::DomainSource domain;
            source.createQuilletModel(&domain);
            model->domain2List.push_back(domain);
        }
    }
}

// The stream must not be null. Decoding goes to a local struct first, so a read that throws leaves
// the current targets untouched.
void NSSpeedMonitorSource::initLocalObjWithQuilletBuffer(analyticsplover::BriskInputStream* is)
{
    strategy::SpeedMonitorSource model;
    model.readFrom(*is);
    initWithQuilletModel(model);
}

void NSSpeedMonitorSource::initWithQuilletModel(const strategy::SpeedMonitorSource& model)
{
    ipList.clear();
    domainList.clear();
    for (const strategy::IpSource& ip : model.ipList) {
        NSIPSource source;
        source.initWithQuilletIPModel(ip);
        ipList.push_back(source);
    }
    for (const std::string& url : model.domainList) {
        if (std::optional<std::string> text = AnaUtf8::Text(url))
            domainList.push_back(NSDomainSource{*text, 0});
    }
    for (const strategy::DomainSource& domain : model.domain2List) {
        NSDomainSource source;
        source.initWithQuilletDomain2Model(domain);
        domainList.push_back(source);
    }
}

std::optional<std::vector<char>> NSSpeedMonitorSource::encodeData() const
{
    strategy::SpeedMonitorSource model;
    createQuilletModel(&model);
    analyticsplover::BriskOutputStream os;
    model.writeTo(os);
    return os.bytes();
}

bool NSSpeedMonitorSource::setEncodeData(const std::vector<char>& data)
{
    analyticsplover::BriskInputStream is(data.data(), data.size());
    initLocalObjWithQuilletBuffer(&is);
    return true;
}
