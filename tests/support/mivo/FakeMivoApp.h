#pragma once

#include "SharingPlistValue.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// The messaging app's share side on this device. Installed, it holds "mmivo"
// and, when it speaks the API, "mmivoapi"; "mmivoopensdkapiV2" (large data on
// the general pasteboard) only when asked, as the sign-on fake may hold that
// scheme too. A share URL reaches it at the next main-loop pump: it keeps the
// URL, its query and the large-data payload the URL points at, then, when an
// answer is scripted, opens "<callback_name>://response_from_mivo?error=N",
// which reaches the host one pump later.
class FakeMivoApp
{
public:
    static constexpr const char* kLargeDataType = "com.varnholt.mmivo.api.apiLargeData";

    struct Received
    {
        std::string url;
        std::string scheme;
        std::string host;
        std::string path;
        std::map<std::string, std::string> query;
        // The large-data dictionary from where the query says it lies.
        std::optional<SharingPlistValue::Dictionary> largeData;
    };

    FakeMivoApp() = default;
    ~FakeMivoApp();
    FakeMivoApp(const FakeMivoApp&) = delete;
    FakeMivoApp& operator=(const FakeMivoApp&) = delete;

    void Install(bool supportsApi = true);
    void Uninstall();
    // Holds or gives up "mmivoopensdkapiV2"; taken only when no one holds it
    // and given up only when this fake took it.
    void SetReadsGeneralPasteboard(bool reads);

    // The answer to each share: "error" and, when given, "error_description"
    // (base64 of the text). No answer when `answer` is false.
    void ScriptAnswer(const std::string& error, const std::optional<std::string>& description = std::nullopt,
                      bool answer = true);
    // Sends the answer to a scheme other than the share's callback.
    void AnswerOnScheme(const std::optional<std::string>& scheme) { m_answerScheme = scheme; }

    // Opens "<scheme>://request_from_mivo<path>?k=v&..." as the messaging app
    // asking the host to show ("/view") or pick ("/pick") content.
    static bool SendRequest(const std::string& scheme, const std::string& path,
                            const std::map<std::string, std::string>& query);

    const std::vector<Received>& received() const { return m_received; }
    void ClearReceived() { m_received.clear(); }

    // Splits a URL into the parts a Received holds (no percent-decoding).
    static Received Parse(const std::string& url);

private:
    void OnUrl(const std::string& url);

    bool m_installed = false;
    bool m_holdsGeneralProbe = false;
    std::string m_error = "0";
    std::optional<std::string> m_description;
    bool m_answer = true;
    std::optional<std::string> m_answerScheme;
    std::vector<Received> m_received;
};
