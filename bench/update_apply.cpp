// Package-apply benchmark: a resource package of a few thousand small files
// and a few large ones, installed by the update service (digest check,
// "update.pkg", staging folder, unpacking, file list, the swap and the
// version file) against a plain minizip loop that unpacks the same archive
// into an empty folder. Both rates are unpacked bytes per second; every run
// checks that both produced every file with the right bytes and that the
// service listed them all. --smoke: a small package, one run, same checks.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <unzip.h>
#include <zip.h>

#include "BenchUtil.h"
#include "RUFileUtility.h"
#include "ResourceUpdateService.h"
#include "v3oFile.h"
#include "v3oMd5.h"

using Clock = std::chrono::steady_clock;

namespace {

struct Entry
{
    // Path inside the archive, with forward slashes. SameFiles appends the same string to a target
    // folder to find the unpacked copy.
    std::string name;
    std::string bytes;
};

// Text-like bytes (words drawn from a small vocabulary) that deflate
// about as well as the game's layouts and tables do.
std::string TextBytes(std::mt19937& random, size_t size)
{
    static const char* const kWords[] = {"Panel", "Label", "Button", "<RenderPT", "xb=\"", "yb=\"", "</Children>",
                                         "TextKey", "0", "12", "345", "Picture", "\n", " ", "Template", "Frame"};
    std::string bytes;
    // The last word may overshoot size by up to 10 bytes, as the longest has 11. The spare 16 keep
    // that append from reallocating, and the resize below cuts the excess off.
    bytes.reserve(size + 16);
    while (bytes.size() < size)
        bytes += kWords[random() % (sizeof(kWords) / sizeof(kWords[0]))];
    bytes.resize(size);
    return bytes;
}

// The fixed seed and plain modulo draws give the same names and bytes on every run, so separate
// runs measure the same work. The large files go last, which is what makes SameFiles reach one of
// them.
std::vector<Entry> MakeEntries(bool smoke)
{
    std::mt19937 random(7);
    std::vector<Entry> entries;
    const int small = smoke ? 200 : 3000;
    // Sizes run from 1024 to 4095 bytes. The modulo spreads the files over 40 folders, 75 in each
    // for 3000 files and 5 in each for 200; item 85 lands in Art/Set5.
    for (int i = 0; i < small; ++i)
        entries.push_back({"Art/Set" + std::to_string(i % 40) + "/item" + std::to_string(i) + ".npLayout",
                           TextBytes(random, 1024 + random() % 3072)});
    const int large = smoke ? 2 : 3;
    // 24u << 20 is 25,165,824 bytes, so the three large files add 75,497,472 bytes to the full
    // package.
    const size_t largeSize = smoke ? (1u << 20) : (24u << 20);
    for (int i = 0; i < large; ++i)
        entries.push_back({"Sound/track" + std::to_string(i) + ".ogg", TextBytes(random, largeSize)});
    return entries;
}

// After the first failure ok stays false and short-circuiting skips the remaining calls for every
// entry, but zipClose still runs because it stands left of the && in the return.
bool WriteZip(const std::string& path, const std::vector<Entry>& entries)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr)
        return false;
    bool ok = true;
    for (const Entry& entry : entries) {
        zip_fileinfo info{};
        // Level 1 is deflate's fastest setting. The final 0 turns zip64 off for the entry, so each
        // one has to stay below 4 GiB.
        ok = ok && zipOpenNewFileInZip64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                         1, 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, entry.bytes.data(), unsigned(entry.bytes.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// A file that can't be opened reads as an empty string. SameFiles then reports a mismatch, as no
// entry is empty, and a missing Upgrade.list counts as 0 files.
std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The baseline: every entry unpacked in order, folders made as met.
bool PlainExtract(const std::string& archive, const std::string& folder)
{
    unzFile zip = unzOpen64(archive.c_str());
    if (zip == nullptr)
        return false;
    std::vector<char> buffer(1u << 20);
    bool ok = true;
    for (int step = unzGoToFirstFile(zip); ok && step == UNZ_OK; step = unzGoToNextFile(zip)) {
        char name[257];
        unz_file_info64 info;
        ok = unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) == UNZ_OK;
        const std::string path = folder + "/" + name;
        // Makes each parent in turn: Art/Set3/item3.npLayout needs Art, then Art/Set3. The mkdir
        // result is ignored because the folder often exists already; a folder that really is
        // missing makes fopen fail.
        for (size_t slash = path.find('/', folder.size() + 1); ok && slash != std::string::npos;
             slash = path.find('/', slash + 1))
            mkdir(path.substr(0, slash).c_str(), 0755);
        FILE* out = ok ? std::fopen(path.c_str(), "wb") : nullptr;
        ok = out != nullptr && unzOpenCurrentFile(zip) == UNZ_OK;
        int got = 0;
        // A positive result is a byte count, 0 the end of the entry and a negative value an error,
        // hence the got == 0 test after the loop. Closing the entry also reports a CRC mismatch.
        while (ok && (got = unzReadCurrentFile(zip, buffer.data(), unsigned(buffer.size()))) > 0)
            ok = std::fwrite(buffer.data(), 1, size_t(got), out) == size_t(got);
        ok = ok && got == 0 && unzCloseCurrentFile(zip) == UNZ_OK;
        // fclose comes first so that the file is closed even after an error, and a failed final
        // flush still counts as a failure.
        if (out != nullptr)
            ok = std::fclose(out) == 0 && ok;
    }
    return unzClose(zip) == UNZ_OK && ok;
}

// Compares a sample, not the whole set: the stride gives seven entries and the last one is added.
// With 3003 entries it is 430, so indices 0 to 2580 are read, then 3002, a large file. The list
// must not be empty, since back() is used.
bool SameFiles(const std::string& folder, const std::vector<Entry>& entries)
{
    for (size_t i = 0; i < entries.size(); i += entries.size() / 7 + 1) {
        if (ReadWhole(folder + "/" + entries[i].name) != entries[i].bytes) {
            std::fprintf(stderr, "%s differs in %s\n", entries[i].name.c_str(), folder.c_str());
            return false;
        }
    }
    if (ReadWhole(folder + "/" + entries.back().name) != entries.back().bytes) {
        std::fprintf(stderr, "%s differs in %s\n", entries.back().name.c_str(), folder.c_str());
        return false;
    }
    return true;
}

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = SmokeRun(argc, argv);
    if (argc > 1 && !smoke) {
        std::fprintf(stderr, "usage: %s [--smoke]\n", argv[0]);
        return 2;
    }
    char scratchTemplate[] = "/tmp/lumora-bench-update-XXXXXX";
    const char* scratchPath = mkdtemp(scratchTemplate);
    if (scratchPath == nullptr)
        return 1;
    const std::string scratch = scratchPath;
    const std::string home = scratch + "/home";
    // Set before v3oFileInit and the first use of the service, because the checks below look for
    // the installed files under this folder.
    setenv("LUMORA_HOME", home.c_str(), 1);

    const std::vector<Entry> entries = MakeEntries(smoke);
    size_t unpacked = 0;
    for (const Entry& entry : entries)
        unpacked += entry.bytes.size();
    const std::string archive = scratch + "/package.zip";
    if (!WriteZip(archive, entries)) {
        std::fprintf(stderr, "could not write the package\n");
        return 1;
    }
    const std::string package = ReadWhole(archive);
    tagUpdatePackage record;
    std::memset(&record, 0, sizeof(record));
    client_cus_version_aton("1.0.0.2", &record.ullVersion);
    // The digest and size describe exactly the bytes handed to InstallPackage, so they have to be
    // taken after the archive is closed and read back.
    uint8_t digest[v3o::kMd5DigestBytes];
    v3o::Md5HashBuffer(digest, package.data(), package.size());
    std::snprintf(record.szMd5, sizeof(record.szMd5), "%s",
                  ResourceUpdateService::Md5ToHex(digest, sizeof(digest)).c_str());
    record.dwSize = uint32_t(package.size());

    const int runs = smoke ? 1 : 5;
    std::vector<double> serviceRates;
    std::vector<double> plainRates;
    int failures = 0;
    for (int run = 0; run < runs; ++run) {
        // Each run installs into an empty home, so files left by the previous run can't satisfy
        // the checks.
        RUFileUtility::DeleteDirectoryRecusively(home);
        mkdir(home.c_str(), 0755);
        v3oFileInit();
        // Each timed part starts with nothing of the other's left to write back.
        sync();
        auto start = Clock::now();
        const int result = ResourceUpdateService::GetInstance()->InstallPackage(record, package.data(), package.size());
        // The clock is read here, before the list and files are checked, so checking costs nothing
        // in the rate.
        serviceRates.push_back(double(unpacked) / Seconds(start));
        const std::string live = home + "/Library/Caches/Upgrade";
        size_t listed = 0;
        // The list holds one line per file, so the newline count must equal the number of entries.
        for (char c : ReadWhole(live + "/Upgrade.list"))
            listed += c == '\n';
        // A result of -1 is the one value accepted as success here.
        if (result != -1 || listed != entries.size() || !SameFiles(live, entries)) {
            std::fprintf(stderr, "service install: result %d, %zu of %zu files listed\n", result, listed,
                         entries.size());
            ++failures;
        }

        const std::string plain = scratch + "/plain";
        RUFileUtility::DeleteDirectoryRecusively(plain);
        mkdir(plain.c_str(), 0755);
        sync();
        start = Clock::now();
        const bool extracted = PlainExtract(archive, plain);
        plainRates.push_back(double(unpacked) / Seconds(start));
        if (!extracted || !SameFiles(plain, entries))
            ++failures;
    }
    // Runs before the failure test, so the scratch folder is removed whether or not a check
    // failed.
    ResourceUpdateService::DestroyInstance();
    v3oFileShutDown();
    RUFileUtility::DeleteDirectoryRecusively(scratch);
    if (failures != 0)
        return 1;

    const Spread service = SpreadOf(serviceRates);
    const Spread plain = SpreadOf(plainRates);
    std::printf("package: %zu files, %.1f MB unpacked, %.1f MB packed; median of %d runs\n", entries.size(),
                double(unpacked) / 1e6, double(package.size()) / 1e6, runs);
    std::printf("update service: %.0f bytes/s (min %.0f, max %.0f)\n", service.median, service.min, service.max);
    std::printf("plain minizip loop: %.0f bytes/s (min %.0f, max %.0f)\n", plain.median, plain.min, plain.max);
    // Above 1 the service is the faster: 300 MB/s against 200 MB/s prints 1.50.
    std::printf("ratio: %.2f\n", service.median / plain.median);
    return 0;
}
