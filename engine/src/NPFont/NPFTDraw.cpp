/*
 * Forwards the text library's start and stop to NPFontImpl.
 */
#include "NPFTDraw.h"

#include "NPFontImpl.h"

void NPFTDraw::Init()
{
    NPFontImpl::Init();
}

void NPFTDraw::ShutDown()
{
    NPFontImpl::ShutDown();
}
