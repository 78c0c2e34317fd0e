/*
 * Checks the JSON written by the statistics events, both which short keys appear and which are
 * left out. Events share an OrvikEventSource for device, network and user data, and FakeSource
 * supplies it from fields a test can change. The source is read when the event is serialised, not
 * when it is built, so several tests alter it and serialise the same event again. Values that are
 * not set leave their key out instead of writing null.
 */
#include "OrvikEvent.h"

#include <gtest/gtest.h>

namespace {

struct FakeSource : OrvikEventSource
{
    Env environment;
    std::optional<std::string> key, mivoText, network;
    int32_t type = 0;
    // Returns a reference to the field, so a later change by the test shows up in events that
    // already hold this source.
    const Env& env() const override { return environment; }
    std::string macAddress() const override { return "AABBCCDDEEFF"; }
    std::optional<std::string> appkey() const override { return key; }
    std::optional<std::string> mivo() const override { return mivoText; }
    std::string channel() const override { return "ch1"; }
    std::optional<std::string> networkType() const override { return network; }
    int32_t userType() const override { return type; }
    nlohmann::json configVersions() const override { return nlohmann::json::parse(R"({"1":{"v":4},"2":{}})"); }
};

nlohmann::json Json(const OrvikEvent& event)
{
    // Parsing makes the comparisons independent of key order and throws if the event wrote invalid
    // JSON.
    return nlohmann::json::parse(event.toJsonString());
}

} // namespace

TEST(OrvikEvent, CommonEntriesAndIdentifierChoice)
{
    auto source = std::make_shared<FakeSource>();
    source->environment.deviceid = "dev";
    OrvikErrorEvent event(1700000000u, source);
    event.setSid(77);
    event.error = "boom";
    event.attr = 1;
    nlohmann::json object = Json(event);
    // Comparing the whole object also proves that nothing more is written, for instance no "ky"
    // while the app key is unset.
    EXPECT_EQ(object, nlohmann::json::parse(
                          R"({"ts":1700000000,"si":77,"mc":"AABBCCDDEEFF","ui":"dev","et":3,"er":"boom","ea":1})"));

    // Once ifa is set it takes the place of deviceid in "ui".
    source->environment.ifa = "01234567-89AB-CDEF-0123-456789ABCDEF";
    source->key = "appkey";
    object = Json(event);
    EXPECT_EQ(object["ui"], "01234567-89AB-CDEF-0123-456789ABCDEF");
    EXPECT_EQ(object["ky"], "appkey");
}

TEST(OrvikEvent, PageViewReferrer)
{
    auto source = std::make_shared<FakeSource>();
    // The page is "home" in each case, so the referrer "home" points to the page itself and is
    // written as "-"; without a referrer "rf" is left out.
    struct Case
    {
        std::optional<std::string> refer;
        std::optional<std::string> expected;
    } cases[] = {
        {std::nullopt, std::nullopt}, {std::string("home"), std::string("-")}, {std::string("a"), std::string("a")}};
    for (const auto& c : cases) {
        OrvikPageView view(1, source);
        view.page = "home";
        view.duration = 5;
        view.refer = c.refer;
        nlohmann::json object = Json(view);
        EXPECT_EQ(object["pi"], "home");
        EXPECT_EQ(object["du"], 5);
        if (c.expected)
            EXPECT_EQ(object["rf"], *c.expected);
        else
            EXPECT_FALSE(object.contains("rf"));
    }
}

TEST(OrvikEvent, CustomEventLeavesOutWhatIsNotSet)
{
    auto source = std::make_shared<FakeSource>();
    OrvikCustomEvent plain(1, source);
    plain.eventID = "buy";
    nlohmann::json object = Json(plain);
    EXPECT_EQ(object["ei"], "buy");
    // An unset duration leaves "du" out instead of writing 0, so a reader can tell the two apart.
    EXPECT_FALSE(object.contains("du"));
    EXPECT_FALSE(object.contains("ar"));
    EXPECT_FALSE(object.contains("kv"));

    OrvikCustomEvent full(1, source);
    full.eventID = "buy";
    full.duration = 3;
    full.kvs = nlohmann::json{{"k", "v"}};
    object = Json(full);
    EXPECT_EQ(object["du"], 3);
    EXPECT_EQ(object["kv"]["k"], "v");
    EXPECT_FALSE(object.contains("ar"));
}

