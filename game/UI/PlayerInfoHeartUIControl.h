#pragma once

class NPGUIControl;
struct NPGUIEventArgs;

namespace Lumora {

// One heart of the player strip: full and empty pictures, a sparkle and four
// recovery stages that build up from stage 3 to stage 1 while the heart
// refills; stage 4 flashes the filled heart. Binds, never owns, its
// pictures.
class PlayerInfoHeartUIControl
{
public:
    static constexpr int STAGE_COUNT = 4;

    void InitWidget(NPGUIControl* heartPanel, int index);
    void SetFullShow();
    void SetEmptyShow();
    void SetEffectShow();
    // `left`: seconds until this heart is back; below 1 counts as the whole
    // recovery time.
    void SetRecoverShow(int left);
    // 1 when the event is the end of this heart's stage-4 flash (taken),
    // else 0.
    int OnEventAnimStop(NPGUIEventArgs& args);

    NPGUIControl* GetFull() const { return m_pFull; }
    NPGUIControl* GetEffect() const { return m_pEffect; }
    NPGUIControl* GetEmpty() const { return m_pEmpty; }
    // Stage 1 to 4; null outside.
    NPGUIControl* GetStage(int stage) const;

private:
    NPGUIControl* m_pFull = nullptr;
    NPGUIControl* m_pEffect = nullptr;
    NPGUIControl* m_pEmpty = nullptr;
    NPGUIControl* m_pStage[STAGE_COUNT] = {};
};

} // namespace Lumora
