#pragma once
#include <memory>
#include <string>
#include <vector>

// The messaging app's message SDK as the game sees it. On Linux there is no
// messaging app: this stand-in answers "not installed" unless a test says
// otherwise, records what is sent and delivers the responses a test queues
// when the next switch-back URL is handled.

struct MivoApiNewsObject
{
    std::string url;
    std::string title;
    std::string description;
    std::vector<unsigned char> previewImageData;

    static MivoApiNewsObject objectWithURL(const std::string& url, const std::string& title,
                                           const std::string& description,
                                           const std::vector<unsigned char>& previewImageData);
};

struct SendMessageToMivoReq
{
    MivoApiNewsObject content;
    static SendMessageToMivoReq reqWithContent(const MivoApiNewsObject& content);
};

struct MivoBaseResp
{
    virtual ~MivoBaseResp() = default;
    int type = 0;
};

struct SendMessageToMivoResp : MivoBaseResp
{
    std::string result;
};

class MivoApiInterfaceDelegate
{
public:
    virtual ~MivoApiInterfaceDelegate() = default;
    virtual void onReq() = 0;
    virtual void onResp(MivoBaseResp& resp) = 0;
};

namespace MivoApi {
bool isMivoInstalled();
bool isMivoSupportApi();
} // namespace MivoApi

namespace MivoApiInterface {
// 0 when the request was handed to the app.
int sendReq(const SendMessageToMivoReq& req);
bool handleOpenURL(const std::string& url, MivoApiInterfaceDelegate* delegate);
} // namespace MivoApiInterface

namespace MivoApiStandIn {
void Reset();
void SetInstalled(bool installed, bool supportsApi);
std::vector<SendMessageToMivoReq>& SentRequests();
void QueueResponse(std::unique_ptr<MivoBaseResp> resp);
} // namespace MivoApiStandIn
