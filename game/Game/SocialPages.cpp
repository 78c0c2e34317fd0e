/*
 * Get falls back to a do-nothing object, so callers need no null check; Install with null restores
 * that fallback.
 */
#include "SocialPages.h"

namespace Lumora {

namespace {
SocialPages g_quietSocialPages;
SocialPages* g_installedSocialPages = nullptr;
} // namespace

SocialPages& SocialPages::Get()
{
    return g_installedSocialPages != nullptr ? *g_installedSocialPages : g_quietSocialPages;
}

void SocialPages::Install(SocialPages* pages)
{
    g_installedSocialPages = pages;
}

} // namespace Lumora
