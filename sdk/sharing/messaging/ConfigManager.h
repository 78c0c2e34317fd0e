#pragma once

// The SDK configuration's single instance, as far as the base layers ask it.
// Until the configuration layer lands it allows data reports and never
// refreshes; `updateConfig` only counts the asks so tests can see them.
class ConfigManager
{
public:
    static ConfigManager& GetInstance();

    bool isDataReportEnable() const { return true; }
    void updateConfig() { ++m_updateAsks; }
    int updateAsks() const { return m_updateAsks; }
    void resetForTests() { m_updateAsks = 0; }

private:
    ConfigManager() = default;
    int m_updateAsks = 0;
};
