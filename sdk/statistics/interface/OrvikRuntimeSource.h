#pragma once

#include "OrvikDataConfigHolder.h"
#include "OrvikEventSource.h"

#include <memory>

// The live values an event's text reads: the helper's environment and user
// record, the settings, the network state and the held configurations.
class OrvikRuntimeSource : public OrvikEventSource
{
public:
    explicit OrvikRuntimeSource(std::shared_ptr<OrvikDataConfigHolder> holder) : m_holder(std::move(holder)) {}

    const Env& env() const override;
    std::string macAddress() const override;
    std::optional<std::string> appkey() const override;
    std::optional<std::string> mivo() const override;
    std::string channel() const override;
    std::optional<std::string> networkType() const override;
    int32_t userType() const override;
    nlohmann::json configVersions() const override;

private:
    std::shared_ptr<OrvikDataConfigHolder> m_holder;
};
