/*
 * Reads TinyXML attributes and text with null checks, so a missing element or value gives an empty
 * string or the caller's fallback.
 */
#include "XmlConfigHelper.h"

namespace Lumora {

std::string XmlConfigHelper::Attribute(const TiXmlElement* element, const char* name)
{
    const char* value = element != nullptr ? element->Attribute(name) : nullptr;
    return value != nullptr ? value : std::string();
}

int XmlConfigHelper::IntAttribute(const TiXmlElement* element, const char* name, int fallback)
{
    int value = fallback;
    // An attribute that is present but not an integer gives the fallback too.
    if (element == nullptr || element->QueryIntAttribute(name, &value) != TIXML_SUCCESS)
        return fallback;
    return value;
}

std::string XmlConfigHelper::Text(const TiXmlElement* element)
{
    const char* text = element != nullptr ? element->GetText() : nullptr;
    return text != nullptr ? text : std::string();
}

} // namespace Lumora
