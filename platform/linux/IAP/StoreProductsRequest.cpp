/*
 * Answers requests for product ids from a catalogue held in memory, and formats prices for
 * display. A started request goes to the catalogue, which posts the answer to the main loop or,
 * while held, keeps it until ReleaseAnswers; the request then looks up its ids and gives the
 * delegate those found and those not. The catalogue is filled by AddProduct or from a deployment
 * setting whose entries are checked one by one. Since requests are kept by raw pointer, each
 * shares a flag that tells a late answer whether its request still exists.
 */
#include "StoreProductsRequest.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "DeploySettings.h"
#include "Log.h"
#include "StoreMainLoop.h"

namespace {

std::unique_ptr<StoreCatalogue> s_catalogue;

struct LocaleFormat
{
    const char* locale;
    // Joined to the number as it is, so a sign that follows the number brings its own space.
    const char* sign;
    bool signFirst;
    const char* group;
    const char* decimal;
    int decimals;
};

// The locales the stand-in store prices in.
const LocaleFormat kLocales[] = {
    {"en_US", "$", true, ",", ".", 2},
    {"en_GB", "\xC2\xA3", true, ",", ".", 2},            // £
    {"de_DE", " \xE2\x82\xAC", false, ".", ",", 2},       // €
    {"fr_FR", " \xE2\x82\xAC", false, "\xE2\x80\xAF", ",", 2},
    {"ja_JP", "\xC2\xA5", true, ",", ".", 0},            // ¥
    {"zh_CN", "\xEF\xBF\xA5", true, ",", ".", 2},        // fullwidth ￥
};

// The whole part grouped by thousands.
std::string Grouped(unsigned long long whole, const char* group)
{
    std::string digits = std::to_string(whole);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // True where the digits left are a multiple of three: "1234567" is split before index 1
        // (six left) and index 4 (three left), giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += group;
        out += digits[i];
    }
    return out;
}

} // namespace

std::string FormatStorePrice(float price, const std::string& locale)
{
    const LocaleFormat* format = nullptr;
    for (const LocaleFormat& entry : kLocales) {
        if (locale == entry.locale)
            format = &entry;
    }
    // Comes before both ways of formatting, so a negative, infinite or NaN price is shown as zero
    // and the unsigned conversion below never gets one.
    if (!std::isfinite(price) || price < 0.0f)
        price = 0.0f;
    if (format == nullptr) {
        char plain[64];
        std::snprintf(plain, sizeof(plain), "%.2f", double(price));
        return plain;
    }
    const double scale = std::pow(10.0, format->decimals);
    // Rounded to the smallest unit before the split, so a carry reaches the whole part: 1.999
    // becomes 200 units and shows as 2.00. In de_DE, 1234.5 becomes 123450 units, split into
    // "1.234" and "50".
    const unsigned long long units = static_cast<unsigned long long>(std::llround(double(price) * scale));
    std::string number = Grouped(units / static_cast<unsigned long long>(scale), format->group);
    if (format->decimals > 0) {
        std::string fraction = std::to_string(units % static_cast<unsigned long long>(scale));
        // As text the remainder has lost its leading zeros: 6.05 is 605 units, the remainder 5,
        // padded to "05". The min keeps the unsigned subtraction from wrapping.
        fraction.insert(0, size_t(format->decimals) - std::min(fraction.size(), size_t(format->decimals)), '0');
        number += format->decimal;
        number += fraction;
    }
    return format->signFirst ? format->sign + number : number + format->sign;
}

// ---------------------------------------------------------------- catalogue

StoreCatalogue& StoreCatalogue::Default()
{
    if (!s_catalogue)
        s_catalogue = std::make_unique<StoreCatalogue>();
    return *s_catalogue;
}

void StoreCatalogue::ResetDefault()
{
    s_catalogue.reset();
}

