/*
 * Runs the two-step login and the packet handling of the game server connection on top of the
 * request layer in NPPortwaySocketService. StartLogin closes the connection and calls Login; the
 * layer's hooks then send 120, whose accepted answer stores tokens and sends 100, and that answer
 * leads to authentication and the follow-ups. Two sequence fields, zero when nothing is awaited,
 * tie an answer or failure to the attempt under way. Incoming packets go to the waiting request's
 * slot, or with sequence 0 to the notification path. A failure that may be retried sets a flag,
 * which Update turns into a new login.
 */
#include "GameSocketService.h"

#include "CSReplySlot.h"
#include "Debug.h"
#include "NPMemberSlot2.h"
#include "StringHelper.h"
#include "gs_client_proto.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// UnPackMsg copies a whole GsBody whatever the command and refuses a smaller buffer, so with a
// shorter decoding buffer every notification would be dropped.
static_assert(sizeof(CSProto::GsBody) <= NPPortwaySocketService::DECODE_BUFFER_SIZE,
              "every body fits the decoding buffer");

namespace {

// Made on first use, inside main, so that at exit it goes before the socket
// manager's lists, from which its destructor unregisters it.
std::unique_ptr<GameSocketService>& Instance()
{
    static std::unique_ptr<GameSocketService> instance;
    // The holder itself is returned, so GetExisting can look at a null pointer without making the
    // service, and GetInstance and DestroyInstance can change it.
    return instance;
}

// A device text as the login token carries it: at most 63 bytes, and "|"
// (the server's record separator) turned into "_".
void CopyDeviceText(char (&field)[GameSocketService::DEVICE_TEXT_SIZE], const std::string& text)
{
    std::memset(field, 0, sizeof(field));
    Lumora::charArrReplace(text.c_str(), field, sizeof(field), "|", "_");
}

// A bridge token into a wire entry. A value longer than the entry holds is
// cut at the entry's size: the server then refuses the token, which is the
// failure path a damaged token takes anyway.
void CopyToken(CSProto::GSOpenToken& entry, const GameToken& token)
{
    size_t length = std::min(token.value.size(), sizeof(entry.abToken));
    std::memcpy(entry.abToken, token.value.data(), length);
    entry.iTokenLen = int32_t(length);
    // The expiry is narrowed to 32 bits and then sign-extended: 0x7FFFFFFF stays as it is,
    // 0xFFFFFFFF becomes 0xFFFFFFFFFFFFFFFF. LoginTokenSuccess casts back to uint32_t, which drops
    // the extension again.
    entry.ullExpireTime = uint64_t(int64_t(int32_t(token.expiry)));
}

// The text of a received entry up to its first NUL, within the bytes it has.
std::string TokenText(const CSProto::GSOpenToken& entry)
{
    // The length comes from the wire, so it is clamped at both ends: -5 gives 0, and a value above
    // the array size gives the array size. strnlen then never reads past the entry, even when it
    // holds no NUL.
    size_t limit = size_t(std::max<int32_t>(0, std::min<int32_t>(entry.iTokenLen, int32_t(sizeof(entry.abToken)))));
    const char* text = reinterpret_cast<const char*>(entry.abToken);
    return std::string(text, strnlen(text, limit));
}

} // namespace

GameSocketService* GameSocketService::GetInstance()
{
    std::unique_ptr<GameSocketService>& instance = Instance();
    if (!instance)
        instance = std::make_unique<GameSocketService>();
    return instance.get();
}

GameSocketService* GameSocketService::GetExisting()
{
    return Instance().get();
}

// Pointers handed out earlier by GetInstance dangle after this; a later GetInstance call makes a
// fresh service with no login state and no queued actions.
void GameSocketService::DestroyInstance()
{
    Instance().reset();
}

GameSocketService::GameSocketService()
    : m_uLoginTokenSeq(0), m_uEnterGameSeq(0), m_fHeartBeatInterval(HEART_BEAT_TIME_LIMIT),
      m_fHeartBeatElapsed(0.0f), m_bRetryPending(false)
{}

