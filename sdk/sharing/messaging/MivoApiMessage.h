#pragma once

#include "MivoApiObject.h"
#include "SharingKeyedArchive.h"

#include <cstdint>
#include <memory>
#include <optional>

// Message types between the host and the messaging app.
enum MivoApiMessageType : uint32_t
{
    kMivoMessageNone = 0,
    // The messaging app asks the host to show content.
    kMivoMessageShowRequest = 1,
    // The host answers a show request.
    kMivoMessageShowAnswer = 2,
    // The messaging app asks the host for content.
    kMivoMessageGetRequest = 3,
    // The host answers a get request with content.
    kMivoMessageGetAnswer = 4,
    // The host sends content to the messaging app.
    kMivoMessageSend = 5,
    // The messaging app answers a send.
    kMivoMessageSendAnswer = 6,
};

// One content object and its message type, as it travels between the apps.
// Its keyed archive (class "MivoApiMessage") holds "ApiVersion" 1, "type"
// and, under "object", the bytes of a second archive whose root is a
// MivoApiObjectCoderImpl holding the object.
class MivoApiMessage : public SharingCoding
{
public:
    static constexpr int32_t kApiVersion = 1;

    static std::shared_ptr<MivoApiMessage> messageWithObject(std::shared_ptr<MivoApiObject> object, uint32_t type);
    // Type kMivoMessageSend.
    static std::shared_ptr<MivoApiMessage> messageWithObject(std::shared_ptr<MivoApiObject> object);

    std::shared_ptr<MivoApiObject> object;
    uint32_t type = kMivoMessageNone;

    std::string className() const override { return "MivoApiMessage"; }
    void encodeWithCoder(SharingKeyedArchiver& coder) const override;
    // Never refuses: an archive of version 0 or below gives type 0 and no
    // object, object bytes that do not decode give no object.
    bool initWithCoder(SharingKeyedUnarchiver& coder) override;

    // The archive bytes; nothing when the archiver fails.
    std::optional<SharingBytes> archivedData() const;
    // Null when the bytes are no archive of a message.
    static std::shared_ptr<MivoApiMessage> unarchive(const SharingBytes& bytes);
};
