#pragma once

#include <string>

extern "C" {

// 0 when the user's first preferred language has the language code "zh"
// (whatever its script or region), else 1.
int v3oGetLanguageType();

} // extern "C"

// The language query under the engine's own name.
class NPSystem
{
public:
    static int GetLanguageType();

    // The language type of a locale text such as "zh_CN.UTF-8", "zh-Hant" or
    // "en_US"; the first entry of a ':'-separated list counts.
    static int LanguageTypeOf(const std::string& locale);

    // The user's first preferred language as a language tag ("en-US",
    // "zh-Hant", "de"), read from the environment as GetLanguageType reads
    // it; "en" when none is set or the locale is the plain "C"/"POSIX".
    static std::string GetPreferredLanguage();
    // The tag of one locale text: the first entry of a ':'-separated list,
    // without its encoding or modifier, '_' written as '-'.
    static std::string LanguageTagOf(const std::string& locale);
};