GameSocketService::~GameSocketService() = default;

uint64_t GameSocketService::GetTotalSendBytes(int networkType) const
{
    // Any type other than 0 or 1 counts as no traffic and does not reach the layer's counters.
    if (networkType != NETWORK_WIFI && networkType != NETWORK_MOBILE)
        return 0;
    return GetSentBytes(networkType);
}

uint64_t GameSocketService::GetTotalRecvBytes(int networkType) const
{
    if (networkType != NETWORK_WIFI && networkType != NETWORK_MOBILE)
        return 0;
    return GetRecvBytes(networkType);
}

void GameSocketService::StartLogin()
{
    // Cleared first, so that a login started by hand also uses up a waiting retry; otherwise the
    // next Update would close this connection and begin again.
    m_bRetryPending = false;
    Close(false);
    Login();
}

void GameSocketService::AbandonLogin()
{
    m_bRetryPending = false;
    // Both steps are treated alike: a non-zero sequence is a request still awaited and is removed
    // from the layer. Setting the field to zero also makes a callback that still arrives with the
    // old number fail its comparison and return.
    for (unsigned int* sequence : {&m_uLoginTokenSeq, &m_uEnterGameSeq}) {
        if (*sequence != 0)
            RemoveRequest(*sequence);
        *sequence = 0;
    }
}

void GameSocketService::Update(float frameTime)
{
    // The layer goes first because failures raised inside it set the flag; the retry then starts
    // in the same frame, but only after the layer's own handling has returned.
    NPPortwaySocketService::Update(frameTime);
    if (m_bRetryPending)
        StartLogin();
}

// --- request-layer hooks ------------------------------------------------------

void GameSocketService::DoAuth()
{
    // There is no separate exchange at this stage: the authentication step passes straight on to
    // sending the login token. The real authentication is announced later, by AfterEnterGame.
    OnPortwaySuccess();
}

void GameSocketService::OnPortwaySuccess()
{
    SendLoginToken();
}

int GameSocketService::PackCrsMsg(unsigned int cmd, unsigned char* body, int bodySize, unsigned int sequenceId,
                                  unsigned char* out, int& length)
{
    // Same work as PackMsg with the arguments in another order; the result is passed on unchanged,
    // so 0 still means success.
    int result = PackMsg(cmd, sequenceId, body, bodySize, out, length);
    if (result != 0)
        Debug::Trace("BuildCrsPkg Error:%d\n", result);
    return result;
}

int GameSocketService::PackMsg(unsigned int cmd, unsigned int sequenceId, unsigned char* body, int bodySize,
                               unsigned char* out, int& length)
{
    auto pack = std::make_unique<CSProto::GsPack>();
    pack->construct();
    // The body is prepared for the command before anything is copied in, so fields that the
    // caller's bytes do not reach keep what construct gave them. Both failures in this method
    // return -2 and leave length untouched.
    if (pack->stBody.construct(cmd) != 0) {
        Debug::Trace("pack error : %d\n", -1);
        return -2;
    }
    pack->stHead.wCmd = uint16_t(cmd);
    pack->stHead.dwRequestID = sequenceId;
    std::string openId = Links().GetOpenId();
    // One byte is kept back for the NUL, so an open id of kOpenIdSize bytes or more is cut to
    // kOpenIdSize - 1.
    size_t idLength = std::min(openId.size(), CSProto::kOpenIdSize - 1);
    std::memcpy(pack->stHead.szOpenID, openId.data(), idLength);
    pack->stHead.szOpenID[idLength] = '\0';
    // The copy is bounded by both the caller's size and the command's own body size, and a
    // negative size counts as 0. Enter game passes 1, for example, so at most one byte is read
    // from its request.
    size_t copy = std::min<size_t>(size_t(std::max(bodySize, 0)), CSProto::GsBody::BodySize(cmd));
    if (body != nullptr && copy > 0)
        std::memcpy(static_cast<void*>(&pack->stBody), body, copy);
    uint32_t written = 0;
    // length works both ways: on entry it is the room in out, on success the number of bytes
    // written.
    int result = pack->pack(out, uint32_t(std::max(length, 0)), &written, 0);
    if (result != 0) {
        Debug::Trace("pack error : %d\n", result);
        return -2;
    }
    length = int(written);
    return 0;
}

