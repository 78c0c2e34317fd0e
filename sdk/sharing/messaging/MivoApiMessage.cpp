/*
 * Wraps one content object and its type in a keyed archive and restores them. The content is
 * archived on its own and stored as bytes inside the outer archive, so reading takes two decoding
 * passes, and a failure in the inner one costs only the object.
 */
#include "MivoApiMessage.h"

#include "MivoApiObjectCoderImpl.h"

namespace {

constexpr const char* kKeyApiVersion = "ApiVersion";
constexpr const char* kKeyType = "type";
constexpr const char* kKeyObject = "object";

} // namespace

std::shared_ptr<MivoApiMessage> MivoApiMessage::messageWithObject(std::shared_ptr<MivoApiObject> object, uint32_t type)
{
    auto message = std::make_shared<MivoApiMessage>();
    message->object = std::move(object);
    message->type = type;
    return message;
}

std::shared_ptr<MivoApiMessage> MivoApiMessage::messageWithObject(std::shared_ptr<MivoApiObject> object)
{
    return messageWithObject(std::move(object), kMivoMessageSend);
}

void MivoApiMessage::encodeWithCoder(SharingKeyedArchiver& coder) const
{
    coder.encodeInt32(kKeyApiVersion, kApiVersion);
    coder.encodeInt32(kKeyType, static_cast<int32_t>(type));
    // The object travels as an archive of its own, so that the messaging app
    // can read it without knowing the message.
    const MivoApiObjectCoderImpl holder(object);
    coder.encodeData(kKeyObject, SharingKeyedArchiver::archivedDataWithRootObject(holder));
}

bool MivoApiMessage::initWithCoder(SharingKeyedUnarchiver& coder)
{
    // Cleared first, so a reused message keeps no old content when the code below returns early or
    // the inner bytes fail.
    object.reset();
    type = kMivoMessageNone;
    if (coder.decodeInt32(kKeyApiVersion) <= 0)
        return true;
    // The number is not checked against the enum, so 99 is kept as it stands;
    // MivoApiInterface::handleOpenURL returns false for it.
    type = static_cast<uint32_t>(coder.decodeInt32(kKeyType));
    if (const std::optional<SharingBytes> bytes = coder.decodeData(kKeyObject)) {
        MivoApiObjectCoderImpl holder;
        if (SharingKeyedUnarchiver::unarchiveRootObject(*bytes, holder))
            object = holder.obj;
    }
    return true;
}

std::optional<SharingBytes> MivoApiMessage::archivedData() const
{
    return SharingKeyedArchiver::archivedDataWithRootObject(*this);
}

std::shared_ptr<MivoApiMessage> MivoApiMessage::unarchive(const SharingBytes& bytes)
{
    auto message = std::make_shared<MivoApiMessage>();
    // An archive of version 0 passes this test and gives a message of type 0, so a non-null result
    // alone does not prove usable content.
    if (!SharingKeyedUnarchiver::unarchiveRootObject(bytes, *message))
        return nullptr;
    return message;
}
