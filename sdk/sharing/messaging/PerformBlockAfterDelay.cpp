/*
 * Queues the block as a one-shot timer and returns the id the loop gave it.
 */
#include "PerformBlockAfterDelay.h"

SdkRunLoop::TimerId performBlockAfterDelay(std::function<void()> block, double delay)
{
    SdkRunLoop* loop = SdkRunLoop::Current() ? SdkRunLoop::Current() : &SdkRunLoop::Main();
    return loop->AddTimer(delay, false, std::move(block));
}
