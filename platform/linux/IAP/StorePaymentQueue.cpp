/*
 * Plays each payment through a list of states and posts every change to the main loop, where the
 * observers are told. Transactions are held for the life of the queue, so raw pointers to them may
 * travel through posted calls; a shared flag that the destructor clears keeps those calls off a
 * queue that has gone. A purchase is saved before the observers hear of it and leaves the file
 * when it is finished. A new queue reads that file in its constructor and hands the leftovers over
 * when the first observer is added.
 */
#include "StorePaymentQueue.h"

#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "AtomicFile.h"
#include "Debug.h"
#include "LinuxPaths.h"
#include "StoreMainLoop.h"

namespace {

std::unique_ptr<StorePaymentQueue> s_default;

// The file holds a few receipts; a larger one is not ours.
constexpr size_t kMaxFileBytes = 1u << 20;
constexpr unsigned int kSecretFileMode = 0600;
constexpr const char* kTransactionPrefix = "lumora-store.";

// A transaction id that no other payment ever had, whatever became of the
// queue's file: the server credits each transaction id once, so an id that
// came again (a counter started anew after the file was lost) would be a
// purchase paid and never credited. 128 random bits; should the kernel
// have none to give, the clock, the process and a count stand in.
std::string NewTransactionId()
{
    uint64_t bits[2] = {0, 0};
    // Anything but the full 16 bytes counts as a failure, and both halves are then filled anew.
    if (getrandom(bits, sizeof(bits), 0) != ssize_t(sizeof(bits))) {
        static uint64_t s_count = 0;
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        bits[0] = uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
        // The process id takes the high half and the count the low one, so two ids made within one
        // clock tick still differ.
        bits[1] = (uint64_t(getpid()) << 32) ^ ++s_count;
    }
    // Two numbers of 16 zero-padded hex digits each, plus the closing null.
    char hex[33];
    std::snprintf(hex, sizeof(hex), "%016llx%016llx", static_cast<unsigned long long>(bits[0]),
                  static_cast<unsigned long long>(bits[1]));
    return kTransactionPrefix + std::string(hex);
}

} // namespace

StorePaymentQueue& StorePaymentQueue::Default()
{
    if (!s_default)
        s_default = std::make_unique<StorePaymentQueue>();
    return *s_default;
}

StorePaymentQueue* StorePaymentQueue::PeekDefault()
{
    return s_default.get();
}

// References to the old queue and pointers to its transactions are dead after this; the next
// Default() makes a queue that reads the file again.
void StorePaymentQueue::ResetDefault()
{
    s_default.reset();
}

StorePaymentQueue::StorePaymentQueue()
{
    Load();
}

// Posted calls hold their own share of the flag, so they can still read it after the queue is gone
// and return before touching a member.
StorePaymentQueue::~StorePaymentQueue()
{
    *m_alive = false;
}

std::string StorePaymentQueue::UnfinishedPath()
{
    return LinuxPaths::Join(LinuxPaths::UserDir(), UNFINISHED_FILE);
}

void StorePaymentQueue::AddTransactionObserver(StoreTransactionObserver* observer)
{
    if (observer == nullptr || std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end())
        return;
    m_observers.push_back(observer);
    if (m_redelivered)
        return;
    // Set even when nothing is waiting, so the leftovers are gathered once per queue. The
    // observers are looked up when the posted call runs, so one added before that pass hears of
    // them too.
    m_redelivered = true;
    std::vector<StoreTransaction*> unfinished;
    for (const auto& transaction : m_transactions) {
        if (!transaction->finished && transaction->state == StoreTransaction::PURCHASED)
            unfinished.push_back(transaction.get());
    }
    if (!unfinished.empty())
        Deliver(unfinished);
}

