/*
 * Draws a link across the board as jittering strands of line sprites with a glow at both ends.
 * DrawPath splits a path of cells into legs; DrawPathEx takes segments from a fixed pool for each
 * leg and scatters their inner points through JitterSegment, and DrawGlow lights the first and
 * last cell. OnUpdate then ages, fades and re-jitters the segments in use and returns them to the
 * pool. OnCreate must run first, since it builds both pools and their sprites.
 */
#include "PairlinkLinkVisual.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "NP2DSActorRef.h"
#include "PairlinkConfig.h"
#include "RandomGenerator.h"
#include "System.h"

namespace Lumora {

const Vezaz::RTTI PairlinkLinkVisual::sRTTI{"PairlinkLinkVisual", &LumoraVisualComponent::sRTTI};

namespace {

constexpr float kPi = 3.14159265358979f;
// Extra pixels a line sprite overlaps its neighbour by, so joints show no gap.
constexpr int kLineOverlap = 2;
// Stretch factor of the line art over its own width.
constexpr float kLineStretch = 25.0f;

// Without a System the level is 0, which makes DrawPathEx draw one strand per leg.
int PerformanceLevel()
{
    return System::self() ? System::self()->GetPerformanceLevel() : 0;
}

// Only type 1 can select the second record, and only if there is one; other values fall back to
// the first. Null means no config or an empty list.
const LinkEffect* LinkRecord(int type)
{
    if (PairlinkConfig::self == nullptr || PairlinkConfig::self->GetLinkEffects().empty())
        return nullptr;
    const auto& links = PairlinkConfig::self->GetLinkEffects();
    return &links[type == 1 && links.size() > 1 ? 1 : 0];
}

} // namespace

void PairlinkLinkVisual::OnCreate(const TiXmlElement* element)
{
    LumoraVisualComponent::OnCreate(element);
    m_pActor->SetName("PairlinkLinkVisual");
    m_Segments = std::vector<LineSegment>(SEGMENT_COUNT);
    m_Glows = std::vector<GlowPair>(GLOW_PAIR_COUNT);
    for (LineSegment& segment : m_Segments) {
        for (PairlinkSprite& line : segment.lines)
            line.Create(m_pActor, -1, "line");
    }
    for (GlowPair& glow : m_Glows) {
        glow.start.Create(m_pActor, -1, "start");
        glow.end.Create(m_pActor, -1, "end");
    }
    ApplyArt();
}

void PairlinkLinkVisual::SetLinkType(int index)
{
    m_iLinkType = index;
    ApplyArt();
}

// A segment in use is hidden here but keeps its place in the pool, so it shows again at its next
// jitter. The glows share the line's actor file, so DrawGlow plays its start and end actions from
// that file.
void PairlinkLinkVisual::ApplyArt()
{
    const LinkEffect* link = LinkRecord(m_iLinkType);
    int file = -1;
    if (link != nullptr)
        file = PairlinkSprite::ActorFileId(link->line.path, link->line.file, "PairlinkLinkVisual::OnCreate link art");
    for (LineSegment& segment : m_Segments) {
        for (PairlinkSprite& line : segment.lines) {
            line.SetActorFile(file);
            line.SetScale(m_Geometry.scaleX, m_Geometry.scaleY);
            if (link)
                line.Play(link->line.action, true);
            line.Show(false);
        }
    }
    for (GlowPair& glow : m_Glows) {
        glow.start.SetActorFile(file);
        glow.end.SetActorFile(file);
        glow.start.SetScale(m_Geometry.scaleX, m_Geometry.scaleY);
        glow.end.SetScale(m_Geometry.scaleX, m_Geometry.scaleY);
    }
}

// Neighbouring points must share a column or a row: DrawPathEx treats unequal x as horizontal.
// Three points give two legs, with the glow on points 0 and 2.
void PairlinkLinkVisual::DrawPath(const std::vector<Vezaz::Vec2D<int>>& path)
{
    if (path.size() < 2)
        return;
    for (size_t i = 0; i + 1 < path.size(); ++i)
        DrawPathEx(path[i], path[i + 1]);
    DrawGlow(path.front(), path.back());
}

PairlinkLinkVisual::LineSegment* PairlinkLinkVisual::GetLineSegment()
{
    for (LineSegment& segment : m_Segments) {
        if (segment.free) {
            ResetSegment(segment);
            segment.free = false;
            return &segment;
        }
    }
    return nullptr;
}

// There is no free flag here: a pair counts as taken while either sprite plays, so the caller has
// to start the actions to hold it.
PairlinkLinkVisual::GlowPair* PairlinkLinkVisual::GetGlowActorPair()
{
    for (GlowPair& glow : m_Glows) {
        if (!glow.start.IsPlaying() && !glow.end.IsPlaying()) {
            glow.start.Reset();
            glow.end.Reset();
            return &glow;
        }
    }
    return nullptr;
}

void PairlinkLinkVisual::DrawPathEx(Vezaz::Vec2D<int> a, Vezaz::Vec2D<int> b)
{
    const bool vertical = a.x == b.x;
    // Ordering the ends keeps n and the offsets below from going negative, whichever way the path
    // ran.
    if (vertical ? a.y > b.y : a.x > b.x)
        std::swap(a, b);
    const int n = vertical ? b.y - a.y : b.x - a.x;
    // A horizontal leg of 4 cells gets 2 inner points and so 3 lines; a vertical one gets 3 and 4.
    // With cells 60 wide, the horizontal inner points lie at 80 and 160 of 240.
    const int inner = vertical ? n / 2 + 1 : n / 2;
    const int length = n * (vertical ? m_Geometry.cellHeight : m_Geometry.cellWidth);
    const Vezaz::Vec2D<int> start(m_Geometry.CentreX(a.x), m_Geometry.CentreY(a.y));
    const Vezaz::Vec2D<int> end(m_Geometry.CentreX(b.x), m_Geometry.CentreY(b.y));

    const int lines = PerformanceLevel() != 0 ? 3 : 1;
    for (int k = 0; k < lines; ++k) {
        LineSegment* segment = GetLineSegment();
        // With the pool used up, the remaining strands of this leg are dropped.
        if (segment == nullptr)
            return;
        segment->vertical = vertical;
        segment->points.push_back(start);
        for (int i = 0; i < inner; ++i) {
            const int along = length * (i + 1) / (inner + 1);
            segment->points.push_back(vertical ? Vezaz::Vec2D<int>(start.x, start.y + along)
                                               : Vezaz::Vec2D<int>(start.x + along, start.y));
        }
        segment->points.push_back(end);
        JitterSegment(*segment);
    }
}

void PairlinkLinkVisual::DrawGlow(Vezaz::Vec2D<int> first, Vezaz::Vec2D<int> last)
{
    GlowPair* glow = GetGlowActorPair();
    const LinkEffect* link = LinkRecord(m_iLinkType);
    if (glow == nullptr || link == nullptr)
        return;
    glow->start.SetPosition(float(m_Geometry.CentreX(first.x)), float(m_Geometry.CentreY(first.y)));
    glow->end.SetPosition(float(m_Geometry.CentreX(last.x)), float(m_Geometry.CentreY(last.y)));
    glow->start.Play(link->start.action, false);
    glow->end.Play(link->end.action, false);
    glow->start.Show(true);
    glow->end.Show(true);
}

void PairlinkLinkVisual::JitterSegment(LineSegment& segment)
{
    // Seconds until the next jitter: a draw of 2 gives 0.06.
    segment.jitter = float(RandomGenerator::Rand(4) + 4) / 100.0f;
    const int w = m_Geometry.cellWidth, h = m_Geometry.cellHeight;
    // The two end points stay on their cell centres so that legs keep meeting. Inner points move
    // from where the last jitter left them, so offsets add up over the segment's life.
    for (size_t i = 1; i + 1 < segment.points.size(); ++i) {
        Vezaz::Vec2D<int>& p = segment.points[i];
        if (segment.vertical) {
            p.x += RandomGenerator::Rand(h / 4) - h / 8;
            p.y += RandomGenerator::Rand(w / 2) - w / 4;
        } else {
            p.x += RandomGenerator::Rand(w / 2) - w / 4;
            p.y += RandomGenerator::Rand(h / 4) - h / 8;
        }
    }
    for (size_t i = 0; i + 1 < segment.points.size() && i < LINES_PER_SEGMENT; ++i) {
        const Vezaz::Vec2D<int>& p = segment.points[i];
        const Vezaz::Vec2D<int>& q = segment.points[i + 1];
        const float dx = float(q.x - p.x), dy = float(q.y - p.y);
        const float straight = std::sqrt(dx * dx + dy * dy);
        const float d = straight + kLineOverlap;
        PairlinkSprite& line = segment.lines[i];
        line.SetPosition(float(p.x), float(p.y));
        line.Show(true);
        const float w = line.GetArtWidth();
        // The stretch grows with the distance: art 50 wide over d = 100 gives (100 + 50) / 50 = 3.
        // With no width the old scale stays, avoiding a division by zero.
        if (w > 0.0f)
            line.SetScale((d + d / w * kLineStretch) / w, m_Geometry.scaleY);
        float angle = 0.0f;
        if (straight > 0.0f) {
            // Rounding could push the ratio just past 1, where acos gives NaN. Since acos cannot
            // tell the side, the other axis decides it below: a horizontal step of (30, -30) has
            // theta 45 and angle 315, a vertical step of (-30, 30) has theta 45 and angle 135.
            const float cosine = std::clamp((segment.vertical ? dy : dx) / straight, -1.0f, 1.0f);
            const float theta = std::acos(cosine) * 180.0f / kPi;
            if (segment.vertical)
                angle = q.x < p.x ? theta + 90.0f : 90.0f - theta;
            else
                angle = q.y < p.y ? 360.0f - theta : theta;
        }
        line.SetAngle(angle);
    }
}

// Leaves the free flag to the caller. Points must be cleared because DrawPathEx appends, and lines
// hidden because the next leg may use fewer of them.
void PairlinkLinkVisual::ResetSegment(LineSegment& segment)
{
    for (PairlinkSprite& line : segment.lines) {
        line.Show(false);
        line.SetAlpha(1.0f);
    }
    segment.points.clear();
    segment.alpha = 1.0f;
    segment.age = 0.0f;
    segment.jitter = 0.0f;
}

void PairlinkLinkVisual::OnUpdate(float seconds)
{
    LumoraVisualComponent::OnUpdate(seconds);
    for (LineSegment& segment : m_Segments) {
        if (segment.free)
            continue;
        segment.age += seconds;
        if (segment.age > LIFE) {
            ResetSegment(segment);
            segment.free = true;
            continue;
        }
        segment.jitter -= seconds;
        // Alpha reaches 0 as age reaches LIFE; the fade starts from 1 without a jump only while
        // LIFE is twice FADE_AGE.
        if (segment.age > FADE_AGE)
            segment.alpha = (LIFE - segment.age) / FADE_AGE;
        if (segment.jitter <= 0.0f)
            JitterSegment(segment);
        for (PairlinkSprite& line : segment.lines)
            line.SetAlpha(segment.alpha);
    }
    // A glow plays once: a one-shot action holds its last frame, which would
    // leave the ends of the last link lit on an empty board.
    for (GlowPair& glow : m_Glows)
        for (PairlinkSprite* end : {&glow.start, &glow.end})
            if (end->IsShown() && !end->IsPlaying())
                end->Show(false);
}

// Counts strands, not legs: a path of two legs takes 6 at a non-zero performance level if the pool
// has room.
int PairlinkLinkVisual::CountSegmentsInUse() const
{
    return int(std::count_if(m_Segments.begin(), m_Segments.end(), [](const LineSegment& s) { return !s.free; }));
}

} // namespace Lumora
