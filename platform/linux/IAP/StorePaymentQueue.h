#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class StorePaymentQueue;

// One payment as the store reports it. The queue owns it; it stays valid
// until the queue goes away, also after it is finished.
struct StoreTransaction
{
    enum State
    {
        PURCHASING = 0,
        PURCHASED = 1,
        FAILED = 2,
        RESTORED = 3,
    };
    // The error code of a failed payment that the player cancelled.
    static constexpr int ERROR_CANCELLED = 2;

    std::string identifier;
    std::string productId;
    int state = PURCHASING;
    std::string receipt; // the purchase's proof, a text
    int errorCode = 0;   // of a failed payment
    bool finished = false;
};

// Whoever hears of transactions changing state.
class StoreTransactionObserver
{
public:
    virtual ~StoreTransactionObserver() = default;
    virtual void PaymentQueueUpdatedTransactions(StorePaymentQueue& queue,
                                                 const std::vector<StoreTransaction*>& transactions) = 0;
};

// The payment queue of the store stand-in (a store of ours on Linux, in
// place of the platform store). A payment plays its product's script of
// states (by default purchasing, then purchased); every change reaches the
// observers on the main loop the host installs (StoreMainLoop), as a
// platform store calls on the main thread.
//
// Transaction ids are random and so never come again, also after the file
// below was lost: the game server credits each id once.
//
// A purchased transaction stays unfinished until FinishTransaction. The
// unfinished ones, receipts included, are kept in the user folder
// ("Library/Store/unfinishedTransactions.json", mode 0600, replaced
// atomically) and delivered again, as purchased, to the first observer of
// the next process.
class StorePaymentQueue
{
public:
    struct Step
    {
        int state = StoreTransaction::PURCHASED;
        int errorCode = 0; // for a failed state
    };

    static constexpr const char* UNFINISHED_FILE = "Library/Store/unfinishedTransactions.json";

    // The process-wide queue, made on first use; its unfinished
    // transactions are read then.
    static StorePaymentQueue& Default();
    // The queue, or null when none was made.
    static StorePaymentQueue* PeekDefault();
    // Drops the queue and its transactions, not the file (tests, and what a
    // restart does).
    static void ResetDefault();

    StorePaymentQueue();
    ~StorePaymentQueue();
    StorePaymentQueue(const StorePaymentQueue&) = delete;
    StorePaymentQueue& operator=(const StorePaymentQueue&) = delete;

    // Adding the first observer delivers the unfinished transactions of
    // earlier runs. Observers are not owned.
    void AddTransactionObserver(StoreTransactionObserver* observer);
    void RemoveTransactionObserver(StoreTransactionObserver* observer);

    bool CanMakePayments() const { return m_canMakePayments; }
    void SetCanMakePayments(bool can) { m_canMakePayments = can; }

    // Starts a payment for the product; its states follow on the run loop.
    void AddPayment(const std::string& productId);
    // Ends the transaction: it is no longer unfinished and leaves the file.
    // Unknown or finished transactions are ignored.
    void FinishTransaction(StoreTransaction* transaction);

    // The states a payment for the product goes through after purchasing.
    void SetPaymentScript(const std::string& productId, const std::vector<Step>& steps);
    std::vector<const StoreTransaction*> UnfinishedTransactions() const;
    static std::string UnfinishedPath();

private:
    // Tells the observers on the run loop's next pass, or at once.
    void Deliver(std::vector<StoreTransaction*> transactions);
    void Notify(const std::vector<StoreTransaction*>& transactions);
    void Save() const;
    void Load();

    bool m_canMakePayments = true;
    std::vector<StoreTransactionObserver*> m_observers;
    std::vector<std::unique_ptr<StoreTransaction>> m_transactions;
    std::map<std::string, std::vector<Step>> m_scripts;
    bool m_redelivered = false;
    // Deliveries posted to the run loop check it: false once the queue
    // has gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