TEST(OrvikEvent, MonitorStatSamplingAndLowBitsOfTime)
{
    auto source = std::make_shared<FakeSource>();
    source->environment.app_version = "1.2";
    OrvikMonitorStatEvent none(1, source);
    EXPECT_FALSE(Json(none).contains("na"));
    // A stat without an interface name writes no "na" either, just like no stat at all.
    none.stat = std::make_shared<OrvikAppMonitorStat>();
    EXPECT_FALSE(Json(none).contains("na"));

    OrvikMonitorStatEvent event(1, source);
    event.stat = std::make_shared<OrvikAppMonitorStat>();
    event.stat->interface = "login";
    // "tm" keeps only the low 32 bits, read as signed: 0x1FFFFFFFE becomes 0xFFFFFFFE, which is
    // -2.
    event.stat->consumedMilliseconds = 0x1FFFFFFFEull;
    nlohmann::json object = Json(event);
    EXPECT_EQ(object["na"], "login");
    // The test sets no sampling, yet 1 is written, and the stat object holds 1 afterwards.
    EXPECT_EQ(object["sp"], 1);
    EXPECT_EQ(event.stat->sampling, 1u);
    EXPECT_EQ(object["tm"], -2);
    EXPECT_EQ(object["av"], "1.2");
    EXPECT_FALSE(object.contains("op"));
    EXPECT_FALSE(object.contains("cn"));
}

TEST(OrvikEvent, SessionEnvironmentObject)
{
    auto source = std::make_shared<FakeSource>();
    source->environment.platform = "Linux";
    source->environment.mccmnc = "46000";
    source->environment.jailbroken = true;
    source->network = "WIFI";
    source->type = 3;
    OrvikSessionEnv event(1, source);
    nlohmann::json object = Json(event);
    // The environment values are nested under "ev", while "ut", "jb" and "cfg" stay at the top
    // level of the event.
    EXPECT_EQ(object["et"], 2);
    EXPECT_EQ(object["ev"]["os"], 2);
    EXPECT_EQ(object["ev"]["sv"], "1.0.0");
    EXPECT_EQ(object["ev"]["pl"], "Linux");
    EXPECT_EQ(object["ev"]["op"], "46000");
    EXPECT_EQ(object["ev"]["cn"], "WIFI");
    EXPECT_EQ(object["ev"]["ch"], "ch1");
    EXPECT_EQ(object["ut"], 3);
    EXPECT_EQ(object["jb"], 1);
    EXPECT_EQ(object["cfg"]["1"]["v"], 4);

    // The same event is serialised again. The two cleared optionals drop out of "ev", and a false
    // jailbroken removes "jb" instead of writing 0.
    source->environment.mccmnc.reset();
    source->environment.jailbroken = false;
    source->network.reset();
    object = Json(event);
    EXPECT_FALSE(object["ev"].contains("op"));
    EXPECT_FALSE(object["ev"].contains("cn"));
    EXPECT_FALSE(object.contains("jb"));
}

TEST(OrvikEvent, AdditionCarriesMivoOnlyWhenSet)
{
    auto source = std::make_shared<FakeSource>();
    OrvikAdditionEvent event(1, source);
    EXPECT_EQ(Json(event)["et"], 1001);
    EXPECT_FALSE(Json(event).contains("mivo"));
    // Set after the event was built, and still part of its next serialisation.
    source->mivoText = "m";
    EXPECT_EQ(Json(event)["mivo"], "m");
}
