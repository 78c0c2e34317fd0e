#include <cstdio>
#include <string>

#include "AppShell.h"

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
    AppShell shell;
    return shell.Run(options);
}
