#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// An app id of the messaging service has two written forms: the decimal
// connection form ("%u", at most nine digits when given) and the messaging-app
// form, "Mivo" and eight hexadecimal digits, which is also the app's URL
// scheme. Most apps carry the same number in both forms; the apps listed in
// the deployment settings' "varnholt.arAppIdTable" (pairs of [hexadecimal
// value, decimal value]) carry different ones.
class CVarnholtAppidConvert
{
public:
    static constexpr const char* kPrefix = "Mivo";
    static constexpr size_t kMaxConnectionDigits = 9;
    static constexpr size_t kHexDigits = 8;

    // (hexadecimal value, decimal value) pairs, ended by a pair of zeros.
    using AppIdPair = std::pair<uint32_t, uint32_t>;
    static std::vector<AppIdPair> GetAppIdTable();

    // 1 when the text is an app id in either form (both forms are then set),
    // else 0 with both forms empty.
    int InitWithAppId(const char* appId);
    // Present, at most nine characters, decimal digits only (the empty text
    // passes).
    static int IsConnectionAppId(const char* appId);
    // Present and exactly "Mivo" followed by eight hexadecimal digits of
    // either case.
    static int IsMMivoAppId(const char* appId);

    // Each sized for its longest form ("4294967295", "MivoFFFFFFFF") and a
    // terminator.
    char connectionAppId[11] = {0};
    char mmivoAppId[13] = {0};
};

// The class form the OAuth session calls; every instance works on the one
// process-wide converter `ac`, which holds the last converted id.
class VarnholtAppidConvert
{
public:
    static CVarnholtAppidConvert ac;

    bool InitWithAppId(const std::string& appId);
    // Both nothing before a successful InitWithAppId.
    std::optional<std::string> GetConnectionAppId() const;
    std::optional<std::string> GetMMivoAppId() const;
};
