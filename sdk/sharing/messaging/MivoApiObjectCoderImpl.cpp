/*
 * Turns a content object into keyed archive entries and back, driven by one table of classes, so
 * that both directions share the same keys, field order and accessors. Writing finds its row by
 * kind through ClassOf, reading by the stored name; the row then supplies the field list that the
 * loop walks. A field's kind picks both the coder call and the accessor to use. A further class
 * needs a row placed above those of its base classes, and a field list whose accessors fit it.
 */
#include "MivoApiObjectCoderImpl.h"

namespace {

constexpr const char* kKeyObjectType = "objectType";
constexpr const char* kCoderKeyApiVersion = "ApiVersion";

// One archived field of a content object. The accessor is valid for the
// objects of the row that lists the field.
struct Field
{
    enum class Kind
    {
        Text,
        Data,
        Number,
        Url
    };
    const char* key;
    Kind kind;
    // Set for Text and Url fields alike. The accessors that do not belong to the field's kind are
    // null, so `kind` has to be looked at before one is called.
    MivoText& (*text)(MivoApiObject&);
    MivoData& (*data)(MivoApiObject&);
    int32_t& (*number)(MivoApiObject&);
};

// The downcast is unchecked, so the object must really be a C. Writing ensures this by using a row
// only after its isKind matched, reading by using the row whose make built the object.
template <class C, MivoText C::*M>
MivoText& TextOf(MivoApiObject& object)
{
    return static_cast<C&>(object).*M;
}
template <class C, MivoData C::*M>
MivoData& DataOf(MivoApiObject& object)
{
    return static_cast<C&>(object).*M;
}
template <class C, int32_t C::*M>
int32_t& NumberOf(MivoApiObject& object)
{
    return static_cast<C&>(object).*M;
}

constexpr Field TextField(const char* key, MivoText& (*text)(MivoApiObject&))
{
    return Field{key, Field::Kind::Text, text, nullptr, nullptr};
}
// Differs from TextField in the kind alone: the value sits in a text member too, but goes through
// encodeURL and decodeURL.
constexpr Field UrlField(const char* key, MivoText& (*text)(MivoApiObject&))
{
    return Field{key, Field::Kind::Url, text, nullptr, nullptr};
}
constexpr Field DataField(const char* key, MivoData& (*data)(MivoApiObject&))
{
    return Field{key, Field::Kind::Data, nullptr, data, nullptr};
}
constexpr Field NumberField(const char* key, int32_t& (*number)(MivoApiObject&))
{
    return Field{key, Field::Kind::Number, nullptr, nullptr, number};
}

constexpr Field kTitle = TextField("title", &TextOf<MivoApiObject, &MivoApiObject::title>);
constexpr Field kDescription = TextField("description", &TextOf<MivoApiObject, &MivoApiObject::description>);

const Field kPlainFields[] = {kTitle, kDescription};
const Field kTextFields[] = {kTitle, kDescription,
                             TextField("text", &TextOf<MivoApiTextObject, &MivoApiTextObject::text>)};
// Serves the image row as well as the extend row, which works because an image object is also a
// MivoApiExtendObject.
const Field kExtendFields[] = {
    kTitle,
    kDescription,
    DataField("data", &DataOf<MivoApiExtendObject, &MivoApiExtendObject::data>),
    DataField("previewImageData", &DataOf<MivoApiExtendObject, &MivoApiExtendObject::previewImageData>),
};
// Shared by the audio, video, news and URL rows. The accessors cast to MivoApiURLObject, so only
// that class and those derived from it may use this list.
const Field kLinkFields[] = {
    kTitle,
    kDescription,
    NumberField("targetContentType", &NumberOf<MivoApiURLObject, &MivoApiURLObject::targetContentType>),
    UrlField("url", &TextOf<MivoApiURLObject, &MivoApiURLObject::url>),
    DataField("previewImageData", &DataOf<MivoApiURLObject, &MivoApiURLObject::previewImageData>),
};
const Field kResultFields[] = {
    kTitle,
    kDescription,
    TextField("error", &TextOf<MivoApiResultObject, &MivoApiResultObject::error>),
    TextField("errorDescription", &TextOf<MivoApiResultObject, &MivoApiResultObject::errorDescription>),
};

// The archived classes in the order both directions test them: writing takes
// the first row the object is a kind of (so an image is never archived as an
// extend object, nor an audio object as a link), reading the first row whose
// name equals "objectType".
struct ObjectClass
{
    const char* name;
    bool (*isKind)(const MivoApiObject&);
    std::shared_ptr<MivoApiObject> (*make)();
    const Field* fields;
    size_t fieldCount;
};

template <class T>
bool IsKind(const MivoApiObject& object)
{
    return object.isKindOfClass<T>();
}
template <class T>
std::shared_ptr<MivoApiObject> Make()
{
    return std::make_shared<T>();
}
// N is deduced from the array, so the stored count follows the list when fields are added. T must
// be, or derive from, each class the accessors of `fields` cast to; the compiler does not check
// that.
template <class T, size_t N>
constexpr ObjectClass Row(const char* name, const Field (&fields)[N])
{
    return ObjectClass{name, &IsKind<T>, &Make<T>, fields, N};
}

// The plain row stands last because every object is a kind of MivoApiObject: higher up it would
// hide the rows below it when writing. Reading compares whole names, which all differ, so the
// order does not affect it.
const ObjectClass kClasses[] = {
    Row<MivoApiTextObject>("MivoApiTextObject", kTextFields),
    Row<MivoApiImageObject>("MivoApiImageObject", kExtendFields),
    Row<MivoApiExtendObject>("MivoApiExtendObject", kExtendFields),
    Row<MivoApiAudioObject>("MivoApiAudioObject", kLinkFields),
    Row<MivoApiVideoObject>("MivoApiVideoObject", kLinkFields),
    Row<MivoApiNewsObject>("MivoApiNewsObject", kLinkFields),
    Row<MivoApiURLObject>("MivoApiURLObject", kLinkFields),
    Row<MivoApiResultObject>("MivoApiResultObject", kResultFields),
    Row<MivoApiObject>("MivoApiObject", kPlainFields),
};

const ObjectClass* ClassOf(const MivoApiObject& object)
{
    for (const ObjectClass& row : kClasses)
        if (row.isKind(object))
            return &row;
    return nullptr;
}

} // namespace

