#include "PostGameSparks.h"

#include "NPGUIControl.h"
#include "ParticleManager.h"
#include "RandomGenerator.h"
#include "ScreenMetrics.h"

namespace Lumora {

namespace {
constexpr int kPostGameSparkParticle = 18;
// The sparks celebrate around the score; drawn over the GUI they would hide
// the page's captions, and those still flying when the page closes would
// cross the next page. Under the GUI, every page stays in front of them.
constexpr bool kPostGameSparkUnderUI = true;
}

void PlayPostGameSpark(NPGUIControl* control, int lowRise, int highRise)
{
    if (control == nullptr || ParticleManager::self == nullptr)
        return;
    const float s = g_SCALE;
    const NPRect rect = control->GetRenderRealRTAbs();
    const float x = rect.left;
    const float y = rect.top;
    const float w = rect.right - rect.left;
    const float h = rect.bottom - rect.top;
    const int spread = int(10 * s);
    const int r = spread > 0 ? RandomGenerator::Rand(spread) : 0;
    const int inset = int(60 * s);
    float px = x;
    float py = y;
    switch (RandomGenerator::Rand(4)) {
    case 0:
        px = x - r;
        py = y + h - int(lowRise * s);
        break;
    case 1:
        px = x + w + r;
        py = y + h - int(lowRise * s);
        break;
    case 2:
        px = x + inset - r;
        py = y + h - int(highRise * s);
        break;
    default:
        px = x + w - inset + r;
        py = y + h - int(highRise * s);
        break;
    }
    ParticleManager::self->PlayScreenParticle(kPostGameSparkParticle, int(px), int(py), kPostGameSparkUnderUI);
}

} // namespace Lumora