// Returns -1 for missing or undecodable data and -2 for a buffer that is too small; cmd,
// sequenceId and length are changed only on success.
int GameSocketService::UnPackMsg(unsigned int& cmd, unsigned int& sequenceId, const unsigned char* data, int size,
                                 unsigned char* out, int& length)
{
    if (data == nullptr || size <= 0)
        return -1;
    auto pack = std::make_unique<CSProto::GsPack>();
    if (pack->unpack(data, uint32_t(size), 0) != 0) {
        Debug::Trace("Faile to Unpack Head\n");
        return -1;
    }
    // The sign is tested before the cast, since a negative length turned into size_t would be huge
    // and pass the size check.
    if (length < 0 || size_t(length) < sizeof(CSProto::GsBody))
        return -2;
    cmd = pack->stHead.wCmd;
    sequenceId = pack->stHead.dwRequestID;
    std::memcpy(out, static_cast<const void*>(&pack->stBody), sizeof(CSProto::GsBody));
    // This is the size of the whole body structure, not of the command's part, so receivers of a
    // notification cannot tell the command's real length from it.
    length = int(sizeof(CSProto::GsBody));
    return 0;
}

bool GameSocketService::CanSplitPacket(const unsigned char* data, unsigned int size, unsigned int& packetLength)
{
    uint32_t length = 0;
    // False has two meanings here. An error is reported through OnProtocolError, while a length of
    // 0 without an error only says that no packet can be cut yet; packetLength is left alone in
    // both cases.
    if (CSProto::GsHead::SplitPacket(data, size, length) != 0) {
        OnProtocolError();
        return false;
    }
    if (length == 0)
        return false;
    packetLength = length;
    return true;
}

void GameSocketService::HandlePacket(const unsigned char* data, unsigned int size)
{
    CSProto::GsHead head{};
    uint32_t used = 0;
    // Only the header is decoded at first. used then marks where the body begins, so an answer's
    // body can be handed on still packed.
    if (head.unpack(data, size, &used, 0) != 0) {
        Debug::Trace("NPCSSocketService::HandlePacket UnPackMsg Error: %d\n", -1);
        return;
    }
    if (IsValidSequenceID(head.dwRequestID)) {
        // The login-token answer names the player the server knows; later
        // requests carry that open id.
        head.szOpenID[CSProto::kOpenIdSize - 1] = '\0';
        if (head.wCmd == CMD_LOGIN_TOKEN_RES && head.szOpenID[0] != '\0')
            Links().SetOpenId(head.szOpenID);
        // The request's own slot decodes the body into its reply type.
        HandleRequestResponse(head.dwRequestID, head.wCmd, data + used, size - used);
        return;
    }
    unsigned int cmd = 0;
    unsigned int sequenceId = 0;
    int length = int(DECODE_BUFFER_SIZE);
    // Notifications have no slot that knows their type, so the packet is unpacked again from its
    // start, this time with the body, into the shared decoding buffer.
    int result = UnPackMsg(cmd, sequenceId, data, int(size), GetDecodeBuffer(), length);
    if (result != 0) {
        Debug::Trace("NPCSSocketService::HandlePacket UnPackMsg Error: %d\n", result);
        return;
    }
    PostNotification(cmd, GetDecodeBuffer(), unsigned(length));
}

// These two requests are what leads to authentication; if they were held back until then like the
// others, the login would wait for itself.
bool GameSocketService::ShouldIgnoreCmd(unsigned int cmd)
{
    return cmd == CMD_ENTER_GAME || cmd == CMD_LOGIN_TOKEN;
}

