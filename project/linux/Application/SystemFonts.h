#pragma once

#include <string>

// Makes the engine configuration's system fonts usable. The configuration
// names them ("DejaVuSans"); the text drawing opens files. Each bare name of
// NPConfig::mSysFontVec becomes the system-font file in the caches folder,
// built from the installed font of that name (fonts-dejavu-core provides
// DejaVuSans), and the name is replaced by that file's path. Names that are
// already paths are left alone. Runs after the frame driver's init, before
// the first frame: until then system-font text measures 0 wide.
namespace SystemFonts {

// The number of fonts installed; each name that cannot be made available is
// listed in `missing` ("" when none is missing).
int Install(std::string& missing);

} // namespace SystemFonts
