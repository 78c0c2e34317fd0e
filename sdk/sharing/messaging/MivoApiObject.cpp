/*
 * Creates the content objects and converts layouts to and from their dictionary form. The file,
 * picture and full link factories go through two templates that build the exact class asked for
 * and copy the fields in, without checking them. For layouts, toDictionary writes the form that
 * the converter archives into a share, and objectWithDictionary reads it back, giving either a
 * complete object or null. The converter later goes by an object's class and targetContentType, so
 * the factories must set both correctly.
 */
#include "MivoApiObject.h"

#include <cstdint>

namespace {

// T must be the final class wanted, since the converter tests for the exact class: a picture made
// as MivoApiExtendObject would be shared as "file", not "img".
template <class T>
std::shared_ptr<T> MakeExtend(const MivoData& data, const MivoData& previewImageData, const MivoText& title,
                              const MivoText& description)
{
    auto object = std::make_shared<T>();
    object->data = data;
    object->previewImageData = previewImageData;
    object->title = title;
    object->description = description;
    return object;
}

// The caller passes targetContentType because the class alone doesn't set it: each link class
// starts with the plain value 0, and the share's file type is taken from this field.
template <class T>
std::shared_ptr<T> MakeLink(const MivoText& url, const MivoText& title, const MivoText& description,
                            const MivoData& previewImageData, int32_t targetContentType)
{
    auto object = std::make_shared<T>();
    object->url = url;
    object->title = title;
    object->description = description;
    object->previewImageData = previewImageData;
    object->targetContentType = targetContentType;
    return object;
}

// A dictionary entry of the layout form: absent stays absent; an entry of
// the wrong kind refuses the whole dictionary (the phone's reader throws and
// gives nothing).
bool ReadTexts(const SharingPlistValue* value, std::optional<std::vector<std::string>>& out)
{
    // Absence counts as success and leaves `out` unset; false is kept for entries of the wrong
    // kind.
    if (!value)
        return true;
    const SharingPlistValue::Array* list = value->asArray();
    if (!list)
        return false;
    // Collected in a local list so that `out` is set only once every entry has been read; a list
    // whose second entry is a number returns false with `out` untouched. An empty list gives a
    // present, empty vector.
    std::vector<std::string> texts;
    for (const SharingPlistValue& entry : *list) {
        if (!entry.asString())
            return false;
        texts.push_back(*entry.asString());
    }
    out = std::move(texts);
    return true;
}

// Follows the rules of ReadTexts, but each entry must be bytes; a text among them refuses the
// list.
bool ReadPictures(const SharingPlistValue* value, std::optional<std::vector<SharingBytes>>& out)
{
    if (!value)
        return true;
    const SharingPlistValue::Array* list = value->asArray();
    if (!list)
        return false;
    std::vector<SharingBytes> pictures;
    for (const SharingPlistValue& entry : *list) {
        if (!entry.asData())
            return false;
        pictures.push_back(*entry.asData());
    }
    out = std::move(pictures);
    return true;
}

} // namespace

std::shared_ptr<MivoApiTextObject> MivoApiTextObject::objectWithText(const MivoText& text)
{
    auto object = std::make_shared<MivoApiTextObject>();
    object->text = text;
    return object;
}

std::shared_ptr<MivoApiExtendObject> MivoApiExtendObject::objectWithData(const MivoData& data,
                                                                         const MivoData& previewImageData,
                                                                         const MivoText& title,
                                                                         const MivoText& description)
{
    return MakeExtend<MivoApiExtendObject>(data, previewImageData, title, description);
}

std::shared_ptr<MivoApiImageObject> MivoApiImageObject::objectWithData(const MivoData& data,
                                                                       const MivoData& previewImageData,
                                                                       const MivoText& title,
                                                                       const MivoText& description)
{
    return MakeExtend<MivoApiImageObject>(data, previewImageData, title, description);
}

// Title, description and preview stay absent and the content type plain. The converter refuses a
// link without a title, so the caller must set one before sharing.
std::shared_ptr<MivoApiURLObject> MivoApiURLObject::objectWithURL(const MivoText& url)
{
    auto object = std::make_shared<MivoApiURLObject>();
    object->url = url;
    return object;
}

std::shared_ptr<MivoApiURLObject> MivoApiURLObject::objectWithURL(const MivoText& url, const MivoText& title,
                                                                  const MivoText& description,
                                                                  const MivoData& previewImageData,
                                                                  int32_t targetContentType)
{
    return MakeLink<MivoApiURLObject>(url, title, description, previewImageData, targetContentType);
}

// Fixes the content type so that class and field agree; the video and news factories do the same
// with their own values.
std::shared_ptr<MivoApiAudioObject> MivoApiAudioObject::objectWithURL(const MivoText& url, const MivoText& title,
                                                                      const MivoText& description,
                                                                      const MivoData& previewImageData)
{
    return MakeLink<MivoApiAudioObject>(url, title, description, previewImageData, kMivoTargetContentAudio);
}

