/*
 * Checks the translation between API messages and URLs in both directions. Going out, an object is
 * checked against its limits and becomes a share URL, with small values in the query and image,
 * file and layout bytes on a pasteboard. Coming in, answers and requests are parsed back into
 * messages, and objects are rebuilt from the query and the stored payload. The datastore is the
 * shared state: it supplies the scheme and ids for the query and holds the payload, so a test that
 * reads the payload sees that of the latest share or setApiLargeData call.
 */
#include "ShareFixture.h"

#include "MivoApiMessageAndUrlConverter.h"
#include "SharingKeyedArchive.h"
#include "SharingPasteboard.h"

#include <functional>

namespace {

using Query = std::map<std::string, std::string>;

// A refused share gives an empty map. Reading a key with at() then throws and fails the test
// instead of passing unnoticed.
Query QueryOf(const std::optional<std::string>& url)
{
    return url ? FakeMivoApp::Parse(*url).query : Query();
}

// Besides returning the URL, a successful share of an object with bytes writes them to a
// pasteboard, so the payload has to be read after this call.
std::optional<std::string> Share(std::shared_ptr<MivoApiObject> object, uint32_t type = kMivoMessageSend)
{
    const auto message = MivoApiMessage::messageWithObject(std::move(object), type);
    return MivoApiMessageAndUrlConverter::urlWithMessage(message.get());
}

// The bytes are all alike, so two blocks differ only by size. Tests pick distinct sizes to tell
// the data from the preview and one share from the next.
SharingBytes Data(size_t size)
{
    return SharingBytes(size, 0x5A);
}

// The address is fixed and valid, which leaves the title as the only thing that can make this
// object fail.
std::shared_ptr<MivoApiNewsObject> News(const MivoText& title = std::string("t"))
{
    return MivoApiNewsObject::objectWithURL(std::string("http://127.0.0.1/n"), title, std::nullopt, std::nullopt);
}

} // namespace

using MivoApiMessageAndUrlConverterTest = ShareFixture;

TEST_F(MivoApiMessageAndUrlConverterTest, TextShareCarriesTheTextAndNoPasteboard)
{
    MivoApiDatastore::instance().setScheme(std::string(kHostScheme));
    const std::optional<std::string> url = Share(MivoApiTextObject::objectWithText(std::string("hi")));
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(0u, url->rfind("mmivoapi://share/to_fri?", 0)) << *url;
    // The whole map is compared, so an additional key fails the test as much as an absent one. The
    // text is sent as base64, while the scheme appears as it is.
    const Query expected{{"src_type", "app"},         {"file_type", "text"}, {"version", "1"},
                         {"callback_type", "scheme"}, {"file_data", "aGk="}, {"callback_name", kHostScheme}};
    EXPECT_EQ(expected, QueryOf(url));
    EXPECT_FALSE(MivoApiDatastore::instance().getApiLargeData().has_value());
}

TEST_F(MivoApiMessageAndUrlConverterTest, QueryGainsWhatTheDatastoreAndMessageHold)
{
    MivoApiDatastore& store = MivoApiDatastore::instance();
    // No scheme is set in this test, so the URL cannot name one to call back.
    EXPECT_EQ(0u, QueryOf(Share(MivoApiTextObject::objectWithText(std::string("hi")))).count("callback_name"));
    store.setOpenId(std::string("O"));
    store.setUin(std::string("12345"));
    auto text = MivoApiTextObject::objectWithText(std::string("hi"));
    text->title = "T";
    text->description = "D";
    // A message that answers a request is marked with messagetype, which the plain share in the
    // previous test does not have. Ids go into the query unchanged, whereas title and description
    // are base64: "T" becomes VA== and "D" becomes RA==.
    const Query query = QueryOf(Share(text, kMivoMessageGetAnswer));
    EXPECT_EQ("O", query.at("openId"));
    EXPECT_EQ("12345", query.at("uin"));
    EXPECT_EQ("responsefromapp", query.at("messagetype"));
    EXPECT_EQ("VA==", query.at("title"));
    EXPECT_EQ("RA==", query.at("description"));
    EXPECT_EQ(0u, query.count("generalpastboard"));
}

