#pragma once

#include <memory>
#include <vector>

#include "LumoraVisualComponent.h"
#include "PairlinkCellGeometry.h"
#include "PairlinkSprite.h"
#include "Vec2D.h"

namespace Lumora {

// Draws a link path as crackling lines between consecutive path points and a
// glow at both ends, from a fixed pool reused for every link. A segment is
// one polyline of up to six line sprites; it jitters every 0.04-0.07 s, fades
// from 0.2 s and is freed after 0.4 s; a glow hides once it has played. The
// pool never grows: a path that
// needs more segments than are free draws only what is free.
class PairlinkLinkVisual : public LumoraVisualComponent
{
public:
    static const Vezaz::RTTI sRTTI;
    static constexpr int SEGMENT_COUNT = 18;
    static constexpr int LINES_PER_SEGMENT = 6;
    static constexpr int GLOW_PAIR_COUNT = 3;
    static constexpr float FADE_AGE = 0.2f; // seconds
    static constexpr float LIFE = 0.4f;     // seconds

    struct LineSegment
    {
        bool free = true;
        bool vertical = false;
        float alpha = 1.0f;
        float age = 0.0f;    // seconds
        float jitter = 0.0f; // seconds to the next jitter
        PairlinkSprite lines[LINES_PER_SEGMENT];
        std::vector<Vezaz::Vec2D<int>> points; // screen pixels
    };

    struct GlowPair
    {
        PairlinkSprite start;
        PairlinkSprite end;
    };

    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<PairlinkLinkVisual>(); }
    // The root actor and the pool, with the art of link record 0 (or 1 with
    // SetLinkType before); missing art leaves the lines undrawn.
    void OnCreate(const TiXmlElement* element) override;
    void OnUpdate(float seconds) override;

    void SetGeometry(const PairlinkCellGeometry& geometry) { m_Geometry = geometry; }
    // Record 1 while the player's item 4 is in use (when configured), else
    // 0; takes effect for the art at once.
    void SetLinkType(int index);
    int GetLinkType() const { return m_iLinkType; }

    // The whole path of grid points: every stretch, then the glow.
    void DrawPath(const std::vector<Vezaz::Vec2D<int>>& path);
    void DrawPathEx(Vezaz::Vec2D<int> a, Vezaz::Vec2D<int> b);
    void DrawGlow(Vezaz::Vec2D<int> first, Vezaz::Vec2D<int> last);

    LineSegment* GetLineSegment();
    GlowPair* GetGlowActorPair();

    const LineSegment& GetSegment(int index) const { return m_Segments[static_cast<size_t>(index)]; }
    const GlowPair& GetGlow(int index) const { return m_Glows[static_cast<size_t>(index)]; }
    int CountSegmentsInUse() const;

private:
    void JitterSegment(LineSegment& segment);
    static void ResetSegment(LineSegment& segment);
    void ApplyArt();

    PairlinkCellGeometry m_Geometry;
    int m_iLinkType = 0;
    std::vector<LineSegment> m_Segments;
    std::vector<GlowPair> m_Glows;
};

} // namespace Lumora
