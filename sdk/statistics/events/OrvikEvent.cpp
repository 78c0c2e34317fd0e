/*
 * Turns statistics events into JSON texts. toJsonString writes the common entries, then calls the
 * type's own encode for the rest, with the environment read from the source at that moment. It
 * skips encode when there is no source, and the encode methods rely on this: they use source()
 * without a check.
 */
#include "OrvikEvent.h"

OrvikEvent::OrvikEvent(uint32_t ts, std::shared_ptr<const OrvikEventSource> source)
    : m_ts(ts), m_source(std::move(source))
{}

void OrvikEvent::encode(nlohmann::json&) const {}

std::string OrvikEvent::toJsonString() const
{
    nlohmann::json object = nlohmann::json::object();
    object["ts"] = m_ts;
    object["si"] = m_sid;
    if (m_source) {
        const Env& env = m_source->env();
        object["mc"] = m_source->macAddress();
        // The device id stands in when there is no ifa, so "ui" is present whenever there is a
        // source.
        object["ui"] = env.ifa ? *env.ifa : env.deviceid;
    }
    object["et"] = getType();
    if (m_appkey)
        object["ky"] = *m_appkey;
    if (m_source) {
        // The event's own key wins over the source's; with neither, "ky" is left out.
        if (auto key = m_source->appkey(); key && !m_appkey)
            object["ky"] = *key;
        encode(object);
    }
    // Texts from outside may hold bytes that are not UTF-8; they are
    // replaced rather than failing the whole event.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void OrvikPageView::encode(nlohmann::json& object) const
{
    object["pi"] = page;
    object["du"] = duration;
    // A page that refers to itself is written as "-": page "home" with refer "home" gives
    // "rf":"-".
    if (refer)
        object["rf"] = *refer == page ? std::string("-") : *refer;
}

void OrvikSessionEnv::encode(nlohmann::json& object) const
{
    const Env& env = source().env();
    nlohmann::json ev = nlohmann::json::object();
    ev["pl"] = env.platform;
    ev["tz"] = env.timezone;
    ev["ov"] = env.os_version;
    ev["av"] = env.app_version;
    ev["os"] = 2;
    ev["sv"] = env.sdk_version;
    ev["lg"] = env.language;
    ev["sr"] = env.resolution;
    if (env.mccmnc)
        ev["op"] = *env.mccmnc;
    ev["md"] = env.devicename;
    ev["mf"] = env.modulename;
    ev["ch"] = source().channel();
    if (auto network = source().networkType())
        ev["cn"] = *network;
    object["ev"] = std::move(ev);
    object["ut"] = source().userType();
    // The entry is present only when true; its absence means false.
    if (env.jailbroken)
        object["jb"] = 1;
    object["cfg"] = source().configVersions();
}

void OrvikErrorEvent::encode(nlohmann::json& object) const
{
    object["er"] = error;
    object["ea"] = attr;
}

void OrvikCustomEvent::encode(nlohmann::json& object) const
{
    object["ei"] = eventID;
    if (args)
        object["ar"] = *args;
    if (kvs)
        object["kv"] = *kvs;
    if (duration != 0)
        object["du"] = duration;
}

void OrvikAdditionEvent::encode(nlohmann::json& object) const
{
    if (auto mivo = source().mivo())
        object["mivo"] = *mivo;
}

void OrvikMonitorStatEvent::encode(nlohmann::json& object) const
{
    // Without an interface only the common entries remain in the text.
    if (!stat || !stat->interface)
        return;
    // The record is shared, so its other holders see the 1 as well; a const method may still write
    // through the pointer.
    if (stat->sampling == 0)
        stat->sampling = 1;
    const Env& env = source().env();
    object["na"] = *stat->interface;
    object["rq"] = stat->requestPackageSize;
    object["rp"] = stat->responsePackageSize;
    // Keeps the low 32 bits, read as signed: 5000 stays 5000, values up to 2147483647 are exact,
    // and 4294967301 becomes 5.
    object["tm"] = static_cast<int32_t>(static_cast<uint32_t>(stat->consumedMilliseconds));
    object["rc"] = stat->returnCode;
    object["sp"] = stat->sampling;
    object["rt"] = stat->resultType;
    object["av"] = env.app_version;
    if (env.mccmnc)
        object["op"] = *env.mccmnc;
    if (auto network = source().networkType())
        object["cn"] = *network;
}
