#pragma once

#include <string>

namespace Lumora {

// Stands in for the GUI toolkit's language table (NPGUILanguage::GetText)
// until the GUI exists: the same two look-ups over texts set here. Keys are
// id | (group << 16); an unknown key gives the empty text. GetTranslation
// is its only reader, and switches to NPGUILanguage when the GUI lands.
class GUILanguageStandIn
{
public:
    static std::wstring GetText(unsigned long id, unsigned long group);
    static std::wstring GetText(const std::string& key);

    static void SetText(unsigned long id, unsigned long group, const std::wstring& text);
    static void SetText(const std::string& key, const std::wstring& text);
    static void Clear();
};

} // namespace Lumora
