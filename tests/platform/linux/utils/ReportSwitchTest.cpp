/*
 * Checks the two conditions on sending reports: a setting that turns them on and a rule for the
 * URLs they may go to. ReportSwitch::On follows the value in DeploySettings, so a Set there
 * changes its next answer.
 */
#include "DeploySettings.h"
#include "ReportSwitch.h"

#include <gtest/gtest.h>

TEST(ReportSwitch, OffUnlessTheDeploymentTurnsItOn)
{
    DeploySettings::EnsureLoaded();
    EXPECT_FALSE(ReportSwitch::On()) << "the bundle ships with reports off";
    for (const auto& [value, on] : std::vector<std::pair<nlohmann::json, bool>>{{1, true}, {0, false}, {2, true}}) {
        DeploySettings::Set(ReportSwitch::kSetting, value);
        EXPECT_EQ(ReportSwitch::On(), on) << value;
    }
    // The settings are shared by the process: without this the last value, 2, would leave reports
    // on for later cases.
    DeploySettings::Clear();
}

TEST(ReportSwitch, ReportsLeaveOnlyOverHttpsPlainHttpStaysOnTheLoopbackAddress)
{
    struct Case
    {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://stat.example.com/mstat/report", true},
        {"HTTPS://Stat.Example.com:8443/x?y", true},
        {"https://127.0.0.1:4433/report/report", true},
        {"http://127.0.0.1:8080/report/report", true},
        {"http://127.0.0.1/report/report", true},
        {"http://[::1]:8080/x", true},
        {"http://stat.example.com/mstat/report", false},
        {"http://localhost:8080/x", false},
        {"http://127.0.0.2/x", false},
        {"http://127.0.0.1.example.com/x", false},
        {"http://127.0.0.1@stat.example.com/x", false},
        {"https://user@stat.example.com/x", false},
        {"http://127.0.0.1:80a/x", false},
        {"ftp://127.0.0.1/x", false},
        {"https:///x", false},
        {"https://", false},
        {"stat.example.com/x", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportSwitch::AllowsUrl(c.url), c.allowed) << c.url;
}
