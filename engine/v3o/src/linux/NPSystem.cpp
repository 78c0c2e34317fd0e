/*
 * Turns the locale text found in the environment into either a 0/1 language type or a language
 * tag. Both paths take the first non-empty variable and look only at the first entry of its list,
 * and each has its own fallback: type 1 or the tag "en".
 */
#include "NPSystem.h"

#include <cstdlib>

int NPSystem::LanguageTypeOf(const std::string& locale)
{
    std::string first = locale.substr(0, locale.find(':'));
    // "zh_CN.UTF-8:en" is first cut to "zh_CN.UTF-8" and here to "zh", which gives 0.
    std::string code = first.substr(0, first.find_first_of("_-.@"));
    return code == "zh" ? 0 : 1;
}

int NPSystem::GetLanguageType()
{
    return v3oGetLanguageType();
}

namespace {

// The preferred-language list of the desktop, then the message locale; empty
// when none is set.
std::string PreferredLocale()
{
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return std::string();
}

} // namespace

std::string NPSystem::LanguageTagOf(const std::string& locale)
{
    std::string tag = locale.substr(0, locale.find(':'));
    tag = tag.substr(0, tag.find_first_of(".@"));
    for (char& c : tag)
        if (c == '_')
            c = '-';
    // "C.UTF-8" also gives "en", because the encoding is already gone.
    return tag == "C" || tag == "POSIX" || tag.empty() ? "en" : tag;
}

std::string NPSystem::GetPreferredLanguage()
{
    return LanguageTagOf(PreferredLocale());
}

extern "C" int v3oGetLanguageType()
{
    const std::string locale = PreferredLocale();
    return locale.empty() ? 1 : NPSystem::LanguageTypeOf(locale);
}
