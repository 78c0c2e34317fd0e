#pragma once

#include "MivoApiObject.h"
#include "SharingKeyedArchive.h"

#include <memory>

// Archives one content object: "objectType" names its class (the first of
// text, image, extend, audio, video, news, URL, result and plain object it
// is a kind of), "ApiVersion" is 1, and the class's fields follow. A layout
// object archives as a plain object. Reading makes an object of exactly the
// named class; an unknown name leaves `obj` null, a version below 1 an
// object without fields.
class MivoApiObjectCoderImpl : public SharingCoding
{
public:
    static constexpr int32_t kApiVersion = 1;

    MivoApiObjectCoderImpl() = default;
    explicit MivoApiObjectCoderImpl(std::shared_ptr<MivoApiObject> object) : obj(std::move(object)) {}
    static std::shared_ptr<MivoApiObjectCoderImpl> initWithObject(std::shared_ptr<MivoApiObject> object)
    {
        return std::make_shared<MivoApiObjectCoderImpl>(std::move(object));
    }

    std::shared_ptr<MivoApiObject> obj;

    std::string className() const override { return "MivoApiObjectCoderImpl"; }
    void encodeWithCoder(SharingKeyedArchiver& coder) const override;
    bool initWithCoder(SharingKeyedUnarchiver& coder) override;

    // The "objectType" name of an object's archive.
    static const char* objectTypeOf(const MivoApiObject& object);
};
