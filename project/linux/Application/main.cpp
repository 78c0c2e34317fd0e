#include <cstdio>
#include <string>

#include "AppShell.h"
#include "LumoraSdkReportSink.h"

int main(int argc, char** argv)
{
    AppShell::Options options;
    std::string error;
    bool wantsHelp = false;
    if (!AppShell::ParseOptions(argc, argv, options, error, wantsHelp)) {
        std::fputs(error.c_str(), wantsHelp ? stdout : stderr);
        if (!wantsHelp)
            std::fprintf(stderr, "\n%s", AppShell::Usage());
        return wantsHelp ? 0 : 2;
    }
    // The game's usage reports go to the analytics and statistics SDKs;
    // tests that run the shell in-process send none.
    LumoraSdkReportSink reports;
    LumoraReportSink::Set(&reports);
    AppShell shell;
    const int result = shell.Run(options);
    LumoraReportSink::Set(nullptr);
    LumoraSdkReportSink::ShutDown();
    return result;
}
