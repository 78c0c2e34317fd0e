/*
 * Converts an app id between its decimal and its "Mivo" form. InitWithAppId recognises the form,
 * reads the number, looks for a differing partner in the settings table and writes both texts. The
 * wrapper class passes everything to the shared `ac`, so its getters return whatever id was
 * converted last, through whichever instance.
 */
#include "VarnholtAppidConvert.h"

#include "DeploySettings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

CVarnholtAppidConvert VarnholtAppidConvert::ac;

namespace {

constexpr const char* kTableSetting = "varnholt.arAppIdTable";

// Negative numbers, fractions and values above 32 bits fail here, so the later get<uint32_t>
// cannot truncate.
bool IsUint32(const nlohmann::json& value)
{
    return value.is_number_unsigned() && value.get<uint64_t>() <= UINT32_MAX;
}

} // namespace

std::vector<CVarnholtAppidConvert::AppIdPair> CVarnholtAppidConvert::GetAppIdTable()
{
    std::vector<AppIdPair> table;
    DeploySettings::EnsureLoaded();
    const nlohmann::json pairs = DeploySettings::GetJson(kTableSetting);
    if (pairs.is_array()) {
        for (const nlohmann::json& pair : pairs) {
            if (!pair.is_array() || pair.size() != 2 || !IsUint32(pair[0]) || !IsUint32(pair[1]))
                continue;
            const AppIdPair entry{pair[0].get<uint32_t>(), pair[1].get<uint32_t>()};
            // A pair of zeros in the setting ends the table early, while malformed items before it
            // are merely skipped. The terminator added below is therefore the only zero pair in
            // the result.
            if (entry == AppIdPair{0, 0})
                break;
            table.push_back(entry);
        }
    }
    table.push_back({0, 0});
    return table;
}

int CVarnholtAppidConvert::IsConnectionAppId(const char* appId)
{
    if (!appId)
        return 0;
    const size_t length = std::strlen(appId);
    if (length > kMaxConnectionDigits)
        return 0;
    // The cast matters because isdigit is undefined for negative char values. Empty text skips the
    // loop and passes; InitWithAppId then reads it as 0.
    for (size_t i = 0; i < length; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(appId[i])))
            return 0;
    }
    return 1;
}

int CVarnholtAppidConvert::IsMMivoAppId(const char* appId)
{
    if (!appId)
        return 0;
    const size_t prefix = std::strlen(kPrefix);
    if (std::strlen(appId) != prefix + kHexDigits || std::strncmp(appId, kPrefix, prefix) != 0)
        return 0;
    for (size_t i = prefix; i < prefix + kHexDigits; ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(appId[i])))
            return 0;
    }
    return 1;
}

int CVarnholtAppidConvert::InitWithAppId(const char* appId)
{
    // Both texts are cleared first, so a failed call does not leave the previous id behind.
    connectionAppId[0] = '\0';
    mmivoAppId[0] = '\0';
    uint32_t decimal = 0;
    uint32_t hex = 0;
    if (IsConnectionAppId(appId)) {
        // At most nine digits: always within 32 bits.
        decimal = static_cast<uint32_t>(std::strtoul(appId, nullptr, 10));
        // The same number serves both forms unless the table has a pair for it; the first match
        // wins. Without one, "123456789" yields "Mivo075BCD15".
        hex = decimal;
        for (const AppIdPair& pair : GetAppIdTable()) {
            if (pair == AppIdPair{0, 0})
                break;
            if (pair.second == decimal) {
                hex = pair.first;
                break;
            }
        }
    } else if (IsMMivoAppId(appId)) {
        // Eight hexadecimal digits fill at most 32 bits, so the cast loses nothing. The lookup
        // runs the other way here, from the pair's first value to its second.
        hex = static_cast<uint32_t>(std::strtoul(appId + std::strlen(kPrefix), nullptr, 16));
        decimal = hex;
        for (const AppIdPair& pair : GetAppIdTable()) {
            if (pair == AppIdPair{0, 0})
                break;
            if (pair.first == hex) {
                decimal = pair.second;
                break;
            }
        }
    } else {
        return 0;
    }
    std::snprintf(connectionAppId, sizeof connectionAppId, "%u", decimal);
    std::snprintf(mmivoAppId, sizeof mmivoAppId, "%s%08X", kPrefix, hex);
    return 1;
}

bool VarnholtAppidConvert::InitWithAppId(const std::string& appId)
{
    return ac.InitWithAppId(appId.c_str()) == 1;
}

std::optional<std::string> VarnholtAppidConvert::GetConnectionAppId() const
{
    if (ac.connectionAppId[0] == '\0')
        return std::nullopt;
    return std::string(ac.connectionAppId);
}

std::optional<std::string> VarnholtAppidConvert::GetMMivoAppId() const
{
    // Testing the connection form is enough, since InitWithAppId clears and fills both texts
    // together.
    if (ac.connectionAppId[0] == '\0')
        return std::nullopt;
    return std::string(ac.mmivoAppId);
}
