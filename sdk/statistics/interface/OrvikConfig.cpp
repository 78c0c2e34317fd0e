/*
 * Holds the process's one set of statistics settings behind a mutex and hands out whole copies, so
 * a reader keeps consistent values while another thread changes them.
 */
#include "OrvikConfig.h"

OrvikConfig& OrvikConfig::getInstance()
{
    static OrvikConfig config;
    return config;
}

void OrvikConfig::reset()
{
    set(OrvikConfigValues());
}

OrvikConfigValues OrvikConfig::get() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_values;
}

// Replaces every field: a single setter's change made since the caller's get() is overwritten.
void OrvikConfig::set(const OrvikConfigValues& values)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_values = values;
}

void OrvikConfig::setStatEnable(bool enable)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_values.statEnable = enable;
}

void OrvikConfig::setReportStrategy(int32_t strategy)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_values.reportStrategy = strategy;
}

void OrvikConfig::setMivo(const std::string& mivo)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_values.mivo = mivo;
}