bool GameSocketService::IsValidSequenceID(unsigned int sequenceId)
{
    // Zero marks a packet that answers no request, which is also why the login sequence fields can
    // use 0 for "nothing awaited".
    return sequenceId != 0;
}

void GameSocketService::OnAuthSuccess()
{
    // Set before the layer's handler, so that whatever the handler sets going already finds the
    // link online.
    Links().SetOnline(true);
    NPPortwaySocketService::OnAuthSuccess();
}

// --- login token ----------------------------------------------------------------

uint32_t GameSocketService::ParseClientVersion(const std::string& version)
{
    uint32_t value = 0;
    const char* cursor = version.c_str();
    for (int part = 0; part < 4; ++part) {
        char* end = nullptr;
        unsigned long number = std::strtoul(cursor, &end, 10);
        if (end == cursor)
            number = 0;
        // Each part owns one byte; a larger number must not spill into its
        // neighbour.
        value |= uint32_t(number & 0xFF) << (24 - 8 * part);
        // end is where the digits stopped, and anything but a dot there ends the parse: "1.2b.3"
        // gives 0x01020000. An empty part counts as 0 and the parse goes on, so "1..3" gives
        // 0x01000300.
        cursor = end;
        if (*cursor != '.')
            break;
        ++cursor;
    }
    return value;
}

void GameSocketService::FillLoginToken(CSProto::AccountLoginReq& request) const
{
    // The whole structure goes out, so the token entries that the chosen platform does not fill
    // must read as empty, with length 0.
    std::memset(static_cast<void*>(&request), 0, sizeof(request));
    request.wAccountType = 0;
    if (Links().GetPlatform() == GAME_PLATFORM_CHAT_APP) {
        GameToken longLived = Links().GetToken(TOKEN_SLOT_CHAT_LONG);
        // The long-lived token is preferred; the code goes out, in entry 4, only when no such
        // token is held. The two are never sent together.
        if (!longLived.value.empty())
            CopyToken(request.stOpenAuth.stToken2, longLived);
        else
            CopyToken(request.stOpenAuth.stToken4, Links().GetToken(TOKEN_SLOT_CHAT_CODE));
    } else {
        CopyToken(request.stOpenAuth.stToken1, Links().GetToken(TOKEN_SLOT_ACCESS));
        CopyToken(request.stOpenAuth.stToken3, Links().GetToken(TOKEN_SLOT_MESSAGING_PAY));
    }

    std::string version = Links().GetGameVersion();
    request.dwClientVersion = ParseClientVersion(version);

    CSProto::CltPlatform& platform = request.stCltPlatform;
    GameDeviceFacts facts = Links().GetDeviceFacts();
    platform.wPlatform = 0;
    CopyDeviceText(platform.szClientVer, version);
    CopyDeviceText(platform.szSystemSoftware, facts.softwareVersion);
    CopyDeviceText(platform.szSystemHardware, facts.hardware);
    CopyDeviceText(platform.szTelecomOper, facts.telecomOperator);
    CopyDeviceText(platform.szNetwork, facts.network);
    // Copies the bytes of the value as they are, without a numeric conversion.
    std::memcpy(&platform.fDensity, &facts.density, sizeof(platform.fDensity));
    platform.wScreenWidth = facts.screenWidth;
    platform.wScreenHeight = facts.screenHeight;
    platform.wChannelID = Links().GetChannelID();
    platform.wMemory = uint16_t(facts.memory);
    CopyDeviceText(platform.szUUID, facts.uuid);
    CopyDeviceText(platform.szCpuHardware, facts.cpuHardware);
    CopyDeviceText(platform.szGLRender, facts.glRender);
    CopyDeviceText(platform.szGLVersion, facts.glVersion);
    request.wLanguage = Links().GetLanguage();

    // Pairs each report key with a member pointer. The pointer type fixes the array size, so only
    // fields of exactly DEVICE_TEXT_SIZE can be listed. The texts are read back from the filled
    // request and so show what is sent, with "|" already replaced.
    static const struct
    {
        const char* key;
        char (CSProto::CltPlatform::*field)[DEVICE_TEXT_SIZE];
    } kRecorded[] = {
        {"accountLogin.stCltPlatform.szSystemSoftware", &CSProto::CltPlatform::szSystemSoftware},
        {"accountLogin.stCltPlatform.szSystemHardware", &CSProto::CltPlatform::szSystemHardware},
        {"accountLogin.stCltPlatform.szClientVer", &CSProto::CltPlatform::szClientVer},
        {"accountLogin.stCltPlatform.szTelecomOper", &CSProto::CltPlatform::szTelecomOper},
        {"accountLogin.stCltPlatform.szNetwork", &CSProto::CltPlatform::szNetwork},
        {"accountLogin.stCltPlatform.szCpuHardware", &CSProto::CltPlatform::szCpuHardware},
        {"accountLogin.stCltPlatform.szUUID", &CSProto::CltPlatform::szUUID},
        {"accountLogin.stCltPlatform.szGLRender", &CSProto::CltPlatform::szGLRender},
        {"accountLogin.stCltPlatform.szGLVersion", &CSProto::CltPlatform::szGLVersion},
    };
    Links().AddOutputFileInfo("accountLogin.stCltPlatform.wPlatform", std::to_string(platform.wPlatform));
    for (const auto& item : kRecorded)
        Links().AddOutputFileInfo(item.key, platform.*item.field);
    Links().AddOutputFileInfo("accountLogin.stCltPlatform.wMemory", std::to_string(platform.wMemory));
}

