/*
 * Covers turning chat requests and responses into property-list records with ReqToData and
 * RespToData, and reading records back with DataToReq, DataToResp and authRequest. Size limits are
 * tested at their edge, with the last accepted length next to the first refused one. The number
 * fields checked in written records are decimal strings, and file bytes travel in the separate
 * fileData member.
 */
#include "AppCommunicateData.h"
#include "AtomicFile.h"

#include <gtest/gtest.h>

namespace {

// EXPECT_TRUE is used because ASSERT_TRUE cannot return from a function that has a result; if the
// fixture cannot be read, the test goes on with whatever was read.
SharingBytes Thumb32768()
{
    std::string bytes;
    EXPECT_TRUE(AtomicFile::Read(std::string(CHAT_FIXTURE_DIR) + "/thumb32768.png", bytes));
    return SharingBytes(bytes.begin(), bytes.end());
}

std::string Text(const AppCommunicateData& data, const char* key)
{
    const auto& dict = data.propertList();
    // A missing dictionary, a missing key and a value that is no string all give the same marker,
    // so a comparison fails readably instead of dereferencing nothing.
    if (!dict || !dict->count(key) || !dict->at(key).asString())
        return "<absent>";
    return *dict->at(key).asString();
}

std::shared_ptr<TesselAppExtendObject> Extend(const std::string& extInfo)
{
    auto extend = TesselAppExtendObject::object();
    extend->extInfo = extInfo;
    return extend;
}

} // namespace

TEST(AppCommunicateData, ShareRequestLimits)
{
    SharingBytes bigThumb = Thumb32768();
    // One byte past the limit: 32768 + 1 = 32769.
    bigThumb.push_back(0);
    // Row 1, counting from 0, starts as 5120 * 4 = 20480 zero bytes and gets its characters after
    // the table, so it has to keep its place. The 100-byte thumbnail is far below the size limit
    // and is refused for its content.
    struct Case
    {
        const char* what;
        bool bText;
        TesselText text;
        SharingBytes thumb;
        std::shared_ptr<TesselMediaObject> object;
        bool written;
    } cases[] = {
        {"text of 10240", true, std::string(10240, 'a'), {}, nullptr, true},
        {"text of 10240 UTF-16 units", true, std::string(5120 * 4, '\0'), {}, nullptr, true},
        {"text of 10241", true, std::string(10241, 'a'), {}, nullptr, false},
        {"empty text", true, std::string(), {}, nullptr, false},
        {"no text", true, std::nullopt, {}, nullptr, false},
        {"valid 32768-byte thumbnail", false, std::nullopt, Thumb32768(), Extend("x"), true},
        {"32769-byte thumbnail", false, std::nullopt, bigThumb, Extend("x"), false},
        {"100 bytes of no image", false, std::nullopt, SharingBytes(100, 0x5A), Extend("x"), false},
        {"ext info of 2048 alone", false, std::nullopt, {}, Extend(std::string(2048, 'e')), true},
        {"ext info of 2049", false, std::nullopt, {}, Extend(std::string(2049, 'e')), false},
        {"app extension with nothing", false, std::nullopt, {}, TesselAppExtendObject::object(), false},
        {"no media object", false, std::nullopt, {}, nullptr, false},
    };
    // Four-byte characters count two units each: 5120 of them are 10240.
    for (size_t i = 0; i < 5120; ++i)
        cases[1].text->replace(i * 4, 4, "\xF0\x9F\x98\x80");
    for (const Case& c : cases) {
        SendMessageToTesselReq req;
        req.bText = c.bText;
        req.text = c.text;
        req.message.thumbData = c.thumb;
        req.message.mediaObject = c.object;
        AppCommunicateData data;
        EXPECT_EQ(c.written, data.ReqToData(req)) << c.what;
        // The accepted rows without text use the app extension, whose objectType is 7.
        if (c.written && !c.bText)
            EXPECT_EQ("7", Text(data, "objectType")) << c.what;
    }
}

TEST(AppCommunicateData, FileObjectNeedsDataAndCarriesIt)
{
    auto file = TesselFileObject::object();
    file->fileExtension = "pdf";
    AppCommunicateData refused;
    // ReqToData is bypassed here, so the common fields are set by hand before MakeLinkObject.
    refused.initCommonField(kTesselCmdMediaMessage);
    EXPECT_FALSE(refused.MakeLinkObject(file.get()));

    file->fileData = SharingBytes{1, 2, 3};
    AppCommunicateData data;
    data.initCommonField(kTesselCmdMediaMessage);
    ASSERT_TRUE(data.MakeLinkObject(file.get()));
    EXPECT_EQ("pdf", Text(data, "fileExt"));
    EXPECT_EQ("6", Text(data, "objectType"));
    EXPECT_EQ((SharingBytes{1, 2, 3}), data.fileData.value_or(SharingBytes{}));
}

