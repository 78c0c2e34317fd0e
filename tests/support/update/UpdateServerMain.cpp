// The resource-update server and its package server for scripted runs of
// the game (the walk of the real window): both on 127.0.0.1 at ports the
// system picks, until SIGTERM or SIGINT. The files below DIR become one
// package of VERSION (default 1.0.0.2), offered to every client below that
// version; without --files nothing is offered. With --pace the package's
// body goes out in twenty parts spread over that many seconds, so that a
// download's progress can be watched. With --avatars each picture DIR/ID.png
// is served as players' pictures are: at /avatars/ID and under the size
// suffixes the game appends (/avatars/ID/40 and the like); any other path
// is 404. SIGHUP reads the folder again, so that a picture named by an id
// known only once the game has run (a new player's) is served too.
//
//   lumora_update_server [--files DIR] [--version A.B.C.D] [--forced] [--pace SECONDS]
//                        [--avatars DIR]
//
// It prints "update server listening on 127.0.0.1:PORT" and "packages on
// http://127.0.0.1:PORT/" once both accept connections; with --avatars,
// "pictures served: N" after each reading of the folder (the first before
// those two lines). Run the game with --update-server 127.0.0.1:PORT.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FakeUpdateServer.h"
#include "TestHttpServer.h"
#include "TestZip.h"

namespace {

// The parts a paced package is sent in.
constexpr int kPaceParts = 20;

int Usage(const char* why)
{
    std::fprintf(stderr, "lumora_update_server: %s\nusage: lumora_update_server [--files DIR] [--version A.B.C.D] "
                         "[--forced] [--pace SECONDS] [--avatars DIR]\n",
                 why);
    return 2;
}

// Every regular file below the folder, named by its path below it.
bool ReadFolder(const std::string& folder, std::vector<TestZipEntry>& entries)
{
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file())
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        entries.push_back({std::filesystem::relative(it->path(), folder).generic_string(),
                           std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    }
    return !error;
}

// The size suffixes the game puts after a picture address (small and big,
// on Wi-Fi or not, of each platform, and the HD picture).
const char* const kAvatarSuffixes[] = {"", "/0", "/40", "/64", "/100", "/132", "/140", "/HD"};

// Routes each PNG of the folder named by an id of plain URL characters; a
// name that would need escaping is skipped with a line on stderr. Pictures
// routed before stay served. False when the folder cannot be read.
bool RouteAvatars(const std::string& folder, TestHttpServer& http)
{
    std::error_code error;
    int served = 0;
    for (auto it = std::filesystem::directory_iterator(folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file() || it->path().extension() != ".png")
            continue;
        const std::string id = it->path().stem().string();
        if (id.empty() || id.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~") !=
                              std::string::npos) {
            std::fprintf(stderr, "lumora_update_server: %s skipped: not an id of plain URL characters\n",
                         it->path().filename().c_str());
            continue;
        }
        std::ifstream in(it->path(), std::ios::binary);
        const std::string png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        for (const char* suffix : kAvatarSuffixes)
            http.Route("/avatars/" + id + suffix, TestHttpReply::Ok(png, "image/png"));
        ++served;
    }
    if (error)
        return false;
    std::printf("pictures served: %d\n", served);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string folder;
    std::string avatars;
    std::string version = "1.0.0.2";
    bool forced = false;
    int paceSeconds = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--forced") {
            forced = true;
        } else if ((arg == "--files" || arg == "--version") && i + 1 < argc) {
            (arg == "--files" ? folder : version) = argv[++i];
        } else if (arg == "--avatars" && i + 1 < argc) {
            avatars = argv[++i];
        } else if (arg == "--pace" && i + 1 < argc) {
            const std::string value = argv[++i];
            if (value.empty() || value.size() > 3 || value.find_first_not_of("0123456789") != std::string::npos)
                return Usage("--pace takes a number of seconds from 0 to 999");
            paceSeconds = std::stoi(value);
        } else {
            return Usage(("unknown option " + arg).c_str());
        }
    }
    uint64_t number = 0;
    if (client_cus_version_aton(version.c_str(), &number) != CUS_VERSION_OK || number == 0)
        return Usage("--version takes four numbers a.b.c.d");

    // The servers' threads must not take the signals sigwait waits for.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    TestHttpServer http;
    FakeUpdateServer updates;
    if (!http.IsListening() || !updates.Start()) {
        std::fprintf(stderr, "lumora_update_server: cannot listen on 127.0.0.1\n");
        return 1;
    }
    if (!folder.empty()) {
        std::vector<TestZipEntry> entries;
        if (!ReadFolder(folder, entries) || entries.empty())
            return Usage(("no files below " + folder).c_str());
        const std::string zip = MakeTestZip(entries);
        const std::string path = "/packages/" + version + ".zip";
        TestHttpReply reply = TestHttpReply::Ok(zip, "application/zip");
        if (paceSeconds > 0) {
            reply.chunkBytes = std::max<size_t>(1, (zip.size() + kPaceParts - 1) / kPaceParts);
            reply.chunkDelayMs = paceSeconds * 1000 / kPaceParts;
        }
        http.Route(path, reply);
        UpdateScriptPackage package = MakeUpdatePackage(version, zip, http.Url(path));
        package.updateMode = forced ? 0 : 1;
        updates.SetCatalogue({package});
    }
    if (!avatars.empty() && !RouteAvatars(avatars, http))
        return Usage(("cannot read " + avatars).c_str());
    std::printf("update server listening on 127.0.0.1:%u\npackages on http://127.0.0.1:%u/\n", unsigned(updates.Port()),
                unsigned(http.Port()));
    std::fflush(stdout);
    for (;;) {
        int signal = 0;
        if (sigwait(&stop, &signal) != 0 || signal != SIGHUP)
            return 0;
        if (!avatars.empty() && !RouteAvatars(avatars, http))
            std::fprintf(stderr, "lumora_update_server: cannot read %s\n", avatars.c_str());
    }
}
