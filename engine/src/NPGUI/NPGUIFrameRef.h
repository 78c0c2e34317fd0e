#pragma once

#include <cstdint>

#include "NPBase.h"
#include "NPColor.h"
#include "NPRect.h"

class NP2DSFrame;

// A sprite frame named by its frame file's index in the frame file manager
// and its id inside that file; 0xFFFFFFFF in either means none.
class NPGUIFrameRef : public NPBase
{
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    constexpr NPGUIFrameRef() = default;
    constexpr NPGUIFrameRef(uint32_t file, uint32_t id) : m_uFrameFile(file), m_uFrameID(id) {}
    bool operator==(const NPGUIFrameRef& o) const
    {
        return m_uFrameFile == o.m_uFrameFile && m_uFrameID == o.m_uFrameID;
    }
    bool operator!=(const NPGUIFrameRef& o) const { return !(*this == o); }

    // Null when either member is none or the file or frame cannot be had
    // (the file loads on first demand).
    NP2DSFrame* GetFrame() const;
    NPRect GetFrameBounding() const;

    uint32_t m_uFrameFile = kNone;
    uint32_t m_uFrameID = kNone;

    static const NPGUIFrameRef Invalid;
};

// A frame reference with its own tint.
class NPGUIFrameRefWrap : public NPBase
{
public:
    NPGUIFrameRefWrap() = default;
    NPGUIFrameRefWrap(const NPGUIFrameRef& frame, const NPColor& colour) : m_Frame(frame), m_Color(colour) {}
    bool operator==(const NPGUIFrameRefWrap& o) const { return m_Frame == o.m_Frame && m_Color == o.m_Color; }
    bool operator!=(const NPGUIFrameRefWrap& o) const { return !(*this == o); }

    NPGUIFrameRef m_Frame;
    NPColor m_Color = NPColor::White;
};