TEST(AppCommunicateData, CommonFieldsOfRequestsAndResponses)
{
    AppCommunicateData request;
    request.conversationAccount = "acc";
    ASSERT_TRUE(request.ReqToData(GetMessageFromTesselReq()));
    EXPECT_EQ("2000", Text(request, "command"));
    EXPECT_EQ("1", Text(request, "result"));
    EXPECT_EQ("0", Text(request, "returnFromApp"));
    EXPECT_EQ("acc", Text(request, "account"));
    EXPECT_EQ("1.3", Text(request, "sdkver"));

    SendMessageToTesselResp resp;
    resp.errCode = -3;
    AppCommunicateData response;
    // returnFromApp and result are members to set before the record is written; the untouched
    // request above gives 0 and 1 instead.
    response.returnFromApp = true;
    response.result = resp.errCode;
    ASSERT_TRUE(response.RespToData(resp));
    EXPECT_EQ("2020", Text(response, "command"));
    EXPECT_EQ("1", Text(response, "returnFromApp"));
    EXPECT_EQ("-3", Text(response, "result"));
    EXPECT_EQ("<absent>", Text(response, "account"));
}

TEST(AppCommunicateData, RecordsReadIntoObjects)
{
    using Dict = SharingPlistValue::Dictionary;
    const Dict noCommand{{"result", "0"}};
    EXPECT_FALSE(AppCommunicateData(noCommand).DataToReq());
    EXPECT_FALSE(AppCommunicateData(noCommand).DataToResp());

    // objectType 2 is not turned into a request, although the same command works with type 7
    // below.
    const Dict image{{"command", "1010"}, {"objectType", "2"}, {"mediaUrl", "u"}};
    EXPECT_FALSE(AppCommunicateData(image).DataToReq());

    AppCommunicateData extend(Dict{{"command", "1010"}, {"objectType", "7"}, {"extInfo", "tag"}, {"openID", "o"}});
    extend.fileData = SharingBytes{7};
    auto req = extend.DataToReq();
    auto* show = dynamic_cast<ShowMessageFromTesselReq*>(req.get());
    ASSERT_TRUE(show);
    EXPECT_EQ("o", show->openID.value_or(""));
    auto* object = dynamic_cast<TesselAppExtendObject*>(show->message.mediaObject.get());
    ASSERT_TRUE(object);
    EXPECT_EQ("tag", object->extInfo.value_or(""));
    EXPECT_EQ((SharingBytes{7}), object->fileData);

    // Command and result may be strings or integers. A missing result reads as 0, and -4x as -4
    // because the leading number counts. Command 1020 gives neither response type; a null response
    // also fits that row, since dynamic_cast of null is null.
    struct Case
    {
        Dict dict;
        bool isShare;
        bool isAuth;
        int32_t errCode;
    } responses[] = {
        {Dict{{"command", "2020"}, {"result", "0"}}, true, false, 0},
        {Dict{{"command", int64_t(2010)}, {"result", int64_t(-2)}}, true, false, -2},
        {Dict{{"command", "2030"}}, false, true, 0},
        {Dict{{"command", "2030"}, {"result", "-4x"}}, false, true, -4},
        {Dict{{"command", "1020"}, {"result", "0"}}, false, false, 0},
    };
    for (const Case& c : responses) {
        auto resp = AppCommunicateData(c.dict).DataToResp();
        EXPECT_EQ(c.isShare, dynamic_cast<SendMessageToTesselResp*>(resp.get()) != nullptr);
        EXPECT_EQ(c.isAuth, dynamic_cast<SendAuthResp*>(resp.get()) != nullptr);
        if (resp)
            EXPECT_EQ(c.errCode, resp->errCode);
    }
}

TEST(AppCommunicateData, AuthRecordLimits)
{
    // A record needs a scope, and 1024 is the longest accepted length for scope and state; 1025 in
    // either one refuses the request.
    struct Case
    {
        TesselText scope;
        TesselText state;
        bool written;
    } cases[] = {
        {std::string("snsapi_userinfo"), std::string("s"), true},
        {std::string(1024, 's'), std::string(1024, 't'), true},
        {std::nullopt, std::string("s"), false},
        {std::string(1025, 's'), std::nullopt, false},
        {std::string("a"), std::string(1025, 't'), false},
    };
    for (const Case& c : cases) {
        SendAuthReq req;
        req.scope = c.scope;
        req.state = c.state;
        AppCommunicateData data;
        EXPECT_EQ(c.written, data.ReqToData(req));
        if (c.written) {
            // The written dictionary is read through a second object, so the scope has to survive
            // the round trip.
            AppCommunicateData back(*data.propertList());
            auto auth = back.authRequest();
            ASSERT_TRUE(auth);
            EXPECT_EQ(c.scope, auth->scope);
        }
    }
}
