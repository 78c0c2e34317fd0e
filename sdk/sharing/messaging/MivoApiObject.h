#pragma once

#include "SharingPlistValue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

// The contents the host shares with the messaging app or receives from it.
// Plain value objects: every field starts absent (numbers at 0) and the
// factories check nothing; the message-URL converter tests the limits below
// when it builds a share URL. Objects are shared, as the phone's are, and
// polymorphic so that the coder and the converter can ask for their class.

using MivoText = std::optional<std::string>;
using MivoData = std::optional<SharingBytes>;

// Limits of a shared object's fields. Texts count UTF-16 code units
// (SharingText::Utf16Length), bytes count bytes.
namespace MivoApiObjectLimits {
constexpr size_t kMaxTitle = 128;
constexpr size_t kMaxDescription = 512;
constexpr size_t kMaxText = 1536;
constexpr size_t kMaxData = 5242880;
constexpr size_t kMaxPreviewImageData = 1048576;
constexpr size_t kMaxUrl = 512;
// Entries of each list of a layout object; each text at most kMaxText,
// each picture at most kMaxData.
constexpr size_t kMaxLayoutEntries = 1;
} // namespace MivoApiObjectLimits

class MivoApiObject
{
public:
    virtual ~MivoApiObject() = default;

    MivoText title;
    MivoText description;

    // The phone's isKindOfClass: this class or a subclass of it.
    template <class T>
    bool isKindOfClass() const
    {
        if constexpr (std::is_base_of_v<T, MivoApiObject>)
            return true;
        else
            return dynamic_cast<const T*>(this) != nullptr;
    }
    // The phone's isMemberOfClass: exactly this class.
    template <class T>
    bool isMemberOfClass() const
    {
        return typeid(*this) == typeid(T);
    }
};

class MivoApiTextObject : public MivoApiObject
{
public:
    static std::shared_ptr<MivoApiTextObject> objectWithText(const MivoText& text);

    MivoText text;
};

class MivoApiExtendObject : public MivoApiObject
{
public:
    static std::shared_ptr<MivoApiExtendObject> objectWithData(const MivoData& data, const MivoData& previewImageData,
                                                               const MivoText& title, const MivoText& description);

    MivoData data;
    MivoData previewImageData;
};

// `data` holds the picture.
class MivoApiImageObject : public MivoApiExtendObject
{
public:
    static std::shared_ptr<MivoApiImageObject> objectWithData(const MivoData& data, const MivoData& previewImageData,
                                                              const MivoText& title, const MivoText& description);
};

// The messaging app's answer to a share: `error` is its result text.
class MivoApiResultObject : public MivoApiObject
{
public:
    MivoText error;
    MivoText errorDescription;
};

// What a link points at.
enum MivoTargetContentType : int32_t
{
    kMivoTargetContentPlain = 0,
    kMivoTargetContentAudio = 1,
    kMivoTargetContentVideo = 2,
    kMivoTargetContentNews = 3,
};

class MivoApiURLObject : public MivoApiObject
{
public:
    static std::shared_ptr<MivoApiURLObject> objectWithURL(const MivoText& url);
    static std::shared_ptr<MivoApiURLObject> objectWithURL(const MivoText& url, const MivoText& title,
                                                           const MivoText& description,
                                                           const MivoData& previewImageData, int32_t targetContentType);

    // The link's absolute text.
    MivoText url;
    MivoData previewImageData;
    int32_t targetContentType = kMivoTargetContentPlain;
};

class MivoApiAudioObject : public MivoApiURLObject
{
public:
    static std::shared_ptr<MivoApiAudioObject> objectWithURL(const MivoText& url, const MivoText& title,
                                                             const MivoText& description,
                                                             const MivoData& previewImageData);
};

class MivoApiVideoObject : public MivoApiURLObject
{
public:
    static std::shared_ptr<MivoApiVideoObject> objectWithURL(const MivoText& url, const MivoText& title,
                                                             const MivoText& description,
                                                             const MivoData& previewImageData);
};

class MivoApiNewsObject : public MivoApiURLObject
{
public:
    static std::shared_ptr<MivoApiNewsObject> objectWithURL(const MivoText& url, const MivoText& title,
                                                            const MivoText& description,
                                                            const MivoData& previewImageData);
};

// A layout of texts and pictures. Its dictionary form (toDictionary) is what
// a share carries; its keyed archive keeps only the title and description.
class MivoApiCommonContentObject : public MivoApiObject
{
public:
    static constexpr const char* kKeyTextArray = "textArray";
    static constexpr const char* kKeyPictureArray = "pictureArray";
    static constexpr const char* kKeyLayoutType = "layoutType";
    static constexpr const char* kKeyPreviewImageData = "previewimageData";

    static std::shared_ptr<MivoApiCommonContentObject> objectWithLayoutType(
        uint32_t layoutType, const std::optional<std::vector<std::string>>& textArray,
        const std::optional<std::vector<SharingBytes>>& pictureArray, const MivoData& previewImageData);
    // From the dictionary form; null when both lists are absent or an entry
    // is of the wrong kind ("layoutType" not a number, a list holding other
    // than texts or bytes, a preview that is no bytes).
    static std::shared_ptr<MivoApiCommonContentObject> objectWithDictionary(
        const SharingPlistValue::Dictionary& dictionary);

    // Absent fields leave their key out.
    SharingPlistValue::Dictionary toDictionary() const;

    uint32_t layoutType = 0;
    std::optional<std::vector<std::string>> textArray;
    std::optional<std::vector<SharingBytes>> pictureDataArray;
    MivoData previewImageData;
};
