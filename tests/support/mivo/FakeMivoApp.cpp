/*
 * Stands in for the receiving side of a share exchange made over URL schemes. The schemes taken by
 * Install lead to OnUrl, which splits the URL with Parse, fetches a payload from the pasteboard if
 * the query points to one, keeps the result in m_received and opens the scripted answer.
 * SendRequest goes the other way and opens a request on the host's scheme. The flag
 * m_holdsGeneralProbe records whether this object took the shared scheme, so that giving it up
 * leaves another holder's handler alone.
 */
#include "FakeMivoApp.h"

#include "MivoBase64.h"
#include "SharingKeyedArchive.h"
#include "SharingPasteboard.h"
#include "SharingUrlDispatcher.h"

namespace {

constexpr const char* kInstalledScheme = "mmivo";
constexpr const char* kApiScheme = "mmivoapi";
constexpr const char* kGeneralProbeScheme = "mmivoopensdkapiV2";

} // namespace

FakeMivoApp::~FakeMivoApp()
{
    Uninstall();
}

void FakeMivoApp::Install(bool supportsApi)
{
    SharingUrlDispatcher::SetHandler(kInstalledScheme, [this](const std::string& url) { OnUrl(url); });
    // A repeated Install(false) also withdraws the API scheme that an earlier Install(true) took.
    if (supportsApi)
        SharingUrlDispatcher::SetHandler(kApiScheme, [this](const std::string& url) { OnUrl(url); });
    else
        SharingUrlDispatcher::RemoveHandler(kApiScheme);
    m_installed = true;
}

void FakeMivoApp::Uninstall()
{
    // Without this check, destroying a fake that was never installed would remove handlers someone
    // else set for the same schemes.
    if (!m_installed && !m_holdsGeneralProbe)
        return;
    SharingUrlDispatcher::RemoveHandler(kInstalledScheme);
    SharingUrlDispatcher::RemoveHandler(kApiScheme);
    SetReadsGeneralPasteboard(false);
    m_installed = false;
}

void FakeMivoApp::SetReadsGeneralPasteboard(bool reads)
{
    if (reads) {
        // The sign-on side of the same app may hold it already; then it stays
        // theirs.
        if (!SharingUrlDispatcher::HasHandler(kGeneralProbeScheme))
            m_holdsGeneralProbe = SharingUrlDispatcher::SetHandler(kGeneralProbeScheme, [](const std::string&) {});
    } else if (m_holdsGeneralProbe) {
        SharingUrlDispatcher::RemoveHandler(kGeneralProbeScheme);
        m_holdsGeneralProbe = false;
    }
}

void FakeMivoApp::ScriptAnswer(const std::string& error, const std::optional<std::string>& description, bool answer)
{
    m_error = error;
    m_description = description;
    m_answer = answer;
}

bool FakeMivoApp::SendRequest(const std::string& scheme, const std::string& path,
                              const std::map<std::string, std::string>& query)
{
    std::string url = scheme + "://request_from_mivo" + path;
    char separator = '?';
    // Pairs go out in key order, as the map sorts them: a=1 and b=2 give "?a=1&b=2". Values are
    // not encoded, so the caller passes them ready for a URL.
    for (const auto& [key, value] : query) {
        url += separator + key + "=" + value;
        separator = '&';
    }
    return SharingUrlDispatcher::openURL(url);
}

FakeMivoApp::Received FakeMivoApp::Parse(const std::string& url)
{
    Received parsed;
    parsed.url = url;
    const size_t colon = url.find("://");
    if (colon == std::string::npos)
        return parsed;
    parsed.scheme = url.substr(0, colon);
    std::string rest = url.substr(colon + 3);
    const size_t question = rest.find('?');
    const std::string query = question == std::string::npos ? std::string() : rest.substr(question + 1);
    rest = rest.substr(0, question);
    const size_t slash = rest.find('/');
    parsed.host = rest.substr(0, slash);
    parsed.path = slash == std::string::npos ? std::string() : rest.substr(slash);
    size_t start = 0;
    // After the last piece, start lies one past the end and the loop stops: for "a=1", end is 3
    // and start becomes 4.
    while (!query.empty() && start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string piece = query.substr(start, end - start);
        const size_t equals = piece.find('=');
        // Splits at the first equals sign, so base64 padding stays in the value: "d=YQ==" gives
        // "YQ==". A repeated key keeps its last value.
        if (equals != std::string::npos)
            parsed.query[piece.substr(0, equals)] = piece.substr(equals + 1);
        start = end + 1;
    }
    return parsed;
}

void FakeMivoApp::OnUrl(const std::string& url)
{
    Received received = Parse(url);
    if (received.query.count("objectlocation")) {
        const bool general = received.query.count("generalpastboard") && received.query.at("generalpastboard") == "1";
        std::optional<SharingPasteboard> board =
            general ? std::optional<SharingPasteboard>(SharingPasteboard::generalPasteboard())
                    : SharingPasteboard::pasteboardWithName(kLargeDataType, false);
        // If a step fails, largeData stays empty; the share is still recorded and can be answered.
        if (board)
            if (const std::optional<SharingBytes> bytes = board->dataForPasteboardType(kLargeDataType))
                if (std::optional<SharingPlistValue> value = SharingKeyedUnarchiver::unarchivePropertyList(*bytes))
                    if (const SharingPlistValue::Dictionary* dictionary = value->asDictionary())
                        received.largeData = *dictionary;
    }
    m_received.push_back(received);
    const auto callback = received.query.find("callback_name");
    // Only URLs with host "share" and a callback name get an answer; the rest are just recorded.
    if (!m_answer || received.host != "share" || callback == received.query.end())
        return;
    // A scheme set through AnswerOnScheme wins over the one the share asked for.
    std::string answer = m_answerScheme.value_or(callback->second) + "://response_from_mivo?error=" + m_error;
    if (m_description)
        if (const std::optional<std::string> encoded =
                base64_encode(reinterpret_cast<const unsigned char*>(m_description->data()), m_description->size()))
            answer += "&error_description=" + *encoded;
    SharingUrlDispatcher::openURL(answer);
}
