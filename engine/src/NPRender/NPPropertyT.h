#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "NPProperty.h"

class NPTexture;

// Texture units 0..7. Filter codes: 0 nearest, 1 linear, 2..5 the mipmap
// minification filters; wrap codes: 0 clamp to edge, 1 repeat.
class NPPropertyT : public NPProperty
{
    NP_DECLARE_RTTI

public:
    static constexpr int kUnitCount = 8;

    struct Unit
    {
        NPTexture* texture = nullptr; // not owned
        uint32_t filter = 0;
        uint32_t wrap = 0;
    };

    void Apply(NPRenderState& state) override;

    // The record of unit i, created on first use; null outside 0..7.
    Unit* GetUnit(int i);
    const Unit* FindUnit(int i) const;
    void ClearUnit(int i);

    static int GLFilter(uint32_t code); // 0 outside the table
    static int GLWrap(uint32_t code);   // 0 outside the table

private:
    std::array<std::unique_ptr<Unit>, kUnitCount> m_units;
};
