#pragma once

#include <string>

#include "NPGUIControlOf.h"
#include "NPGUILabel.h"

// A label over a bar: the back frames cut (type 0) or squeezed (type 1) to
// the shown value, which moves toward the target by the speed once per
// update; the stretch still to be covered is drawn half transparent.
//
// Mode bits: kFarEnd fills from the right or bottom, kRunsDown moves the
// shown value down toward the target (else up), kVertical fills along y.
class NPGUIProgressBar : public NPGUIControlOf<NPGUIProgressBar, NPGUILabel>
{
    NP_DECLARE_RTTI
public:
    static constexpr uint8_t kFarEnd = 0x1;
    static constexpr uint8_t kRunsDown = 0x2;
    static constexpr uint8_t kVertical = 0x4;
    static constexpr uint8_t kMaxMode = 7; // above: neither animates nor draws
    static constexpr uint8_t kTypeClip = 0;
    static constexpr uint8_t kTypeSqueeze = 1;

    explicit NPGUIProgressBar(NPGUIWindow* window = nullptr) : NPGUIControlOf(window) {}

    // A new target: a target behind the shown value (against the running
    // direction) is shown at once. Raises ProgressChanged on a change.
    void SetProgress(float progress);
    float GetProgress() const { return m_fProgress; }
    float GetShownProgress() const { return m_fShown; }

    void UpdateSelf(float dt) override;
    void RenderBack() override;

    uint8_t m_uType = kTypeClip;
    uint8_t m_uMode = kRunsDown;
    float m_fSpeed = 1.0f; // value units per update

    template <class V>
    static void Properties(V& v)
    {
        using namespace NPGUIProp;
        v(NPGUIKey::Type, &NPGUIProgressBar::m_uType);
        v(NPGUIKey::Mode, &NPGUIProgressBar::m_uMode);
        v(NPGUIKey::Speed, &NPGUIProgressBar::m_fSpeed);
        // A clone starts at its own target.
        v(NPGUIKey::Progress, &NPGUIProgressBar::m_fProgress, kFiles);
    }

private:
    // The back frames filled to `value` with their alpha times `alpha`.
    void RenderProgress(float value, float alpha);
    // `full` cut to `fraction` (kept to 0..1) along the mode's axis, from the mode's end.
    NPRect FilledRect(const NPRect& full, float fraction) const;

    float m_fProgress = 0.0f; // target, 0 empty .. 1 full
    float m_fShown = 0.0f;
};
