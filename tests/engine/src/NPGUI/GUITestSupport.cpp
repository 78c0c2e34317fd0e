/*
 * Sets up and clears the global GUI state that a test needs, and gives tests a log filter, pixel
 * placement and an in-memory stream. SetUp fixes the configuration first, then creates the logging
 * desktop and the touch processor; TearDown undoes this in reverse.
 */
#include "GUITestSupport.h"

#include <algorithm>
#include <cstring>
#include <ostream>

std::ostream& operator<<(std::ostream& os, const SeenEvent& e)
{
    return os << "{" << e.who << ", 0x" << std::hex << e.id << std::dec << ", sender " << e.sender << ", other "
              << e.other << "}";
}

std::vector<SeenEvent> OnlyId(const EventLog& log, uint32_t id)
{
    std::vector<SeenEvent> out;
    for (const SeenEvent& e : log)
        if (e.id == id)
            out.push_back(e);
    return out;
}

void GUITest::SetUp()
{
    NPConfig::Reset();
    NPConfig::mGUIDesktop = NPVector2(1136.0f, 640.0f);
    NPConfig::mOriDesktop = NPVector2(1136.0f, 640.0f);
    NPConfig::mGUIAdapter = 0;
    NPConfig::mGlobalCoef = 0;
    NPGUIDesktop::sInstance = new RecordingDesktop(&log);
    NPGUITouchProc::Init();
}

void GUITest::TearDown()
{
    NPGUITouchProc::ShutDown();
    NPGUIDesktop::ShutDown();
    NPConfig::Reset();
}

void PlaceControl(NPGUIControl& c, float x, float y, float width, float height)
{
    // Both stretch flags match the true passed to ToUnit, so the pixel values return unchanged on
    // each axis. The desktop size must already be configured.
    c.m_bAcceptPTLS = true;
    c.m_bAcceptSZLS = true;
    c.m_RenderPT = NPGUIUnitVec2::ToUnit(true, NPVector2(x, y));
    c.m_RenderSZ = NPGUIUnitVec2::ToUnit(true, NPVector2(width, height));
    c.RecalcRecur();
}

unsigned int StringStream::Read(void* destination, unsigned int length)
{
    // Limits the copy to what is left: asking for 8 bytes with 3 left copies and returns 3, and at
    // the end returns 0.
    const size_t n = std::min<size_t>(length, m_bytes.size() - m_pos);
    std::memcpy(destination, m_bytes.data() + m_pos, n);
    m_pos += n;
    return static_cast<unsigned int>(n);
}

unsigned int StringStream::Write(const void* source, unsigned int length)
{
    m_bytes.append(static_cast<const char*>(source), length);
    return length;
}

void StringStream::Skip(unsigned int length)
{
    m_pos += std::min<size_t>(length, m_bytes.size() - m_pos);
}
