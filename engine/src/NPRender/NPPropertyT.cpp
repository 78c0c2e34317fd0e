/*
 * Keeps a table of texture units, filled on demand, and replays it into the render-state cache.
 * Callers set up a record through GetUnit; Apply later walks the whole table and selects a unit
 * before binding and setting parameters, because the cache directs both at the selected unit. The
 * two static lookups translate the stored codes.
 */
#include "NPPropertyT.h"

#include "NPGL.h"
#include "NPRenderState.h"
#include "NPTexture.h"

NP_IMPLEMENT_RTTI(NPPropertyT, NPProperty)

int NPPropertyT::GLFilter(uint32_t code)
{
    static const int kFilters[] = {GL_NEAREST,
                                   GL_LINEAR,
                                   GL_NEAREST_MIPMAP_NEAREST,
                                   GL_NEAREST_MIPMAP_LINEAR,
                                   GL_LINEAR_MIPMAP_NEAREST,
                                   GL_LINEAR_MIPMAP_LINEAR};
    // No entry of the table is 0, so 0 can mean "no such filter": code 5 gives
    // GL_LINEAR_MIPMAP_LINEAR, code 6 gives 0, and Apply then leaves the filters alone.
    return code < 6 ? kFilters[code] : 0;
}

int NPPropertyT::GLWrap(uint32_t code)
{
    static const int kWraps[] = {GL_CLAMP_TO_EDGE, GL_REPEAT};
    return code < 2 ? kWraps[code] : 0;
}

NPPropertyT::Unit* NPPropertyT::GetUnit(int i)
{
    if (i < 0 || i >= kUnitCount)
        return nullptr;
    if (!m_units[static_cast<size_t>(i)])
        m_units[static_cast<size_t>(i)] = std::make_unique<Unit>();
    return m_units[static_cast<size_t>(i)].get();
}

const NPPropertyT::Unit* NPPropertyT::FindUnit(int i) const
{
    if (i < 0 || i >= kUnitCount)
        return nullptr;
    // Unlike GetUnit this creates nothing, so a valid index still gives null until its record
    // exists.
    return m_units[static_cast<size_t>(i)].get();
}

void NPPropertyT::ClearUnit(int i)
{
    // Frees the record, so a pointer got earlier from GetUnit for this unit must not be used
    // again.
    if (i >= 0 && i < kUnitCount)
        m_units[static_cast<size_t>(i)].reset();
}

void NPPropertyT::Apply(NPRenderState& state)
{
    for (int i = 0; i < kUnitCount; ++i) {
        state.ActiveTexture(i);
        const Unit* unit = m_units[static_cast<size_t>(i)].get();
        if (!unit || !unit->texture) {
            // An empty unit is unbound, not skipped; otherwise the texture of an earlier object
            // would stay bound there.
            state.BindTexture(0);
            continue;
        }
        NPTexture& texture = *unit->texture;
        state.BindTexture(texture.GetName());
        const int filter = GLFilter(unit->filter);
        if (filter != 0) {
            state.TexParameter(texture, GL_TEXTURE_MIN_FILTER, filter);
            // The mipmap filters are no magnification filters in OpenGL ES.
            if (unit->filter <= 1)
                state.TexParameter(texture, GL_TEXTURE_MAG_FILTER, filter);
        }
        const int wrap = GLWrap(unit->wrap);
        if (wrap != 0) {
            state.TexParameter(texture, GL_TEXTURE_WRAP_S, wrap);
            state.TexParameter(texture, GL_TEXTURE_WRAP_T, wrap);
        }
    }
}
