// Stores events with OrvikStore::storeEvent and, in the same run, appends
// the same texts to a file with one write and fdatasync each. Events waiting
// on the store's queue share a transaction, so the store must keep at least
// half the pace of the durable append (ratio: store over append).

#include "BenchUtil.h"
#include "OrvikStore.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kEvents = 10000;
constexpr int kSmokeEvents = 500;
constexpr int kRounds = 3;

class BenchEvent : public OrvikStorableEvent
{
public:
    BenchEvent(std::string text, uint32_t ts) : m_text(std::move(text)), m_ts(ts) {}
    std::string toJsonString() const override { return m_text; }
    uint32_t ts() const override { return m_ts; }

private:
    std::string m_text;
    uint32_t m_ts;
};

std::vector<std::string> MakeTexts(int count)
{
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i)
        texts.push_back(R"({"ts":)" + std::to_string(1765500000 + i) +
                        R"(,"si":12345,"mc":"00AABBCCDDEE","ui":"dev",)" + R"("et":1000,"ei":"event_)" +
                        std::to_string(i % 37) + R"(","kv":{"seq":")" + std::to_string(i) + R"("}})");
    return texts;
}

// Seconds until every completion ran; `stored` gets the rows counted after.
double StoreSide(const std::vector<std::string>& texts, uint32_t& stored, bool& readsBack)
{
    OrvikStore::destroyInstance();
    std::filesystem::remove(OrvikStore::getInstance().dbFilePath());
    OrvikStore::destroyInstance();
    OrvikStore& store = OrvikStore::getInstance();
    OrvikStoreSettings settings;
    settings.maxStoreEventCount = uint32_t(texts.size()) + 1;
    settings.maxLoadEventCount = uint32_t(texts.size());
    store.setSettings(settings);
    store.waitUntilIdle();

    std::mutex lock;
    std::condition_variable done;
    size_t completed = 0;
    const Clock::time_point start = Clock::now();
    for (size_t i = 0; i < texts.size(); ++i)
        store.storeEvent(std::make_shared<BenchEvent>(texts[i], uint32_t(i)), [&] {
            std::lock_guard<std::mutex> guard(lock);
            if (++completed == texts.size())
                done.notify_one();
        });
    {
        std::unique_lock<std::mutex> guard(lock);
        done.wait(guard, [&] { return completed == texts.size(); });
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    store.waitUntilIdle();
    stored = store.getStoredEventsNum();
    std::vector<OrvikStoreEvent> back;
    store.loadCachedEvents(back);
    readsBack = back.size() == texts.size();
    for (size_t i = 0; readsBack && i < back.size(); ++i)
        readsBack = back[i].content == texts[i];
    return seconds;
}

double AppendSide(const std::string& file, const std::vector<std::string>& texts, off_t& size)
{
    std::filesystem::remove(file);
    size = -1;
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    bool ok = true;
    off_t expected = 0;
    const Clock::time_point start = Clock::now();
    for (const std::string& text : texts) {
        std::string line = text + "\n";
        expected += off_t(line.size());
        ok = ok && write(fd, line.data(), line.size()) == ssize_t(line.size()) && fdatasync(fd) == 0;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    close(fd);
    if (ok && std::filesystem::file_size(file) == uintmax_t(expected))
        size = expected;
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = SmokeRun(argc, argv);
    const int events = smoke ? kSmokeEvents : kEvents;
    const int rounds = smoke ? 1 : kRounds;

    std::string folder = (std::filesystem::temp_directory_path() / "lumora-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    setenv("LUMORA_HOME", folder.c_str(), 1);
    const std::vector<std::string> texts = MakeTexts(events);
    const std::string appendFile = folder + "/append.log";

    int status = 0;
    std::vector<double> storeRates, appendRates, ratios;
    for (int round = 0; round < rounds; ++round) {
        uint32_t stored = 0;
        bool readsBack = false;
        off_t size = 0;
        const double storeSeconds = StoreSide(texts, stored, readsBack);
        const double appendSeconds = AppendSide(appendFile, texts, size);
        if (stored != uint32_t(events) || !readsBack || size < 0 || storeSeconds <= 0 || appendSeconds <= 0) {
            std::fprintf(stderr, "round %d: store holds %u events (%s), append %s\n", round, stored,
                         readsBack ? "reading back" : "not reading back", size < 0 ? "failed" : "ok");
            status = 1;
            break;
        }
        storeRates.push_back(events / storeSeconds);
        appendRates.push_back(events / appendSeconds);
        ratios.push_back(appendSeconds / storeSeconds);
    }
    OrvikStore::destroyInstance();
    std::filesystem::remove_all(folder);
    if (status != 0)
        return status;

    std::printf("%d events, median of %d rounds\n", events, rounds);
    std::printf("storeEvent: %.0f events/s\n", Median(storeRates));
    std::printf("write + fdatasync per event: %.0f events/s\n", Median(appendRates));
    std::printf("ratio: %.2f\n", Median(ratios));
    return Median(ratios) >= 0.5 || smoke ? 0 : 1;
}
