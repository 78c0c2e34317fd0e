#pragma once

#include "PanelCenter.h"

namespace Lumora {

// The registry's open page of that type as its behaviour class; null when
// there is no registry, the page is not open or is of another class.
template <class Page>
Page* FindOpenPage(int type)
{
    return PanelCenter::self != nullptr ? dynamic_cast<Page*>(PanelCenter::self->GetPanel(type, false)) : nullptr;
}

} // namespace Lumora
