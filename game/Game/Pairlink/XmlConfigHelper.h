#pragma once

#include <string>

#include <tinyxml.h>

namespace Lumora {

// Null-safe reads of the gameplay XML files.
class XmlConfigHelper
{
public:
    // The attribute's text, empty when the element or attribute is missing.
    static std::string Attribute(const TiXmlElement* element, const char* name);
    // The integer attribute, or fallback when missing.
    static int IntAttribute(const TiXmlElement* element, const char* name, int fallback);
    // The element's text, empty when missing.
    static std::string Text(const TiXmlElement* element);
};

} // namespace Lumora