// Rows come in pairs around a limit where possible: the largest accepted size and the first
// refused one. Each refusal leaves exactly one log line, and an accepted object leaves none.
TEST_F(MivoApiMessageAndUrlConverterTest, LimitsRefuseWithTheirLogLine)
{
    using Make = std::function<std::shared_ptr<MivoApiObject>()>;
    struct Case
    {
        const char* name;
        Make make;
        bool accepted;
        const char* log;
    };
    auto text = [](size_t units) { return MivoApiTextObject::objectWithText(std::string(units, 'a')); };
    auto titled = [](size_t units) {
        auto object = MivoApiTextObject::objectWithText(std::string("hi"));
        object->title = std::string(units, 't');
        return object;
    };
    // A preview size of 0 means no preview at all, while a data size of 0 means data that is
    // present but empty. The converter reports empty data as nil.
    auto image = [](size_t data, size_t preview) {
        return MivoApiImageObject::objectWithData(Data(data), preview ? MivoData(Data(preview)) : std::nullopt,
                                                  std::nullopt, std::nullopt);
    };
    const Case cases[] = {
        {"text 1536", [&] { return text(1536); }, true, nullptr},
        {"text 1537", [&] { return text(1537); }, false, "param error: text is too long"},
        // Two UTF-16 units per character above U+FFFF.
        {"text 769 wide",
         [] {
             std::string t;
             // 769 characters make 1538 UTF-16 units, over the limit of 1536, although a count of
             // characters would accept them. This pins down the unit in which text is measured.
             for (int i = 0; i < 769; ++i)
                 t += "\xf0\x9f\x98\x80";
             return MivoApiTextObject::objectWithText(t);
         },
         false, "param error: text is too long"},
        {"text empty", [&] { return text(0); }, false, "param error: text is nil"},
        {"title 128", [&] { return titled(128); }, true, nullptr},
        {"title 129", [&] { return titled(129); }, false, "param error: title is too long"},
        {"description 513",
         [] {
             auto o = MivoApiTextObject::objectWithText(std::string("x"));
             o->description = std::string(513, 'd');
             return o;
         },
         false, "param error: description is too long"},
        {"image 5 MiB", [&] { return image(5242880, 0); }, true, nullptr},
        {"image 5 MiB + 1", [&] { return image(5242881, 0); }, false, "param error: image data is too big"},
        {"image empty", [&] { return image(0, 0); }, false, "param error: image data is nil"},
        {"preview 1 MiB", [&] { return image(1, 1048576); }, true, nullptr},
        {"preview 1 MiB + 1", [&] { return image(1, 1048577); }, false, "param error: preview image data is too big"},
        {"file empty",
         [] { return MivoApiExtendObject::objectWithData(std::nullopt, std::nullopt, std::nullopt, std::nullopt); },
         false, "param error: data is nil"},
        {"file 5 MiB + 1",
         [] { return MivoApiExtendObject::objectWithData(Data(5242881), std::nullopt, std::nullopt, std::nullopt); },
         false, "param error: data is too big"},
        {"news empty title", [] { return News(std::string()); }, false, "param error: title is nil"},
        {"news no url",
         [] { return MivoApiNewsObject::objectWithURL(std::nullopt, std::string("t"), std::nullopt, std::nullopt); },
         false, "param error: url is nil"},
        {"news url 513",
         [] {
             // The fixed part of the address has 17 characters, so 496 more make 513, one over the
             // limit.
             return MivoApiNewsObject::objectWithURL("http://127.0.0.1/" + std::string(496, 'u'), std::string("t"),
                                                     std::nullopt, std::nullopt);
         },
         false, "param error: url is too long"},
        {"news url 512",
         [] {
             // 17 plus 495 characters make 512, the longest address accepted.
             return MivoApiNewsObject::objectWithURL("http://127.0.0.1/" + std::string(495, 'u'), std::string("t"),
                                                     std::nullopt, std::nullopt);
         },
         true, nullptr},
        {"no object", [] { return nullptr; }, false, "param error: object is nil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counts below apply to one row, so the lines of earlier rows are dropped first.
        VarnholtLog::Reset();
        const std::optional<std::string> url = Share(c.make());
        EXPECT_EQ(c.accepted, url.has_value());
        if (c.log) {
            EXPECT_EQ(1u, LogCount());
            EXPECT_TRUE(Logged(c.log));
        } else {
            EXPECT_EQ(0u, LogCount());
        }
    }
}

// For layout type 1, one text or one picture is enough, and a second of either kind is refused.
// These refusals write no log line, unlike the limits of the other objects, so a caller learns of
// them only from the absent URL.
TEST_F(MivoApiMessageAndUrlConverterTest, LayoutsOutsideTheLimitsAreRefusedSilently)
{
    const SharingBytes preview = Data(4);
    struct Case
    {
        const char* name;
        std::optional<std::vector<std::string>> texts;
        std::optional<std::vector<SharingBytes>> pictures;
        bool accepted;
    };
    const Case cases[] = {
        {"one text", std::vector<std::string>{"a"}, std::nullopt, true},
        {"one picture", std::nullopt, std::vector<SharingBytes>{Data(3)}, true},
        {"two texts", std::vector<std::string>{"a", "b"}, std::nullopt, false},
        {"two pictures", std::nullopt, std::vector<SharingBytes>{Data(1), Data(1)}, false},
        {"text 1537", std::vector<std::string>{std::string(1537, 'a')}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VarnholtLog::Reset();
        EXPECT_EQ(c.accepted,
                  Share(MivoApiCommonContentObject::objectWithLayoutType(1, c.texts, c.pictures, preview)).has_value());
        EXPECT_EQ(0u, LogCount());
    }
    // A layout with neither texts nor pictures is handled differently from one with too many: it
    // is refused with a log line, and that line speaks of image data.
    EXPECT_FALSE(Share(MivoApiCommonContentObject::objectWithLayoutType(1, std::nullopt, std::nullopt, preview)));
    EXPECT_TRUE(Logged("param error: image data is nil"));
}

// Follows a layout through the whole round trip: object to dictionary, dictionary to archive,
// archive to pasteboard, and back to an equal object.
TEST_F(MivoApiMessageAndUrlConverterTest, LayoutTravelsAsTheArchiveOfItsDictionary)
{
    const auto layout =
        MivoApiCommonContentObject::objectWithLayoutType(2, std::vector<std::string>{"a"}, std::nullopt, Data(4));
    const Query query = QueryOf(Share(layout));
    EXPECT_EQ("common", query.at("file_type"));
    EXPECT_EQ("pasteboard", query.at("objectlocation"));
    const auto payload = MivoApiDatastore::instance().getApiLargeData();
    ASSERT_TRUE(payload.has_value());
    // The layout has a preview, yet it does not get a payload entry of its own as the preview of
    // an image does.
    EXPECT_EQ(0u, payload->count("previewimagedata"));
    // The pointer refers to data inside payload, which therefore has to stay alive while the
    // archive is read.
    const SharingBytes* archive = payload->at("file_data").asData();
    ASSERT_NE(nullptr, archive);
    const std::optional<SharingPlistValue> dictionary = SharingKeyedUnarchiver::unarchivePropertyList(*archive);
    ASSERT_TRUE(dictionary && dictionary->asDictionary());
    const auto back = MivoApiCommonContentObject::objectWithDictionary(*dictionary->asDictionary());
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(2u, back->layoutType);
    EXPECT_EQ(layout->textArray, back->textArray);
}

TEST_F(MivoApiMessageAndUrlConverterTest, LinkFileTypeFollowsTargetContentType)
{
    // The target number alone picks the file type, and a number outside the known ones, such as 7,
    // is still shared, as "unknown".
    const std::pair<int32_t, const char*> cases[] = {
        {0, "url"}, {1, "audio"}, {2, "video"}, {3, "news"}, {7, "unknown"}};
    for (const auto& [target, fileType] : cases) {
        SCOPED_TRACE(fileType);
        const auto link = MivoApiURLObject::objectWithURL(std::string("http://127.0.0.1/a"), std::string("t"),
                                                          std::nullopt, std::nullopt, target);
        const Query query = QueryOf(Share(link));
        EXPECT_EQ(fileType, query.at("file_type"));
        // Base64 of the address given to the link above.
        EXPECT_EQ("aHR0cDovLzEyNy4wLjAuMS9h", query.at("url"));
        EXPECT_EQ("pasteboard", query.at("objectlocation"));
        // Without a preview the payload is an empty dictionary.
        EXPECT_EQ(std::optional<SharingPlistValue::Dictionary>(SharingPlistValue::Dictionary()),
                  MivoApiDatastore::instance().getApiLargeData());
    }
}

// The messaging app announces whether it reads the general pasteboard. If it does not, the payload
// goes to the named pasteboard; if it does, the payload goes to the general one and the URL says
// so with generalpastboard=1.
TEST_F(MivoApiMessageAndUrlConverterTest, LargeDataGoesWhereTheMessagingAppReadsIt)
{
    const auto image = MivoApiImageObject::objectWithData(Data(10), Data(2), std::nullopt, std::nullopt);
    MivoApiDatastore& store = MivoApiDatastore::instance();

    const Query named = QueryOf(Share(image));
    EXPECT_EQ("img", named.at("file_type"));
    EXPECT_EQ(0u, named.count("generalpastboard"));
    ASSERT_TRUE(store.getApiLargeData().has_value());
    EXPECT_EQ(SharingPlistValue(Data(10)), store.getApiLargeData()->at("file_data"));
    EXPECT_EQ(SharingPlistValue(Data(2)), store.getApiLargeData()->at("previewimagedata"));
    // Kept to show that the second share does not touch the named pasteboard. The second image has
    // 20 bytes instead of 10, so the two payloads cannot be confused.
    const auto before = store.getApiLargeData();

    app.SetReadsGeneralPasteboard(true);
    const auto second = MivoApiImageObject::objectWithData(Data(20), std::nullopt, std::nullopt, std::nullopt);
    const Query general = QueryOf(Share(second));
    EXPECT_EQ("1", general.at("generalpastboard"));
    EXPECT_EQ(before, store.getApiLargeData()) << "the named pasteboard stays as it was";
    // On the general pasteboard the payload is a single block of archived bytes under its own
    // type, so it has to be unarchived before its entries can be read.
    const std::optional<SharingBytes> bytes =
        SharingPasteboard::generalPasteboard().dataForPasteboardType("com.varnholt.mmivo.api.apiLargeData");
    ASSERT_TRUE(bytes.has_value());
    const std::optional<SharingPlistValue> payload = SharingKeyedUnarchiver::unarchivePropertyList(*bytes);
    ASSERT_TRUE(payload.has_value());
    ASSERT_NE(nullptr, payload->find("file_data"));
    EXPECT_EQ(SharingPlistValue(Data(20)), *payload->find("file_data"));
    // An image without a preview leaves the key out instead of storing an empty value.
    EXPECT_EQ(nullptr, payload->find("previewimagedata"));
}

TEST_F(MivoApiMessageAndUrlConverterTest, AnswersAndRequestsBecomeMessages)
{
    struct Case
    {
        const char* url;
        uint32_t type; // 0: no message
        MivoText error;
        MivoText errorDescription;
    };
    // An answer needs an error or a description, and either is enough. A description that is not
    // valid base64, such as "!", is dropped while the error is kept. No scheme is registered here,
    // so the parsing itself does not depend on one; handleOpenURL is what turns away foreign
    // schemes.
    const Case cases[] = {
        {"Mivo0000002A://response_from_mivo?error=0", kMivoMessageSendAnswer, std::string("0"), std::nullopt},
        {"Mivo0000002A://response_from_mivo?error=-4&error_description=aGk=", kMivoMessageSendAnswer, std::string("-4"),
         std::string("hi")},
        {"Mivo0000002A://response_from_mivo?error_description=aGk=", kMivoMessageSendAnswer, std::nullopt,
         std::string("hi")},
        {"Mivo0000002A://response_from_mivo?error=1&error_description=!", kMivoMessageSendAnswer, std::string("1"),
         std::nullopt},
        {"Mivo0000002A://response_from_mivo", 0, std::nullopt, std::nullopt},
        {"Mivo0000002A://request_from_mivo/pick?a=1", kMivoMessageGetRequest, std::nullopt, std::nullopt},
        {"Mivo0000002A://request_from_mivo/other?a=1", 0, std::nullopt, std::nullopt},
        {"Mivo0000002A://arborapp/x/0?generalpastboard=1", 0, std::nullopt, std::nullopt},
        {"Mivo0000002A:?error=0", 0, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const auto message = MivoApiMessageAndUrlConverter::messageWithUrl(std::string(c.url));
        ASSERT_EQ(c.type != 0, message != nullptr);
        if (!message)
            continue;
        EXPECT_EQ(c.type, message->type);
        // Only an answer carries an object at this point. The pick request asks the host for
        // content, so its message has none.
        if (c.type != kMivoMessageSendAnswer) {
            EXPECT_EQ(nullptr, message->object);
            continue;
        }
        // The class has to be confirmed before the static_cast below, which does no check of its
        // own.
        ASSERT_TRUE(message->object && message->object->isMemberOfClass<MivoApiResultObject>());
        const auto& result = static_cast<const MivoApiResultObject&>(*message->object);
        EXPECT_EQ(c.error, result.error);
        EXPECT_EQ(c.errorDescription, result.errorDescription);
    }
}

TEST_F(MivoApiMessageAndUrlConverterTest, ViewRequestRebuildsTheObject)
{
    // The temporary dictionary is gone at the end of this statement, so its contents have to be
    // stored during the call.
    MivoApiDatastore::instance().setApiLargeData(
        std::make_unique<SharingPlistValue::Dictionary>(
            SharingPlistValue::Dictionary{{"file_data", Data(6)}, {"previewimagedata", Data(2)}})
            .get());
    // The title ends in base64 padding, so its own equals signs must not be taken for separators.
    // It decodes to "T".
    const std::string prefix = "Mivo0000002A://request_from_mivo/view?title=VA==&";
    // Incoming image requests use the type "image", while an outgoing image share is written as
    // "img".
    const auto image = MivoApiMessageAndUrlConverter::messageWithUrl(prefix + "file_type=image");
    ASSERT_TRUE(image && image->object);
    EXPECT_EQ(kMivoMessageShowRequest, image->type);
    ASSERT_TRUE(image->object->isMemberOfClass<MivoApiImageObject>());
    const auto& picture = static_cast<const MivoApiImageObject&>(*image->object);
    EXPECT_EQ(MivoData(Data(6)), picture.data);
    EXPECT_EQ(MivoData(Data(2)), picture.previewImageData);
    EXPECT_EQ(MivoText("T"), picture.title);

    // Text is read from the file_data in the query, even though the pasteboard also holds an entry
    // of that name.
    const auto text = MivoApiMessageAndUrlConverter::messageWithUrl(prefix + "file_type=text&file_data=aGk=");
    ASSERT_TRUE(text && text->object && text->object->isMemberOfClass<MivoApiTextObject>());
    EXPECT_EQ(MivoText("hi"), static_cast<const MivoApiTextObject&>(*text->object).text);

    // Audio draws on two sources: the address comes from the query and the preview from the
    // pasteboard. Its target content type is 1, the same number that makes an outgoing link
    // "audio".
    const auto audio =
        MivoApiMessageAndUrlConverter::messageWithUrl(prefix + "file_type=audio&url=aHR0cDovLzEyNy4wLjAuMS9h");
    ASSERT_TRUE(audio && audio->object && audio->object->isMemberOfClass<MivoApiAudioObject>());
    const auto& link = static_cast<const MivoApiAudioObject&>(*audio->object);
    EXPECT_EQ(MivoText("http://127.0.0.1/a"), link.url);
    EXPECT_EQ(1, link.targetContentType);
    EXPECT_EQ(MivoData(Data(2)), link.previewImageData);

    // A file type that is unknown or absent still gives a message, just without an object, so code
    // that receives a view request has to test the object for null.
    for (const char* other : {"file_type=sticker", "title=VA=="}) {
        const auto none = MivoApiMessageAndUrlConverter::messageWithUrl(prefix + other);
        ASSERT_NE(nullptr, none) << other;
        EXPECT_EQ(nullptr, none->object) << other;
    }
}

// A message stored in the datastore is fetched only if the URL asks for it with
// NeedToGetData=true. The value is matched exactly, so TRUE in capitals does not count, and
// neither does text that is not a URL.
TEST_F(MivoApiMessageAndUrlConverterTest, ClipboardMessageOnlyWhenAsked)
{
    const auto stored = MivoApiMessage::messageWithObject(MivoApiTextObject::objectWithText(std::string("hi")), 5);
    ASSERT_EQ(0, MivoApiDatastore::instance().setApiMessage(stored.get()));
    const auto message =
        MivoApiMessageAndUrlConverter::messageWithUrlUsedClipboard(std::string("Mivo0000002A://x?NeedToGetData=true"));
    ASSERT_TRUE(message && message->object && message->object->isMemberOfClass<MivoApiTextObject>());
    EXPECT_EQ(MivoText("hi"), static_cast<const MivoApiTextObject&>(*message->object).text);
    for (const char* url : {"Mivo0000002A://x?NeedToGetData=TRUE", "Mivo0000002A://x", "nothing"})
        EXPECT_EQ(nullptr, MivoApiMessageAndUrlConverter::messageWithUrlUsedClipboard(std::string(url))) << url;
}
