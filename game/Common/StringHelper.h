#pragma once

#include <string>
#include <vector>

namespace Lumora {

// Appends the pieces of text between separators to out. A text without the
// separator gives no piece at all; a trailing separator gives a last empty
// piece. maxSplits above 0 stops after that many pieces and appends the
// rest as one more piece.
void SplitString(const std::string& text, char separator, std::vector<std::string>& out, int maxSplits = 0);

// n in decimal, padded on the left with "0" to at least width digits.
std::string IntToStringEx(int n, int width);

} // namespace Lumora
