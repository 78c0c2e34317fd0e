#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NPConfig.h"
#include "NPStream.h"
#include "NPGUIDesktop.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUITouchProc.h"
#include "NPGUIWindow.h"

// What a recording control saw: which control's hook ran, for which event,
// with which sender and which other control (focus and capture changes).
struct SeenEvent
{
    std::string who;
    uint32_t id;
    NPGUIControl* sender;
    NPGUIControl* other;
    bool operator==(const SeenEvent& o) const
    {
        return who == o.who && id == o.id && sender == o.sender && other == o.other;
    }
};

std::ostream& operator<<(std::ostream& os, const SeenEvent& e);

using EventLog = std::vector<SeenEvent>;

// Records the hooks that the tests look at into a shared log under `who`.
template <class Base>
class Recording : public Base
{
public:
    template <class... Args>
    explicit Recording(EventLog* log, std::string who, Args&&... args)
        : Base(std::forward<Args>(args)...), m_log(log), m_who(std::move(who))
    {}
#define RECORD_HOOK(name)                                                                                              \
    void OnEvent##name(NPGUIEventArgs& args) override                                                                  \
    {                                                                                                                  \
        m_log->push_back({m_who, NPGUIEvent::name, args.sender, args.other});                                          \
        Base::OnEvent##name(args);                                                                                     \
    }
    RECORD_HOOK(MouseDown)
    RECORD_HOOK(MouseRise)
    RECORD_HOOK(MouseDrag)
    RECORD_HOOK(MouseClick)
    RECORD_HOOK(GainFocus)
    RECORD_HOOK(LostFocus)
    RECORD_HOOK(GainCatch)
    RECORD_HOOK(LostCatch)
    RECORD_HOOK(Show)
    RECORD_HOOK(Hide)
    RECORD_HOOK(AnimStop)
    RECORD_HOOK(AnimPlay)
    RECORD_HOOK(ChildDel)
#undef RECORD_HOOK

    // Only the events of one id, in order.
private:
    EventLog* m_log;
    std::string m_who;
};

class RecordingDesktop : public Recording<NPGUIDesktop>
{
public:
    explicit RecordingDesktop(EventLog* log) : Recording<NPGUIDesktop>(log, "desktop") {}
};

std::vector<SeenEvent> OnlyId(const EventLog& log, uint32_t id);

// Position and size in pixels (stretch on, so each axis is exact).
void PlaceControl(NPGUIControl& c, float x, float y, float width, float height);

// A 1136 x 640 desktop without adaptation whose hooks record into `log`,
// and the touch processor.
class GUITest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    NPGUIDesktop& Desktop() { return *NPGUIDesktop::sInstance; }
    // A window added to the desktop at `pt` with size `sz` (pixels).
    template <class W = NPGUIWindow>
    W* AddWindow(NPOwned<W> w, float x, float y, float width, float height)
    {
        W* raw = w.get();
        Place(*raw, x, y, width, height);
        Desktop().AddChild(NPGUIControlOwned(w.release()), true);
        return raw;
    }
    static void Place(NPGUIControl& c, float x, float y, float width, float height)
    {
        PlaceControl(c, x, y, width, height);
    }

    EventLog log;
};

// A growing in-memory stream: writes append, reads follow a position.
class StringStream : public NPStream
{
public:
    StringStream() = default;
    explicit StringStream(std::string bytes) : m_bytes(std::move(bytes)) {}
    using NPStream::Read;
    using NPStream::Write;
    unsigned int Read(void* destination, unsigned int length) override;
    unsigned int Write(const void* source, unsigned int length) override;
    void Skip(unsigned int length) override;
    bool BytesLeft(uint64_t& count) const override
    {
        count = m_bytes.size() - m_pos;
        return true;
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
    size_t m_pos = 0;
};
