/*
 * Answers device questions by forwarding each to a platform or engine singleton or a static
 * setting, and keeps no state of its own. The memory and network answers have a fallback for when
 * their singleton is missing.
 */
#include "GameDeviceQueries.h"

#include <cstdint>

#include "GameSocketService.h"
#include "KestrelPlatformUtil.h"
#include "NPFontTextureSys.h"
#include "NPNetWorkUtils.h"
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

int GameDeviceQueries::LoginPlatform() const
{
    return KestrelPlatformUtil::GetIns()->GetPlatform();
}

bool GameDeviceQueries::IsOnWifi() const
{
    // Without a service the answer is false, the same as for any other network.
    const GameSocketService* service = GameSocketService::GetExisting();
    return service != nullptr && service->GetNetworkType() == NETWORK_WIFI;
}

} // namespace Lumora
