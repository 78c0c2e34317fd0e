#include "NPSystem.h"

#include <cstdlib>

int NPSystem::LanguageTypeOf(const std::string& locale)
{
    std::string first = locale.substr(0, locale.find(':'));
    std::string code = first.substr(0, first.find_first_of("_-.@"));
    return code == "zh" ? 0 : 1;
}

int NPSystem::GetLanguageType()
{
    return v3oGetLanguageType();
}

extern "C" int v3oGetLanguageType()
{
    // The preferred-language list of the desktop, then the message locale.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return NPSystem::LanguageTypeOf(value);
    }
    return 1;
}