void GameSocketService::SendLoginToken()
{
    auto body = std::make_unique<CSProto::GsBody>();
    body->construct(CMD_LOGIN_TOKEN);
    FillLoginToken(body->stAccountLoginReq);
    Debug::Trace("SendLoginToken: Platform_IOS\n");
    // The returned sequence is kept because both callbacks compare against it; without it, an
    // answer to an earlier attempt could drive the present one.
    m_uLoginTokenSeq =
        SendCrsMsg(CMD_LOGIN_TOKEN, reinterpret_cast<unsigned char*>(&body->stAccountLoginReq), LOGIN_TOKEN_BODY_SIZE,
                   CSProto::MakeReplySlot(this, &GameSocketService::LoginTokenSuccess),
                   std::make_unique<NPMemberSlot2<GameSocketService, int, unsigned int>>(
                       this, &GameSocketService::LoginTokenFailure));
    // Preloading begins while the answer is still awaited, but only when there is a login page and
    // the game is in its splash.
    if (Links().HasLoginPage() && Links().IsInSplash())
        Links().StartPreloading();
}

void GameSocketService::LoginTokenSuccess(const CSProto::AccountLoginRes& reply, unsigned int sequenceId)
{
    // Being called here means only that an answer arrived; the server may still have refused the
    // login, which nResult tells. An answer to a replaced or abandoned request stops at this
    // check.
    if (sequenceId != m_uLoginTokenSeq) {
        Debug::Trace("LoginTokenSuccess: late answer %u ignored\n", sequenceId);
        return;
    }
    // Cleared before HandleError, so that a failure reported for this same request while the
    // connection closes no longer matches.
    m_uLoginTokenSeq = 0;
    if (reply.nResult != CSProto::GsResult_Success) {
        Debug::Trace("LoginTokenSuccess error!! %d\n", int(reply.nResult));
        HandleError(ERROR_CONNECTION_LOST);
        if (Links().HasLoginPage()) {
            Links().LogoutPlatform();
            // The extra zeroed byte ends the text even when the server's message fills its whole
            // field.
            char text[sizeof(reply.szMessage) + 1] = {};
            std::memcpy(text, reply.szMessage, sizeof(reply.szMessage));
            Links().SetLoginFailed(reply.nResult, text);
        } else {
            // The second argument says that the server did answer, so the failure count is reset
            // and no retry follows, unlike in LoginTokenFailure.
            Links().AutoLoginResult(false, true);
        }
        return;
    }
    const CSProto::GSOpenAuth& auth = reply.stOpenAuth;
    // Stored before enter game is sent, so that a later login attempt uses the tokens from this
    // answer. Entry 1 is taken on every platform, then entry 2 for the chat app or entry 3 for the
    // others.
    Links().SetToken(TOKEN_SLOT_ACCESS, TokenText(auth.stToken1), uint32_t(auth.stToken1.ullExpireTime));
    if (Links().GetPlatform() == GAME_PLATFORM_CHAT_APP)
        Links().SetToken(TOKEN_SLOT_CHAT_LONG, TokenText(auth.stToken2), uint32_t(auth.stToken2.ullExpireTime));
    else
        Links().SetToken(TOKEN_SLOT_MESSAGING_PAY, TokenText(auth.stToken3), uint32_t(auth.stToken3.ullExpireTime));
    Links().OnLoginTokenAccepted(reply);
    SendEnterGame();
}

