#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// A product the store sells: its id, its price and the locale the price is
// shown in ("en_US", "ja_JP", ...).
struct StoreProduct
{
    std::string identifier;
    double price = 0.0;
    std::string priceLocale;
};

struct StoreProductsResponse
{
    std::vector<StoreProduct> products;           // by id
    std::vector<std::string> invalidIdentifiers; // ids the store does not sell
};

class StoreProductsRequest;

class StoreProductsRequestDelegate
{
public:
    virtual ~StoreProductsRequestDelegate() = default;
    virtual void ProductsRequestDidReceiveResponse(StoreProductsRequest& request,
                                                   const StoreProductsResponse& response) = 0;
};

// What the store stand-in sells, and how it answers product requests:
// on the main run loop's next pass, or only when the test releases the
// answers (a store that is slow to answer).
class StoreCatalogue
{
public:
    static StoreCatalogue& Default();
    static void ResetDefault();

    // Where a deployment lists what its store sells: a list of tables
    // {"id": "...", "price": 0.99, "locale": "en_US"}.
    static constexpr const char* PRODUCTS_SETTING = "store.products";
    // The products of such a list. An entry that is no table, lacks a
    // non-empty id or locale, has a price that is no finite number of zero
    // or more, or repeats an id, is left out; each refusal, with the
    // entry's index and reason, goes to `refusals`. A value that is no list
    // is refused whole (null: nothing listed, no refusal).
    static std::vector<StoreProduct> ReadProducts(const nlohmann::json& list, std::vector<std::string>& refusals);
    // Adds the deployment's products (PRODUCTS_SETTING) to this catalogue;
    // each refused entry is logged as a warning. The number added.
    size_t AddDeployedProducts();

    void AddProduct(const StoreProduct& product);
    void Clear();
    const StoreProduct* Find(const std::string& identifier) const;

    // While held, answers wait for ReleaseAnswers.
    void HoldAnswers(bool hold) { m_hold = hold; }
    bool HoldsAnswers() const { return m_hold; }
    // Sends every held answer on the run loop.
    void ReleaseAnswers();

private:
    friend class StoreProductsRequest;
    void Answer(StoreProductsRequest* request);

    std::map<std::string, StoreProduct> m_products;
    bool m_hold = false;
    std::vector<std::weak_ptr<bool>> m_heldAlive;
    std::vector<StoreProductsRequest*> m_held;
};

// Asks the store about a set of product ids; the delegate (not owned) gets
// one response. Deleting a request cancels its answer.
class StoreProductsRequest
{
public:
    StoreProductsRequest(std::set<std::string> identifiers, StoreProductsRequestDelegate* delegate);
    ~StoreProductsRequest();
    StoreProductsRequest(const StoreProductsRequest&) = delete;
    StoreProductsRequest& operator=(const StoreProductsRequest&) = delete;

    void Start();

private:
    friend class StoreCatalogue;
    void Respond();

    std::set<std::string> m_identifiers;
    StoreProductsRequestDelegate* m_delegate;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The price as the store shows it in the locale: its currency sign, digit
// grouping and decimals ("$0.99", "1.234,50 €", "¥120", "￥6.00"). An
// unknown locale gets the number with two decimals.
std::string FormatStorePrice(float price, const std::string& locale);
