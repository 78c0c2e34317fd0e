/*
 * Keeps two independent process-wide tables, one by packed number and one by name; a text set
 * under one is not found through the other, and Clear empties both.
 */
#include "GUILanguageStandIn.h"

#include <map>

namespace Lumora {

namespace {

std::map<unsigned long, std::wstring>& ById()
{
    static std::map<unsigned long, std::wstring> texts;
    return texts;
}

std::map<std::string, std::wstring>& ByName()
{
    static std::map<std::string, std::wstring> texts;
    return texts;
}

unsigned long Key(unsigned long id, unsigned long group)
{
    // Id 5 in group 2 gives 5 + 131072 = 131077. Ids must stay below 65536: id 65541 in group 0
    // would share its key with id 5 in group 1.
    return id | (group << 16);
}

} // namespace

std::wstring GUILanguageStandIn::GetText(unsigned long id, unsigned long group)
{
    // find, unlike [], adds no entry for an unknown key.
    auto found = ById().find(Key(id, group));
    return found == ById().end() ? std::wstring() : found->second;
}

std::wstring GUILanguageStandIn::GetText(const std::string& key)
{
    auto found = ByName().find(key);
    return found == ByName().end() ? std::wstring() : found->second;
}

void GUILanguageStandIn::SetText(unsigned long id, unsigned long group, const std::wstring& text)
{
    ById()[Key(id, group)] = text;
}

void GUILanguageStandIn::SetText(const std::string& key, const std::wstring& text)
{
    ByName()[key] = text;
}

void GUILanguageStandIn::Clear()
{
    ById().clear();
    ByName().clear();
}

} // namespace Lumora
