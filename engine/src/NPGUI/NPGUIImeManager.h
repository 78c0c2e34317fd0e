#pragma once

#include <string>

#include "NPOwned.h"
#include "NPObjectRef.h"

class NPGUIControl;

// What the text-input manager needs of the edit box being edited. The edit
// box implements it; the manager never owns its client.
class NPGUIImeClient
{
public:
    // Detaches the client if it is still attached, so the manager never
    // holds a box that is gone.
    virtual ~NPGUIImeClient();

    // The control that handles the manager's events (the box itself).
    virtual NPGUIControl& GetImeControl() = 0;
    virtual const std::wstring& GetImeText() const = 0;
    virtual unsigned int GetMaxLength() const = 0;
    virtual bool IsPassword() const = 0;
    virtual bool IsNumberOnly() const = 0;
    virtual unsigned int GetCaretIndex() const = 0;

    // The typed text replaces the box's text; its language key ("TextKey")
    // is cleared so that a change of language no longer replaces it.
    virtual void SetImeText(const std::wstring& text) = 0;
    // Raises the text-changed event (0x1501).
    virtual void OnTextChanged() = 0;
    virtual void SetCaretIndex(unsigned int index) = 0;
    // Scrolls so that the caret is in view.
    virtual void SetCaretVisible() = 0;
    // Places the caret's rectangle.
    virtual void SetCaretRT() = 0;
};

// Connects the one edit box being edited with the platform keyboard bridge.
// The interface is platform-neutral; NPGUIImeManagerIOS is the one
// implementation.
class NPGUIImeManager : public NPObjectRef
{
    NP_DECLARE_RTTI

    virtual void SetText(const std::wstring& text) = 0;
    virtual void SetCaretIndex(unsigned int index) = 0;
    virtual void AttachWithIME(NPGUIImeClient* box) = 0;
    // `box` is not consulted: whichever box is attached is detached.
    virtual void DetachWithIME(NPGUIImeClient* box) = 0;
    // The program changed the box's text: while the box is attached, the
    // keyboard's copy follows, so that closing the keyboard (which hands its
    // text back) does not put the old text back into the box.
    virtual void TextChangedByProgram(NPGUIImeClient* box) = 0;

    // Creates the single manager (once) and registers it with the keyboard
    // bridge; ShutDown deletes it.
    static void Init();
    static void ShutDown();

    static NPGUIImeManager* sInstance; // not owned: s_owner holds it

protected:
    friend class NPGUIImeClient;
    // The box is going away: forget it first, so that no text reaches it
    // while the keyboard closes.
    virtual void Forget(NPGUIImeClient* box) = 0;

private:
    static NPOwned<NPGUIImeManager> s_owner;
};