void StorePaymentQueue::RemoveTransactionObserver(StoreTransactionObserver* observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

void StorePaymentQueue::SetPaymentScript(const std::string& productId, const std::vector<Step>& steps)
{
    m_scripts[productId] = steps;
}

void StorePaymentQueue::AddPayment(const std::string& productId)
{
    auto transaction = std::make_unique<StoreTransaction>();
    transaction->identifier = NewTransactionId();
    transaction->productId = productId;
    StoreTransaction* added = transaction.get();
    m_transactions.push_back(std::move(transaction));

    auto script = m_scripts.find(productId);
    // A product without a script gets one default Step, which is PURCHASED. A script set to an
    // empty list leaves the payment at PURCHASING.
    std::vector<Step> steps = script != m_scripts.end() ? script->second : std::vector<Step>{Step()};
    // Posted ahead of the steps: the call carries a pointer and the state is read only when it
    // runs, so on a loop that keeps the order of posts the observers see PURCHASING first.
    Deliver({added});
    for (const Step& step : steps) {
        std::shared_ptr<bool> alive = m_alive;
        StoreMainLoop::Get().Post([this, alive, added, step] {
            if (!*alive)
                return;
            added->state = step.state;
            // Cleared for other states, so a script of FAILED and then PURCHASED leaves no old
            // error code on the purchase.
            added->errorCode = step.state == StoreTransaction::FAILED ? step.errorCode : 0;
            if (step.state == StoreTransaction::PURCHASED) {
                added->receipt = "lumora-store-receipt;" + added->identifier + ";" + added->productId;
                // Saved before Notify: if the process ends before an observer has finished the
                // purchase, the next one can load it and deliver it again.
                Save();
            }
            Notify({added});
        });
    }
}

void StorePaymentQueue::Deliver(std::vector<StoreTransaction*> transactions)
{
    std::shared_ptr<bool> alive = m_alive;
    StoreMainLoop::Get().Post([this, alive, transactions] {
        if (*alive)
            Notify(transactions);
    });
}

void StorePaymentQueue::Notify(const std::vector<StoreTransaction*>& transactions)
{
    // An observer may remove itself while it is told.
    const std::vector<StoreTransactionObserver*> observers = m_observers;
    for (StoreTransactionObserver* observer : observers)
        observer->PaymentQueueUpdatedTransactions(*this, transactions);
}

void StorePaymentQueue::FinishTransaction(StoreTransaction* transaction)
{
    for (const auto& held : m_transactions) {
        // Matched by address without reading through the pointer given, so a null or unknown one
        // simply finds no match.
        if (held.get() != transaction || held->finished)
            continue;
        held->finished = true;
        Save();
        return;
    }
}

std::vector<const StoreTransaction*> StorePaymentQueue::UnfinishedTransactions() const
{
    std::vector<const StoreTransaction*> unfinished;
    for (const auto& transaction : m_transactions) {
        if (!transaction->finished && transaction->state == StoreTransaction::PURCHASED)
            unfinished.push_back(transaction.get());
    }
    return unfinished;
}

void StorePaymentQueue::Save() const
{
    // The whole list is written each time, even when empty; that is how a finished purchase leaves
    // the file.
    nlohmann::json file = {{"unfinished", nlohmann::json::array()}};
    for (const StoreTransaction* transaction : UnfinishedTransactions()) {
        file["unfinished"].push_back(
            {{"id", transaction->identifier}, {"product", transaction->productId}, {"receipt", transaction->receipt}});
    }
    const std::string path = UnfinishedPath();
    // The folder has to exist first, because AtomicFile makes its temporary file beside the
    // target.
    LinuxPaths::MakeDirs(path.substr(0, path.rfind('/')), 0700);
    if (!AtomicFile::Write(path, file.dump(), kSecretFileMode))
        Debug::Trace("StorePaymentQueue: unfinished transactions not saved\n");
}

void StorePaymentQueue::Load()
{
    std::string bytes;
    if (!AtomicFile::Read(UnfinishedPath(), bytes, kMaxFileBytes))
        return;
    // With exceptions turned off, broken text gives a discarded value, which is no object and so
    // ends in the branch below.
    const nlohmann::json file = nlohmann::json::parse(bytes, nullptr, false);
    if (!file.is_object()) {
        Debug::Trace("StorePaymentQueue: unfinished transactions unreadable\n");
        return;
    }
    const nlohmann::json unfinished = file.value("unfinished", nlohmann::json::array());
    if (!unfinished.is_array())
        return;
    for (const nlohmann::json& entry : unfinished) {
        // value() gives null for an absent key, so a missing field and one of the wrong type fail
        // the same check, and only that entry is skipped.
        if (!entry.is_object() || !entry.value("id", nlohmann::json()).is_string() ||
            !entry.value("product", nlohmann::json()).is_string() ||
            !entry.value("receipt", nlohmann::json()).is_string())
            continue;
        auto transaction = std::make_unique<StoreTransaction>();
        transaction->identifier = entry["id"].get<std::string>();
        transaction->productId = entry["product"].get<std::string>();
        transaction->receipt = entry["receipt"].get<std::string>();
        // The file holds purchased transactions only and no state. Left at the default PURCHASING,
        // the entry would be passed over when the leftovers are gathered.
        transaction->state = StoreTransaction::PURCHASED;
        m_transactions.push_back(std::move(transaction));
    }
}
