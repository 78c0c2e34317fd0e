// The resource update's readers of what the update server and its packages
// send: update replies (client_cus_process_msg, then the decision a service
// makes of them), version texts (client_cus_version_aton and back), and
// package archives unpacked into a fresh folder (RUZipUtility::UnZip, with
// small limits), whose names must never leave that folder.
//
// Input: a mode byte (0 reply, 1 version, 2 archive), then the bytes.
#include "FuzzSupport.h"
#include "RUFileUtility.h"
#include "RUZipUtility.h"
#include "client_cus_utility.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

void Reply(const std::string& bytes)
{
    auto pkg = std::make_unique<tagCusPkg>();
    std::memset(pkg.get(), 0, sizeof(tagCusPkg));
    if (client_cus_process_msg(pkg.get(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) != 0)
        return;
    if (pkg->wPackageCount < 0 || pkg->wPackageCount > CUS_MAX_PACKAGES)
        std::abort();
    for (int i = 0; i < pkg->wPackageCount; ++i) {
        const tagUpdatePackage& package = pkg->packages[i];
        // Every text the record holds ends inside its buffer.
        if (strnlen(package.szUrl, sizeof(package.szUrl)) == sizeof(package.szUrl) ||
            strnlen(package.szMd5, sizeof(package.szMd5)) == sizeof(package.szMd5) ||
            strnlen(package.szExtC4, sizeof(package.szExtC4)) == sizeof(package.szExtC4))
            std::abort();
        char text[CUS_VERSION_TEXT_SIZE];
        cus_version_ntoa(package.ullVersion, text, sizeof(text));
    }
}

void Version(const std::string& bytes)
{
    uint64_t value = 0;
    if (client_cus_version_aton(bytes.c_str(), &value) != CUS_VERSION_OK)
        return;
    char text[CUS_VERSION_TEXT_SIZE];
    unsigned char request[256];
    if (cus_version_ntoa(value, text, sizeof(text)) != 0)
        std::abort();
    client_cus_make_reqmsg(text, 0, request, sizeof(request));
}

void Archive(const uint8_t* data, size_t size)
{
    const std::string archive = fuzz::WriteTempFile("update.pkg", data, size);
    const std::string folder = fuzz::UserDir() + "/staging";
    RUFileUtility::DeleteDirectoryRecusively(folder);
    RUFileUtility::CreateFolderInRootDir(fuzz::UserDir(), "staging");
    RUZipLimits limits;
    limits.maxEntries = 64;
    limits.maxUnpackedBytes = 1 << 20;
    RUZipUtility::UnZip(archive, folder, limits);
    // Nothing was written beside the folder.
    for (const std::string& path : RUFileUtility::GenerateFileList(fuzz::UserDir()))
        if (path.compare(0, folder.size() + 1, folder + "/") != 0)
            std::abort();
    RUFileUtility::DeleteDirectoryRecusively(folder);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartProcess();
    fuzz::Input input(data, size);
    const uint8_t mode = input.Byte();
    const std::string rest = input.Rest();
    switch (mode % 3) {
    case 0: Reply(rest); break;
    case 1: Version(rest); break;
    default: Archive(reinterpret_cast<const uint8_t*>(rest.data()), rest.size()); break;
    }
    return 0;
}
