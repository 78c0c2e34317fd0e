#pragma once

#include "NPCommonTexture.h"

// A common texture meant as a render target. It has a type record of its
// own and no behaviour beyond its base.
class NPRenderTexture : public NPCommonTexture
{
    NP_DECLARE_RTTI

public:
    using NPCommonTexture::NPCommonTexture;
};
