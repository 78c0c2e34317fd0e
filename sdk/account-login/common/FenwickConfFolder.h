#pragma once

#include <string>

// The folder "Library/FenwickConf/" under the user folder, where every file
// of the account-login SDK lies. It holds the ksid and the learnt servers,
// so it is created private to the user (0700).
namespace FenwickConfFolder {

// Creates the folder when it is missing (a failure is logged and the path
// is still answered, so the caller's own write fails) and answers the
// folder joined with the name. A name that is not one plain path component
// answers an empty path.
std::string DataSafeFilePathWithName(const std::string& name);

} // namespace FenwickConfFolder