void GameSocketService::LoginTokenFailure(int code, unsigned int sequenceId)
{
    if (sequenceId != m_uLoginTokenSeq)
        return;
    m_uLoginTokenSeq = 0;
    Debug::Trace("LoginTokenFailure: %d\n", code);
    HandleError(ERROR_CONNECTION_LOST);
    // With a page the failure is shown there, as result 1 without a server text. Without one,
    // AutoLoginResult counts it, and a retry is queued only while it returns true.
    if (Links().HasLoginPage()) {
        Links().LogoutPlatform();
        Links().SetLoginFailed(1, nullptr);
    } else if (Links().AutoLoginResult(false, false)) {
        RetryWithoutPage();
    }
}

// --- enter game -----------------------------------------------------------------

void GameSocketService::SendEnterGame()
{
    CSProto::EnterGameReq request{};
    request.value = ENTER_GAME_MODE;
    m_uEnterGameSeq = SendCrsMsg(CMD_ENTER_GAME, reinterpret_cast<unsigned char*>(&request), 1,
                                 CSProto::MakeReplySlot(this, &GameSocketService::EnterGameSuccess),
                                 std::make_unique<NPMemberSlot2<GameSocketService, int, unsigned int>>(
                                     this, &GameSocketService::EnterGameFailure));
}

void GameSocketService::EnterGameSuccess(const CSProto::EnterGameRes& reply, unsigned int sequenceId)
{
    if (sequenceId != m_uEnterGameSeq)
        return;
    m_uEnterGameSeq = 0;
    if (reply.nResult != CSProto::GsResult_Success) {
        Debug::Trace("EnterGameSuccess error!! %d\n", int(reply.nResult));
        HandleError(ERROR_CONNECTION_LOST);
        if (Links().HasLoginPage()) {
            Links().LogoutPlatform();
            Links().SetEnterGameFailed(reply.nResult);
        } else {
            Links().AutoLoginResult(false, true);
        }
        return;
    }
    // The interval changes only when the answer carries data. The setter's floor applies, so a
    // configured 5 becomes 10 while 30 stays 30.
    if (reply.chHasData != 0)
        SetHeartBeatInterval(float(reply.stConfig.bHeartBeatTime));
    Links().OnEnterGame(reply);
    // Reports success, which ends the run of consecutive failures, so a later loss starts with the
    // full number of retries.
    Links().AutoLoginResult(true, false);
    AfterEnterGame();
}

void GameSocketService::EnterGameFailure(int code, unsigned int sequenceId)
{
    if (sequenceId != m_uEnterGameSeq)
        return;
    m_uEnterGameSeq = 0;
    Debug::Trace("EnterGameFailure: %d\n", code);
    HandleError(ERROR_CONNECTION_LOST);
    if (Links().HasLoginPage()) {
        Links().LogoutPlatform();
        // The 1 fills the place where a refusal by the server passes its own nResult.
        Links().SetEnterGameFailed(1);
    } else if (Links().AutoLoginResult(false, false)) {
        RetryWithoutPage();
    }
}

