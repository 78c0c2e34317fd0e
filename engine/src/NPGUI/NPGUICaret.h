#pragma once

#include "NPObjectRef.h"
#include "NPRect.h"

// The blinking bar an edit box draws at its insertion point: 0.5 s shown,
// 0.5 s hidden, in frame time.
class NPGUICaret : public NPObjectRef
{
    NP_DECLARE_RTTI

    static constexpr float kBlinkSeconds = 0.5f;

    // `rt` is in screen pixels.
    void SetCaretRT(const NPRect& rt) { rect = rt; }
    // Shows the caret at once (after a move).
    void Reset();
    void Update(float seconds);
    void Render() const;

    NPRect rect = NPRect::Empty;
    bool visible = true;
    float blinkTime = 0.0f; // seconds since the last flip
};
