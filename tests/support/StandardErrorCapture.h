#pragma once

#include <string>

// Everything the process writes to standard error while the object lives
// goes to a temporary file instead; Take() returns it so far. Standard
// error comes back when the object goes away.
class StandardErrorCapture
{
public:
    StandardErrorCapture();
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // False when standard error could not be redirected (nothing is caught).
    bool Ok() const { return m_saved >= 0; }
    std::string Take();

private:
    int m_saved = -1;
    int m_file = -1;
};
