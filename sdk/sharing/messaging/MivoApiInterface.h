#pragma once

#include "MivoApiInterfaceObject.h"
#include "MivoApiMessage.h"

#include <optional>
#include <string>

// What a host calls to share with the messaging app: send a request or a
// response, hand over every URL that opens the host, and ask whether the app
// is there. Results are MivoApi's send codes, or -1 for a request or
// response that is absent or of the wrong kind.
class MivoApiInterface
{
public:
    static constexpr int kRefused = -1;

    static int sendReq(const MivoBaseReq* req);
    static int sendMessageToMivoWithReq(const MivoBaseReq* req);
    static int sendResp(const MivoBaseResp* resp);
    static int sendGetMessageFromMivoResp(const MivoBaseResp* resp);
    static int sendShowMessageFromMivoResp(const MivoBaseResp* resp);
    static int SendMessageToMivoRequest(const MivoApiMessage& message);
    static int responseToGetMessageFromMivo(const MivoApiMessage& message);
    static int responseToShowMessageFromMivo(const MivoApiMessage& message);

    // Turns a URL from the messaging app into a request or response for the
    // delegate, called before this returns. Only URLs on the scheme the host
    // registered count: NO for any other URL, which the host passes on.
    static bool handleOpenURL(const std::optional<std::string>& url, MivoApiInterfaceDelegate* delegate);
    static void showMessageRequestFromMivo(std::shared_ptr<MivoApiObject> object, MivoApiInterfaceDelegate* delegate);
    static void getMessageRequestFromMivo(MivoApiInterfaceDelegate* delegate);
    static bool responseToSendMessageToMivo(const std::shared_ptr<MivoApiObject>& object,
                                            MivoApiInterfaceDelegate* delegate);

    static bool isMivoInstalled();
    static bool isMivoSupportApi();
    static bool openMivo();
    static std::string getMivoInstallUrl();
};