const char* MivoApiObjectCoderImpl::objectTypeOf(const MivoApiObject& object)
{
    const ObjectClass* row = ClassOf(object);
    // The name is a literal of the table, so the pointer stays valid after the object is gone. An
    // object that matches no row gives an empty string.
    return row ? row->name : "";
}

void MivoApiObjectCoderImpl::encodeWithCoder(SharingKeyedArchiver& coder) const
{
    // Without an object not even the type is written; initWithCoder treats a missing type as a
    // null object, not as an error.
    if (!obj)
        return;
    const ObjectClass* row = ClassOf(*obj);
    if (!row)
        return;
    coder.encodeObject(kKeyObjectType, std::optional<std::string>(row->name));
    coder.encodeInt32(kCoderKeyApiVersion, kApiVersion);
    // The fields are only read here; the accessors hand out references.
    MivoApiObject& object = const_cast<MivoApiObject&>(*obj);
    for (size_t i = 0; i < row->fieldCount; ++i) {
        const Field& field = row->fields[i];
        switch (field.kind) {
        case Field::Kind::Text: coder.encodeObject(field.key, field.text(object)); break;
        case Field::Kind::Data: coder.encodeData(field.key, field.data(object)); break;
        case Field::Kind::Number: coder.encodeInt32(field.key, field.number(object)); break;
        case Field::Kind::Url: coder.encodeURL(field.key, field.text(object)); break;
        }
    }
}

// Returns true on every path, so the result does not tell whether an object was read; callers have
// to look at `obj`.
bool MivoApiObjectCoderImpl::initWithCoder(SharingKeyedUnarchiver& coder)
{
    // Drops the object of an earlier decode, so that the paths without a matching class end with
    // null.
    obj.reset();
    const std::optional<std::string> type = coder.decodeString(kKeyObjectType);
    const int32_t version = coder.decodeInt32(kCoderKeyApiVersion);
    if (!type)
        return true;
    for (const ObjectClass& row : kClasses) {
        if (*type != row.name)
            continue;
        obj = row.make();
        // Only lower versions stop here. With kApiVersion at 1, a stored 0 returns the fresh
        // object as made, while 1 and also 2 go on to the fields.
        if (version < kApiVersion)
            return true;
        // Each listed field is assigned from the coder's result, which replaces whatever default
        // the new object had.
        for (size_t i = 0; i < row.fieldCount; ++i) {
            const Field& field = row.fields[i];
            switch (field.kind) {
            case Field::Kind::Text: field.text(*obj) = coder.decodeString(field.key); break;
            case Field::Kind::Data: field.data(*obj) = coder.decodeData(field.key); break;
            case Field::Kind::Number: field.number(*obj) = coder.decodeInt32(field.key); break;
            case Field::Kind::Url: field.text(*obj) = coder.decodeURL(field.key); break;
            }
        }
        return true;
    }
    return true;
}
