#pragma once

#include <string>

// A folder under the system's temporary directory, removed with everything
// in it when the object goes away.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& relative) const;

    // Writes a file below the folder, creating its parent folders.
    void WriteFile(const std::string& relative, const std::string& bytes) const;

private:
    std::string m_path;
};

// Every test process gets its own user folder ($LUMORA_HOME), made before
// the first test runs and removed after the last, and emptied before each
// case; this returns it.
const std::string& TestUserDir();