std::shared_ptr<MivoApiVideoObject> MivoApiVideoObject::objectWithURL(const MivoText& url, const MivoText& title,
                                                                      const MivoText& description,
                                                                      const MivoData& previewImageData)
{
    return MakeLink<MivoApiVideoObject>(url, title, description, previewImageData, kMivoTargetContentVideo);
}

std::shared_ptr<MivoApiNewsObject> MivoApiNewsObject::objectWithURL(const MivoText& url, const MivoText& title,
                                                                    const MivoText& description,
                                                                    const MivoData& previewImageData)
{
    return MakeLink<MivoApiNewsObject>(url, title, description, previewImageData, kMivoTargetContentNews);
}

// Accepts lists of any length, though a share allows one entry in each; a longer list is refused
// only when the URL is built.
std::shared_ptr<MivoApiCommonContentObject> MivoApiCommonContentObject::objectWithLayoutType(
    uint32_t layoutType, const std::optional<std::vector<std::string>>& textArray,
    const std::optional<std::vector<SharingBytes>>& pictureArray, const MivoData& previewImageData)
{
    auto object = std::make_shared<MivoApiCommonContentObject>();
    object->layoutType = layoutType;
    object->textArray = textArray;
    object->pictureDataArray = pictureArray;
    object->previewImageData = previewImageData;
    return object;
}

std::shared_ptr<MivoApiCommonContentObject> MivoApiCommonContentObject::objectWithDictionary(
    const SharingPlistValue::Dictionary& dictionary)
{
    // Gives a pointer into the caller's dictionary, not a copy, so it holds only while the
    // dictionary stays unchanged.
    auto find = [&dictionary](const char* key) -> const SharingPlistValue* {
        auto it = dictionary.find(key);
        return it == dictionary.end() ? nullptr : &it->second;
    };
    const SharingPlistValue* texts = find(kKeyTextArray);
    const SharingPlistValue* pictures = find(kKeyPictureArray);
    // Goes by the keys, not the contents: an empty list under either key is enough to continue,
    // while a dictionary with just a preview and a layout type gives null.
    if (!texts && !pictures)
        return nullptr;
    auto object = std::make_shared<MivoApiCommonContentObject>();
    // The lists are read straight into the new object; if either fails, the half-filled object is
    // dropped and never reaches the caller.
    if (!ReadTexts(texts, object->textArray) || !ReadPictures(pictures, object->pictureDataArray))
        return nullptr;
    // A missing layout type leaves 0. An integer outside 32 bits is cut to its low 32, and -1
    // becomes 4294967295. A real is range-checked first, since converting one that doesn't fit is
    // undefined: 2.9 gives 2, while 3000000000.0 and NaN fail the test and end in null.
    if (const SharingPlistValue* layout = find(kKeyLayoutType)) {
        // The phone reads it as an int and keeps it unsigned.
        if (const int64_t* i = layout->asInteger())
            object->layoutType = static_cast<uint32_t>(static_cast<int32_t>(*i));
        else if (const double* d = layout->asReal(); d && *d >= INT32_MIN && *d <= INT32_MAX)
            object->layoutType = static_cast<uint32_t>(static_cast<int32_t>(*d));
        else if (const bool* b = layout->asBool())
            object->layoutType = *b ? 1 : 0;
        else
            return nullptr;
    }
    // A missing preview is accepted here, although the converter demands one when it shares a
    // layout.
    if (const SharingPlistValue* preview = find(kKeyPreviewImageData)) {
        if (!preview->asData())
            return nullptr;
        object->previewImageData = *preview->asData();
    }
    return object;
}

SharingPlistValue::Dictionary MivoApiCommonContentObject::toDictionary() const
{
    SharingPlistValue::Dictionary out;
    // Tests presence, not length: an empty list is written as an empty array, so it reads back as
    // present and empty.
    if (textArray) {
        SharingPlistValue::Array texts(textArray->begin(), textArray->end());
        out[kKeyTextArray] = SharingPlistValue(std::move(texts));
    }
    if (pictureDataArray) {
        SharingPlistValue::Array pictures(pictureDataArray->begin(), pictureDataArray->end());
        out[kKeyPictureArray] = SharingPlistValue(std::move(pictures));
    }
    // Written even when it is 0. The 64-bit integer holds every uint32_t value without a sign
    // change: 4294967295 is stored as such, and objectWithDictionary turns it into -1 and back
    // into 4294967295.
    out[kKeyLayoutType] = SharingPlistValue(int64_t(layoutType));
    if (previewImageData)
        out[kKeyPreviewImageData] = SharingPlistValue(*previewImageData);
    return out;
}
