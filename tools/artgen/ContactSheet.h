#pragma once

#include <string>

// Composes one picture of the built bundle's art for a person to look at:
// every GUI frame (nine-slices stretched as the GUI stretches them, with a
// caption-sized example), every tile set's kinds as the board layers them,
// the tile overlays and attachments, the effects, the backgrounds, the
// particle textures and the icons, each labelled. Reads only the bundle.
bool WriteContactSheet(const std::string& bundle, const std::string& picture);
