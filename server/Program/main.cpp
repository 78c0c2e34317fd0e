// The local game server: answers the game on 127.0.0.1 until SIGTERM or
// SIGINT. It prints "listening on 127.0.0.1:PORT" once it accepts
// connections, so that a script can wait for that line, and "stopped by
// SIGTERM" (or SIGINT) when a signal ends it.
//
//   lumora_local_server [--port PORT] [--state FILE] [--settings FILE]
//
// Defaults: the deployment settings' gameServer.port (a free port when
// another program holds it), the user folder's "LocalServer/state.db" and
// the bundle's "Settings/local-server.json". It exits 1 with the reason
// when it cannot listen or cannot keep its state.

#include "DeploySettings.h"
#include "LinuxPaths.h"
#include "LocalGameServer.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>

namespace {

int Usage(const char* why)
{
    std::fprintf(stderr,
                 "lumora_local_server: %s\nusage: lumora_local_server [--port PORT] [--state FILE] "
                 "[--settings FILE]\n",
                 why);
    return 2;
}

bool ParsePort(const char* text, uint16_t* port)
{
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 65535)
        return false;
    *port = uint16_t(value);
    return true;
}

// The connection cap needs a descriptor per connection; the soft limit is
// often far below it, and the hard limit is what a user may raise it to.
void RaiseDescriptorLimit(rlim_t wanted)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= wanted)
        return;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
}

} // namespace

int main(int argc, char** argv)
{
    DeploySettings::EnsureLoaded();
    long long deployPort = DeploySettings::GetInt("gameServer.port", 0);
    uint16_t port = deployPort > 0 && deployPort <= 65535 ? uint16_t(deployPort) : 0;
    bool portGiven = false;
    std::string statePath;
    std::string settingsPath = LinuxPaths::Join(LinuxPaths::BundleDir(), LocalServerSettings::BUNDLE_FILE);
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc)
            return Usage(("missing value after " + arg).c_str());
        const char* value = argv[++i];
        if (arg == "--port") {
            if (!ParsePort(value, &port))
                return Usage("--port takes a number from 0 to 65535");
            portGiven = true;
        } else if (arg == "--state") {
            statePath = value;
        } else if (arg == "--settings") {
            settingsPath = value;
        } else {
            return Usage(("unknown argument " + arg).c_str());
        }
    }
    LocalServerSettings settings;
    std::string error;
    if (!settings.Load(settingsPath, &error)) {
        std::fprintf(stderr, "lumora_local_server: %s\n", error.c_str());
        return 1;
    }
    if (statePath.empty()) {
        statePath = LocalGameServer::DefaultStatePath(&error);
        if (statePath.empty()) {
            std::fprintf(stderr, "lumora_local_server: %s\n", error.c_str());
            return 1;
        }
    }
    // The listener, the store's files and the standard streams besides.
    RaiseDescriptorLimit(rlim_t(settings.maxConnections) + 64);

    // Blocked before the loop's thread exists, so that only sigwait sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    LocalGameServer server(settings);
    if (!server.Start(statePath, port, &error)) {
        // The deployment's port held by another program (another user's
        // server, say) is no reason to stop: any free port serves, and the
        // line below says which. A port asked for by --port is kept to.
        const bool taken = error.find(std::strerror(EADDRINUSE)) != std::string::npos;
        if (portGiven || port == 0 || !taken) {
            std::fprintf(stderr, "lumora_local_server: %s\n", error.c_str());
            return 1;
        }
        std::fprintf(stderr, "lumora_local_server: port %u is taken by another program; listening on a free port\n",
                     unsigned(port));
        if (!server.Start(statePath, 0, &error)) {
            std::fprintf(stderr, "lumora_local_server: %s\n", error.c_str());
            return 1;
        }
    }
    std::printf("listening on 127.0.0.1:%u\n", unsigned(server.Port()));
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();
    // A stop asked for is no failure, but a script that did not ask for it
    // tells its player who ended the server.
    std::printf("stopped by %s\n", signal == SIGINT ? "SIGINT" : "SIGTERM");
    std::fflush(stdout);
    return 0;
}
