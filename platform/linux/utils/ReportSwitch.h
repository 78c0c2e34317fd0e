#pragma once

#include <string>

// The deployment's switch of usage reports and the one rule for where they
// may go. With "reports.send" 0 (or absent) nothing is sent to any report
// service: no report, no policy question, no statistics. With it on, a
// report leaves the machine only over https, to the address the deployment
// settings give; plain http is allowed only to the loopback address, whose
// traffic never leaves the machine.
namespace ReportSwitch {

constexpr const char* kSetting = "reports.send";

bool On();

// True when a report may be sent to `url`: an "https://" URL with a host, or
// an "http://" URL whose host is 127.0.0.1 or [::1] (with or without a
// port). Scheme and host compare without regard to case; a URL with user
// information ("user@host") is refused.
bool AllowsUrl(const std::string& url);

} // namespace ReportSwitch
