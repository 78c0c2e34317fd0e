#include "GameDeviceQueries.h"

#include <cstdint>

#include "NPFontTextureSys.h"
#include "System.h"

namespace Lumora {

namespace {
// Glyph atlas side on a large screen, pixels.
constexpr uint32_t kLargeScreenAtlas = 1024;
} // namespace

int GameDeviceQueries::MemoryLevel() const
{
    return System::self() != nullptr ? System::self()->GetMemoryLevel() : HIGH_MEMORY_LEVEL;
}

void GameDeviceQueries::UseLargeScreenFonts()
{
    NPFontTextureSys::SetDefaultFontTextureSize(kLargeScreenAtlas, kLargeScreenAtlas);
}

} // namespace Lumora
