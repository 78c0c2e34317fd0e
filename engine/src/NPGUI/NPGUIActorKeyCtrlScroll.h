#pragma once

#include <cstdint>
#include <vector>

#include "NPGUIActorKeyCtrlBase.h"

class NPGUIScrollTarget;

// Glides one scroll value of a scrollable control and fades its bar. The
// scroll values always ease (sine), whatever the soft flag; the bar opacity
// is always linear. Users fill the key frames and the two arrays directly.
class NPGUIActorKeyCtrlScroll : public NPGUIActorKeyCtrlBase
{
public:
    // A control that is not scrollable is never changed.
    explicit NPGUIActorKeyCtrlScroll(NPGUIControl* control);

    void Clear() override;
    void UpdateControl() override;

    std::vector<int32_t> m_values;
    std::vector<float> m_barAlpha;

protected:
    virtual void SetValue(long value) = 0;
    virtual float GetBarAlpha() const = 0;
    virtual void SetBarAlpha(float alpha) = 0;

    NPGUIScrollTarget* m_pScrollable; // not owned; null when not scrollable
};

class NPGUIActorKeyCtrlVScroll : public NPGUIActorKeyCtrlScroll
{
public:
    using NPGUIActorKeyCtrlScroll::NPGUIActorKeyCtrlScroll;

protected:
    void SetValue(long value) override;
    float GetBarAlpha() const override;
    void SetBarAlpha(float alpha) override;
};

class NPGUIActorKeyCtrlHScroll : public NPGUIActorKeyCtrlScroll
{
public:
    using NPGUIActorKeyCtrlScroll::NPGUIActorKeyCtrlScroll;

protected:
    void SetValue(long value) override;
    float GetBarAlpha() const override;
    void SetBarAlpha(float alpha) override;
};
