/*
 * Tests how a deployment's product list becomes what the store sells. The plain tests hand JSON to
 * the reader and compare the products and the refusal texts. The fixture tests go further: a
 * deploy setting is read into the default catalogue, a products request is started, and its answer
 * comes back through a main loop to the fixture, which acts as the delegate. Catalogue, setting,
 * log capture and loops are shared by the whole process, so the fixture resets them around its
 * tests.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Debug.h"
#include "DeploySettings.h"
#include "SdkRunLoop.h"
#include "SdkStoreMainLoop.h"
#include "StoreMainLoop.h"
#include "StoreProductsRequest.h"

namespace {

using nlohmann::json;

struct ProductEntryCase
{
    const char* name;
    json entry;
    const char* refusal; // nullptr: the entry is sold
};

// One entry at a time: what a deployment may write, and what it gets wrong.
TEST(DeployedProducts, EachEntryIsSoldOrRefusedWithItsReason)
{
    // nlohmann::json makes an object of a brace list whose elements are all pairs that begin with
    // a string, so the rows of keys and values are tables. Zero is the lowest price accepted, and
    // true is refused although C++ would convert it to 1.
    const ProductEntryCase cases[] = {
        {"usual", {{"id", "lumora.diamonds.60"}, {"price", 0.99}, {"locale", "en_US"}}, nullptr},
        {"whole price", {{"id", "p.yen"}, {"price", 120}, {"locale", "ja_JP"}}, nullptr},
        {"free", {{"id", "p.free"}, {"price", 0}, {"locale", "en_US"}}, nullptr},
        {"locale the store cannot format", {{"id", "p.x"}, {"price", 1.5}, {"locale", "xx_XX"}}, nullptr},
        {"extra keys", {{"id", "p.e"}, {"price", 1}, {"locale", "en_US"}, {"note", "x"}}, nullptr},
        {"a text", "lumora.diamonds.60", "entry 0: not a table"},
        {"a list", json::array({"p", 0.99, "en_US"}), "entry 0: not a table"},
        {"null", nullptr, "entry 0: not a table"},
        {"no id", {{"price", 0.99}, {"locale", "en_US"}}, "entry 0: no product id"},
        {"empty id", {{"id", ""}, {"price", 0.99}, {"locale", "en_US"}}, "entry 0: no product id"},
        {"numeric id", {{"id", 60}, {"price", 0.99}, {"locale", "en_US"}}, "entry 0: no product id"},
        {"no price", {{"id", "p"}, {"locale", "en_US"}}, "entry 0: p: the price is no number of zero or more"},
        {"price as text", {{"id", "p"}, {"price", "0.99"}, {"locale", "en_US"}},
         "entry 0: p: the price is no number of zero or more"},
        {"negative price", {{"id", "p"}, {"price", -0.01}, {"locale", "en_US"}},
         "entry 0: p: the price is no number of zero or more"},
        {"price true", {{"id", "p"}, {"price", true}, {"locale", "en_US"}},
         "entry 0: p: the price is no number of zero or more"},
        {"no locale", {{"id", "p"}, {"price", 0.99}}, "entry 0: p: no price locale"},
        {"empty locale", {{"id", "p"}, {"price", 0.99}, {"locale", ""}}, "entry 0: p: no price locale"},
        {"numeric locale", {{"id", "p"}, {"price", 0.99}, {"locale", 1033}}, "entry 0: p: no price locale"},
    };
    for (const ProductEntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> refusals;
        // Wrapped as the only element of a list, which is why the expected texts say entry 0.
        const std::vector<StoreProduct> products = StoreCatalogue::ReadProducts(json::array({c.entry}), refusals);
        // The entry's fields are read only when it is sold, since a refused one may lack them or
        // be no object at all.
        if (c.refusal == nullptr) {
            EXPECT_TRUE(refusals.empty()) << (refusals.empty() ? "" : refusals[0]);
            ASSERT_EQ(products.size(), 1u);
            EXPECT_EQ(products[0].identifier, c.entry["id"].get<std::string>());
            EXPECT_DOUBLE_EQ(products[0].price, c.entry["price"].get<double>());
            EXPECT_EQ(products[0].priceLocale, c.entry["locale"].get<std::string>());
        } else {
            EXPECT_TRUE(products.empty());
            ASSERT_EQ(refusals.size(), 1u);
            EXPECT_EQ(refusals[0], c.refusal);
        }
    }
}

// A bad entry costs only itself: the ones after it are still sold, a
// repeated id keeps the first price, and a value that is no list sells
// nothing.
TEST(DeployedProducts, BadEntriesLeaveTheRestOfTheList)
{
    std::vector<std::string> refusals;
    // Entries 0 and 3 are sold, 1 has a negative price and 2 repeats the id of 0. Refusals count
    // places in the whole list from zero, refused entries included.
    const json list = json::parse(R"([
        {"id": "a", "price": 0.99, "locale": "en_US"},
        {"id": "b", "price": -1, "locale": "en_US"},
        {"id": "a", "price": 9.99, "locale": "en_US"},
        {"id": "c", "price": 500, "locale": "ja_JP"}
    ])");
    const std::vector<StoreProduct> products = StoreCatalogue::ReadProducts(list, refusals);
    ASSERT_EQ(products.size(), 2u);
    EXPECT_EQ(products[0].identifier, "a");
    EXPECT_DOUBLE_EQ(products[0].price, 0.99);
    EXPECT_EQ(products[1].identifier, "c");
    EXPECT_EQ(refusals, (std::vector<std::string>{"entry 1: b: the price is no number of zero or more",
                                                  "entry 2: a: listed twice"}));

    struct WholeCase
    {
        json value;
        std::vector<std::string> refusals;
    };
    // Null and an empty list sell nothing and give no refusal; an object or a text is a mistake
    // and gives one refusal without an entry number, even if the object would be a good entry.
    const WholeCase wholes[] = {
        {nullptr, {}},
        {json::array(), {}},
        {json::object({{"id", "a"}, {"price", 1}, {"locale", "en_US"}}), {"not a list of products"}},
        {"lumora.diamonds.60", {"not a list of products"}},
    };
    for (const WholeCase& whole : wholes) {
        SCOPED_TRACE(whole.value.dump());
        std::vector<std::string> got;
        EXPECT_TRUE(StoreCatalogue::ReadProducts(whole.value, got).empty());
        EXPECT_EQ(got, whole.refusals);
    }
}

class DeployedProductsCatalogue : public ::testing::Test, public StoreProductsRequestDelegate
{
protected:
    void SetUp() override
    {
        SdkRunLoop::ResetMain();
        SdkStoreMainLoop::InstallForProcess();
        StoreCatalogue::ResetDefault();
    }
    void TearDown() override
    {
        // A test may have installed a loop that lives on its own stack, or none at all, so the
        // store is first pointed at the lasting one again.
        SdkStoreMainLoop::InstallForProcess();
        Debug::SetCapture(false);
        DeploySettings::Set(StoreCatalogue::PRODUCTS_SETTING, nullptr);
        StoreCatalogue::ResetDefault();
        SdkRunLoop::ResetMain();
    }
    void ProductsRequestDidReceiveResponse(StoreProductsRequest&, const StoreProductsResponse& answer) override
    {
        // Copied because the test reads the answer after the callback has returned; the counter
        // shows a missing or repeated answer.
        response = answer;
        ++responses;
    }
    StoreProductsResponse response;
    int responses = 0;
};

// The deployment's list reaches the catalogue the store answers from; each
// refused entry is one warning naming the setting, and the store still runs.
TEST_F(DeployedProductsCatalogue, StoreAnswersWithTheDeployedPricesAndLogsRefusals)
{
    // Two entries are good, the third has no price and the fourth is a number, so 2 are added and
    // the log names entries 2 and 3.
    DeploySettings::Set(StoreCatalogue::PRODUCTS_SETTING, json::parse(R"([
        {"id": "lumora.diamonds.60", "price": 0.99, "locale": "en_US"},
        {"id": "lumora.diamonds.300", "price": 500, "locale": "ja_JP"},
        {"id": "lumora.diamonds.980"},
        17
    ])"));
    Debug::SetCapture(true);
    EXPECT_EQ(StoreCatalogue::Default().AddDeployedProducts(), 2u);
    const std::string log = Debug::TakeCaptured();
    EXPECT_NE(log.find("warning: store: setting store.products refused, entry 2: lumora.diamonds.980: the price is "
                       "no number of zero or more\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("warning: store: setting store.products refused, entry 3: not a table\n"), std::string::npos)
        << log;

    StoreProductsRequest request({"lumora.diamonds.60", "lumora.diamonds.300", "lumora.diamonds.980"}, this);
    request.Start();
    // Start only posts the answer; the delegate hears nothing until the loop runs.
    SdkRunLoop::Main().RunDue();
    ASSERT_EQ(responses, 1);
    ASSERT_EQ(response.products.size(), 2u);
    // The answer is ordered by id as text, not as asked: 300 comes before 60 because '3' sorts
    // before '6'.
    EXPECT_EQ(response.products[0].identifier, "lumora.diamonds.300");
    // The literal is split after the yen sign, because a hex escape would otherwise take the
    // digits of 500 as part of itself.
    EXPECT_EQ(FormatStorePrice(float(response.products[0].price), response.products[0].priceLocale), "\xC2\xA5" "500");
    EXPECT_EQ(response.products[1].identifier, "lumora.diamonds.60");
    EXPECT_EQ(FormatStorePrice(float(response.products[1].price), response.products[1].priceLocale), "$0.99");
    EXPECT_EQ(response.invalidIdentifiers, std::vector<std::string>{"lumora.diamonds.980"});
}

// A deployment that lists nothing leaves the catalogue as it was, silently.
TEST_F(DeployedProductsCatalogue, NoSettingAddsNothing)
{
    StoreCatalogue::Default().AddProduct({"kept", 1.0, "en_US"});
    DeploySettings::Set(StoreCatalogue::PRODUCTS_SETTING, nullptr);
    Debug::SetCapture(true);
    EXPECT_EQ(StoreCatalogue::Default().AddDeployedProducts(), 0u);
    EXPECT_EQ(Debug::TakeCaptured().find("warning"), std::string::npos);
    EXPECT_NE(StoreCatalogue::Default().Find("kept"), nullptr);
}

// The store answers on the loop its host installs, at that loop's next
// pass; with none installed the answer is dropped with an error.
TEST_F(DeployedProductsCatalogue, AnswersRunOnTheInstalledMainLoop)
{
    // Keeps posted calls so the test can run them by hand; its timers never fire.
    struct PostedOnly : StoreMainLoop
    {
        void Post(std::function<void()> call) override { posted.push_back(std::move(call)); }
        TimerId AddTimer(double, std::function<void()>) override { return 0; }
        void CancelTimer(TimerId) override {}
        std::vector<std::function<void()>> posted;
    } loop;
    StoreCatalogue::Default().AddProduct({"kept", 1.0, "en_US"});
    // Installed by pointer before the request starts, so the object has to live until another loop
    // is installed.
    StoreMainLoop::Install(&loop);
    StoreProductsRequest request({"kept"}, this);
    request.Start();
    SdkRunLoop::Main().RunDue();
    EXPECT_EQ(responses, 0) << "the SDKs' loop is not the store's";
    ASSERT_EQ(loop.posted.size(), 1u);
    // Running the kept call delivers the answer, which shows that the delegate is called from the
    // loop and not from Start.
    loop.posted[0]();
    ASSERT_EQ(responses, 1);
    ASSERT_EQ(response.products.size(), 1u);

    StoreMainLoop::Install(nullptr);
    // The error is logged during Start, without a loop pass, so capture has to be on before it.
    Debug::SetCapture(true);
    StoreProductsRequest unanswered({"kept"}, this);
    unanswered.Start();
    EXPECT_NE(Debug::TakeCaptured().find("error: store: no main loop installed"), std::string::npos);
    EXPECT_EQ(responses, 1);
}

} // namespace
