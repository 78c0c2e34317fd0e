#include "Event.h"

namespace Vezaz {

const RTTI Event::sRTTI("Event", nullptr);

} // namespace Vezaz