std::vector<StoreProduct> StoreCatalogue::ReadProducts(const nlohmann::json& list, std::vector<std::string>& refusals)
{
    std::vector<StoreProduct> products;
    if (list.is_null())
        return products;
    if (!list.is_array()) {
        refusals.push_back("not a list of products");
        return products;
    }
    std::set<std::string> seen;
    for (size_t index = 0; index < list.size(); ++index) {
        const nlohmann::json& entry = list[index];
        const std::string where = "entry " + std::to_string(index) + ": ";
        if (!entry.is_object()) {
            refusals.push_back(where + "not a table");
            continue;
        }
        auto id = entry.find("id");
        auto price = entry.find("price");
        auto locale = entry.find("locale");
        if (id == entry.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) {
            refusals.push_back(where + "no product id");
            continue;
        }
        const std::string& identifier = id->get_ref<const std::string&>();
        if (price == entry.end() || !price->is_number() || !std::isfinite(price->get<double>()) ||
            price->get<double>() < 0.0) {
            refusals.push_back(where + identifier + ": the price is no number of zero or more");
            continue;
        }
        if (locale == entry.end() || !locale->is_string() || locale->get_ref<const std::string&>().empty()) {
            refusals.push_back(where + identifier + ": no price locale");
            continue;
        }
        // Checked last, so only an accepted entry claims its id: a refused one does not block a
        // later good entry with the same id, and of two good ones the first is kept.
        if (!seen.insert(identifier).second) {
            refusals.push_back(where + identifier + ": listed twice");
            continue;
        }
        products.push_back({identifier, price->get<double>(), locale->get<std::string>()});
    }
    return products;
}

size_t StoreCatalogue::AddDeployedProducts()
{
    std::vector<std::string> refusals;
    const std::vector<StoreProduct> products = ReadProducts(DeploySettings::GetJson(PRODUCTS_SETTING), refusals);
    for (const std::string& refusal : refusals)
        Log::Warning("store: setting %s refused, %s", PRODUCTS_SETTING, refusal.c_str());
    // A product whose id is already in the catalogue is replaced, and still counts in the number
    // returned.
    for (const StoreProduct& product : products)
        AddProduct(product);
    return products.size();
}

void StoreCatalogue::AddProduct(const StoreProduct& product)
{
    m_products[product.identifier] = product;
}

void StoreCatalogue::Clear()
{
    m_products.clear();
}

// The pointer leads into the map: it holds until Clear or the end of the catalogue, and AddProduct
// for the same id changes what it shows.
const StoreProduct* StoreCatalogue::Find(const std::string& identifier) const
{
    auto found = m_products.find(identifier);
    return found != m_products.end() ? &found->second : nullptr;
}

void StoreCatalogue::Answer(StoreProductsRequest* request)
{
    if (m_hold) {
        // The two lists run in parallel, index by index, and must grow and empty together. The
        // flag is held weakly, so it does not outlast a deleted request here.
        m_held.push_back(request);
        m_heldAlive.push_back(request->m_alive);
        return;
    }
    std::shared_ptr<bool> alive = request->m_alive;
    StoreMainLoop::Get().Post([request, alive] {
        if (*alive)
            request->Respond();
    });
}

void StoreCatalogue::ReleaseAnswers()
{
    // Lowered before the loop, or Answer would put each request straight back on the held list.
    m_hold = false;
    std::vector<StoreProductsRequest*> held;
    std::vector<std::weak_ptr<bool>> alive;
    held.swap(m_held);
    alive.swap(m_heldAlive);
    for (size_t i = 0; i < held.size(); ++i) {
        // No flag left, or a false one, means the request was deleted while it waited, and its
        // pointer must not be used.
        if (std::shared_ptr<bool> live = alive[i].lock())
            if (*live)
                Answer(held[i]);
    }
}

// ---------------------------------------------------------------- request

StoreProductsRequest::StoreProductsRequest(std::set<std::string> identifiers, StoreProductsRequestDelegate* delegate)
    : m_identifiers(std::move(identifiers)), m_delegate(delegate)
{
}

// An answer already posted shares the flag, finds it false and leaves the request alone.
StoreProductsRequest::~StoreProductsRequest()
{
    *m_alive = false;
}

void StoreProductsRequest::Start()
{
    StoreCatalogue::Default().Answer(this);
}

void StoreProductsRequest::Respond()
{
    StoreProductsResponse response;
    for (const std::string& identifier : m_identifiers) {
        // Looked up when the answer runs, not at Start, so products added in between are found.
        // The ids come from a sorted set, which puts both lists in id order.
        if (const StoreProduct* product = StoreCatalogue::Default().Find(identifier))
            response.products.push_back(*product);
        else
            response.invalidIdentifiers.push_back(identifier);
    }
    // Kept as the last step, with the response a local, so nothing here touches the request again
    // if the delegate deletes it during the call.
    if (m_delegate != nullptr)
        m_delegate->ProductsRequestDidReceiveResponse(*this, response);
}
