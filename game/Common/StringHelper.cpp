#include "StringHelper.h"

#include <cstdio>

namespace Lumora {

void SplitString(const std::string& text, char separator, std::vector<std::string>& out, int maxSplits)
{
    size_t start = 0;
    int pieces = 0;
    while (start < text.size()) {
        const size_t position = text.find(separator, start);
        if (position == std::string::npos)
            break;
        out.push_back(text.substr(start, position - start));
        start = position + 1;
        if (maxSplits > 0 && ++pieces == maxSplits)
            break;
    }
    if (start > 0)
        out.push_back(text.substr(start));
}

std::string IntToStringEx(int n, int width)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%0*d", width < 0 ? 0 : (width > 20 ? 20 : width), n);
    return text;
}

} // namespace Lumora