// HandleError has closed the connection, and 120 and 100 pass the request
// layer without opening one; a session belongs to its connection, so the
// retry opens a new one and runs the whole login on it (120, then 100).
void GameSocketService::RetryWithoutPage()
{
    m_bRetryPending = true;
}

void GameSocketService::AfterEnterGame()
{
    Links().BeforeAuthSuccess();
    // Held until the authentication below, like the requests that pages
    // sent during the login.
    SendFollowUp(CMD_TOP_TEN);
    OnAuthSuccess();
    static const unsigned int kFollowUps[] = {CMD_ACTIVITY_LIST, CMD_GIFT_HEART_LIST, CMD_MAIL_LIST,
                                              CMD_NOTICE_LIST,   CMD_BALANCE,         CMD_SHARE_STATUS};
    // Sent after OnAuthSuccess, so these go out on the authenticated session and behind the
    // requests that were held for it.
    for (unsigned int cmd : kFollowUps)
        SendFollowUp(cmd);
    Links().AfterFollowUps();
    std::vector<std::pair<std::string, std::function<void()>>> actions;
    // The list is emptied before anything runs. An action may therefore call RunAfterNextLogin:
    // its entry waits for the following login and does not grow the vector being walked, which
    // could invalidate the loop's iterators.
    actions.swap(m_AfterLogin);
    // An empty function is skipped, since calling an empty std::function throws.
    for (auto& entry : actions)
        if (entry.second)
            entry.second();
}

void GameSocketService::RunAfterNextLogin(const std::string& key, std::function<void()> action)
{
    for (auto& entry : m_AfterLogin)
        if (entry.first == key) {
            // The replacement keeps the place of the old entry, so actions run in the order in
            // which their keys were first added.
            entry.second = std::move(action);
            return;
        }
    m_AfterLogin.emplace_back(key, std::move(action));
}

bool GameSocketService::HasAfterNextLogin(const std::string& key) const
{
    for (const auto& entry : m_AfterLogin)
        if (entry.first == key)
            return true;
    return false;
}

// The answers belong to the stores that ask for these lists: a store the
// links know sends its own request; otherwise the zeroed body goes out (the
// notice list with reason 0) and its answer finds no slot.
void GameSocketService::SendFollowUp(unsigned int cmd)
{
    if (Links().RequestFollowUp(cmd))
        return;
    auto body = std::make_unique<CSProto::GsBody>();
    body->construct(cmd);
    SendCrsMsg(cmd, reinterpret_cast<unsigned char*>(body.get()), int(CSProto::GsBody::BodySize(cmd)), nullptr,
               nullptr);
}

// --- heartbeat -----------------------------------------------------------------

void GameSocketService::RequestHeartBeat()
{
    CSProto::HeartBeatReq request{};
    request.value = 0;
    SendCrsMsg(CMD_HEART_BEAT, reinterpret_cast<unsigned char*>(&request), 4, nullptr, nullptr);
}

void GameSocketService::UpdateHeartBeat(float frameTime)
{
    // While offline the elapsed time stands still and is not reset, so counting resumes from the
    // same value.
    if (!Links().IsOnline())
        return;
    // The test comes before this frame's time is added. With an interval of 10 and frames of 0.5,
    // the 21st call sees exactly 10.0 and sends nothing; the 22nd sees 10.5, sends, and leaves 0.5
    // towards the next one.
    if (m_fHeartBeatElapsed > m_fHeartBeatInterval) {
        m_fHeartBeatElapsed = 0.0f;
        RequestHeartBeat();
    }
    m_fHeartBeatElapsed += frameTime;
}

void GameSocketService::SetHeartBeatInterval(float seconds)
{
    // The floor also covers a configured 0, which would otherwise send a heartbeat on nearly every
    // frame.
    m_fHeartBeatInterval = std::max(seconds, HEART_BEAT_TIME_LIMIT);
}
