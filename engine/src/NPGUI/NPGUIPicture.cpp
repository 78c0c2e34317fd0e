#include "NPGUIPicture.h"

NP_IMPLEMENT_RTTI(NPGUIPicture, NPGUIControl)

NPGUIControlOwned NPGUIPicture::NewControl()
{
    return NPGUIControlOwned(new NPGUIPicture());
}
