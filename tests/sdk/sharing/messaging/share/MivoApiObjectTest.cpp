/*
 * Tests the share content objects from two sides: what the static factories build, and how the
 * common content object becomes a property-list dictionary and is read back. The factory tests
 * look at the class that comes out, by exact and by kind-of checks, and at the fields filled from
 * the arguments. The dictionary tests compare the written form as a whole, then feed hand-made
 * dictionaries to the reading side, which answers a value of the wrong type with null instead of a
 * half-filled object.
 */
#include "MivoApiObject.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using D = SharingPlistValue::Dictionary;
using A = SharingPlistValue::Array;

// Differs from the picture bytes passed along with it, so a factory that mixed up the data and
// preview arguments would fail the comparisons.
const SharingBytes kPreview{9, 8, 7};

} // namespace

TEST(MivoApiObject, LinkFactoriesMakeTheReceivingClassWithItsContentType)
{
    const struct
    {
        const char* what;
        std::shared_ptr<MivoApiURLObject> object;
        // True if the object is a plain MivoApiURLObject, false if it is of a subclass; the
        // kind-of check must hold in both cases.
        bool exactClass;
        // 0 from the one-argument factory, the caller's number from the long one, and a fixed
        // number for each subclass. Two rows expect 2, so the number alone does not tell the
        // class; exactClass separates them.
        int32_t targetContentType;
    } cases[] = {
        {"url", MivoApiURLObject::objectWithURL(std::string("http://a/")), true, 0},
        {"url with type", MivoApiURLObject::objectWithURL(std::string("http://a/"), "t", "d", kPreview, 2), true, 2},
        {"audio", MivoApiAudioObject::objectWithURL(std::string("http://a/"), "t", "d", kPreview), false, 1},
        {"video", MivoApiVideoObject::objectWithURL(std::string("http://a/"), "t", "d", kPreview), false, 2},
        {"news", MivoApiNewsObject::objectWithURL(std::string("http://a/"), "t", "d", kPreview), false, 3},
    };
    for (const auto& c : cases) {
        // Ends the test on a null object, since the checks after it dereference the pointer.
        ASSERT_TRUE(c.object) << c.what;
        EXPECT_EQ(c.exactClass, c.object->isMemberOfClass<MivoApiURLObject>()) << c.what;
        EXPECT_TRUE(c.object->isKindOfClass<MivoApiURLObject>()) << c.what;
        EXPECT_EQ(c.targetContentType, c.object->targetContentType) << c.what;
        EXPECT_EQ("http://a/", c.object->url.value_or("")) << c.what;
    }
    // These indexes follow the order of the table: 2 is audio, 4 is news, 1 is the typed link. A
    // row inserted higher up shifts them.
    EXPECT_TRUE(cases[2].object->isMemberOfClass<MivoApiAudioObject>());
    EXPECT_TRUE(cases[4].object->isMemberOfClass<MivoApiNewsObject>());
    // The short factory leaves the title absent, which is not the same as empty.
    EXPECT_FALSE(cases[0].object->title);
    EXPECT_EQ(kPreview, cases[1].object->previewImageData.value_or(SharingBytes()));
}

TEST(MivoApiObject, ImageFactoryMakesAnImageObject)
{
    const auto image = MivoApiImageObject::objectWithData(SharingBytes{1}, std::nullopt, "t", std::nullopt);
    EXPECT_TRUE(image->isMemberOfClass<MivoApiImageObject>());
    EXPECT_TRUE(image->isKindOfClass<MivoApiExtendObject>());
    // The same factory name called on the base class must give the base class itself and not an
    // image object.
    const auto extend = MivoApiExtendObject::objectWithData(SharingBytes{1}, kPreview, std::nullopt, "d");
    EXPECT_TRUE(extend->isMemberOfClass<MivoApiExtendObject>());
    EXPECT_FALSE(extend->isKindOfClass<MivoApiImageObject>());
    EXPECT_EQ(kPreview, extend->previewImageData.value_or(SharingBytes()));
    EXPECT_EQ("d", extend->description.value_or(""));
}

