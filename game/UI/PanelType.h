#pragma once

#include "PageList.h"

namespace Lumora {

// The page types of the registry, one for each row of the page list; 0, 2
// and any other value have no page.
enum LumoraPanelType : int
{
    PT_NONE = 0,
#define LUMORA_PAGE_TYPE(type, number, pageClass, floor, layout, portrait) type = number,
    LUMORA_PAGE_LIST(LUMORA_PAGE_TYPE)
#undef LUMORA_PAGE_TYPE
};

} // namespace Lumora
