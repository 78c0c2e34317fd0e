
/*
 * Answers for a game without stores: an empty notice list, pages from the registry if it exists,
 * and monotonic time.
 */
#include "PanelCenter.h"
#include "PanelData.h"
#include "v3oTimer.h"

namespace Lumora {

std::vector<CSProto::NoticeEntry>& QuietPanelData::GetRollingNoticeList()
{
    // Callers get a writable reference, so anything they added is dropped here.
    m_notices.clear();
    return m_notices;
}

NPGUIWindow* QuietPanelData::FindPanel(int type)
{
    return PanelCenter::self != nullptr ? PanelCenter::self->GetPanel(type, false) : nullptr;
}

int64_t QuietPanelData::NowMs() const
{
    return static_cast<int64_t>(v3oTimerGetMonotonic());
}

} // namespace Lumora