TEST(MivoApiCommonContentObject, DictionaryFormRoundTripsAndLeavesOutAbsentFields)
{
    const auto full = MivoApiCommonContentObject::objectWithLayoutType(4, std::vector<std::string>{"x"},
                                                                       std::vector<SharingBytes>{{1, 2}}, kPreview);
    const D dictionary = full->toDictionary();
    // Comparing whole dictionaries makes an extra key fail as well as a missing one. The key is
    // spelled previewimageData, with a small i, unlike the field previewImageData.
    EXPECT_EQ((D{{"textArray", A{"x"}},
                 {"pictureArray", A{SharingBytes{1, 2}}},
                 {"layoutType", 4},
                 {"previewimageData", kPreview}}),
              dictionary);
    const auto back = MivoApiCommonContentObject::objectWithDictionary(dictionary);
    ASSERT_TRUE(back);
    EXPECT_EQ(4u, back->layoutType);
    EXPECT_EQ(full->textArray, back->textArray);
    EXPECT_EQ(full->pictureDataArray, back->pictureDataArray);
    EXPECT_EQ(full->previewImageData, back->previewImageData);

    const auto textsOnly =
        MivoApiCommonContentObject::objectWithLayoutType(0, std::vector<std::string>{}, std::nullopt, std::nullopt);
    // An empty list counts as present and is written as an empty array, while the absent pictures
    // and preview get no key. The layout type is written even when it is 0.
    EXPECT_EQ((D{{"textArray", A{}}, {"layoutType", 0}}), textsOnly->toDictionary());
}

TEST(MivoApiCommonContentObject, ObjectWithDictionaryTakesWhatIsThereAndRefusesTheRest)
{
    // At least one of the two lists must be there, though it may be empty; a layout or preview
    // alone is refused. A missing layout reads as 0, 3.0 reads as 3, and -1 wraps to 0xFFFFFFFF in
    // the unsigned field, but 1e300 fits no int and makes the whole read fail.
    const struct
    {
        const char* what;
        D dictionary;
        bool made;
        uint32_t layoutType;
        bool hasTexts;
    } cases[] = {
        {"pictures only", D{{"pictureArray", A{SharingBytes{1}}}}, true, 0, false},
        {"texts and layout", D{{"textArray", A{"a"}}, {"layoutType", 2}}, true, 2, true},
        {"layout as a real", D{{"textArray", A{}}, {"layoutType", 3.0}}, true, 3, true},
        {"negative layout", D{{"textArray", A{}}, {"layoutType", -1}}, true, 0xFFFFFFFFu, true},
        {"no lists", D{{"layoutType", 1}, {"previewimageData", kPreview}}, false, 0, false},
        {"empty", D{}, false, 0, false},
        {"texts not a list", D{{"textArray", "a"}}, false, 0, false},
        {"a text that is no text", D{{"textArray", A{"a", 1}}}, false, 0, false},
        {"a picture that is no bytes", D{{"pictureArray", A{"p"}}}, false, 0, false},
        {"layout that is no number", D{{"textArray", A{}}, {"layoutType", SharingBytes{1}}}, false, 0, false},
        {"layout beyond an int", D{{"textArray", A{}}, {"layoutType", 1e300}}, false, 0, false},
        {"preview that is no bytes", D{{"textArray", A{}}, {"previewimageData", "p"}}, false, 0, false},
    };
    for (const auto& c : cases) {
        const auto object = MivoApiCommonContentObject::objectWithDictionary(c.dictionary);
        ASSERT_EQ(c.made, object != nullptr) << c.what;
        // A null that gets past the assertion was expected, and its row has no fields to compare.
        if (!object)
            continue;
        EXPECT_EQ(c.layoutType, object->layoutType) << c.what;
        EXPECT_EQ(c.hasTexts, object->textArray.has_value()) << c.what;
    }
}
