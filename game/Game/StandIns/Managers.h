#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Singleton.h"

// Stand-ins of the managers of other work, each with exactly the calls the
// listener, the loader and the game flow make, until the real ones land.

namespace Lumora {

// Stand-in of the message-box pool: every box shown is recorded in
// `shown`; Press plays a button of the newest open box.
class MessageBoxUI
{
public:
    enum ButtonFlags
    {
        BUTTONS_ONE = 2,
        BUTTONS_TWO = 6,
    };
    // code 0 the confirm button, 1 the cancel button, 2 the close button.
    using Callback = std::function<void(int code)>;

    struct Box
    {
        std::string title;
        std::string text;
        int buttons = BUTTONS_ONE;
        std::string firstButton;
        std::string secondButton;
        float seconds = -1.0f;
        bool tapCloses = false;
        bool useWaiting = false;
        Callback callback;
        bool open = true;
    };

    static void InitMessageBox() { ++inits; }
    static void ShowMessageBox(const std::string& title, const std::string& text, Callback callback, float seconds,
                               bool tapCloses, int buttons, const std::string& firstButton,
                               const std::string& secondButton, bool useWaiting)
    {
        shown.push_back(
            Box{title, text, buttons, firstButton, secondButton, seconds, tapCloses, useWaiting, std::move(callback)});
    }
    // The store's purchase-failed box: its own texts, the same callback.
    static void ShowMessageBoxBuyAppStoreIAPFailed(Callback callback)
    {
        shown.push_back(Box{"purchase failed", "", BUTTONS_TWO, "", "", -1.0f, false, false, std::move(callback)});
    }
    // False when no box is open.
    static bool Press(int code)
    {
        for (auto box = shown.rbegin(); box != shown.rend(); ++box) {
            if (!box->open)
                continue;
            box->open = false;
            Callback callback = box->callback;
            if (callback)
                callback(code);
            return true;
        }
        return false;
    }

    static inline int inits = 0;
    static inline std::vector<Box> shown;
};

// Stand-in of the top-ten page's medal display: each medal shown is
// recorded; CloseMedal plays the page being closed.
class TopTenUIImp
{
public:
    using Callback = std::function<void(void* owner)>;
    struct Medal
    {
        int place;
        int mode;
        unsigned int entity;
        void* owner;
        Callback callback;
    };
    static void ShowMedal(int place, int mode, unsigned int entity, void* owner, Callback callback)
    {
        medals.push_back(Medal{place, mode, entity, owner, std::move(callback)});
    }
    // False when no medal is shown.
    static bool CloseMedal()
    {
        if (medals.empty() || !medals.back().callback)
            return false;
        Callback callback = std::move(medals.back().callback);
        medals.back().callback = nullptr;
        callback(medals.back().owner);
        return true;
    }
    static inline std::vector<Medal> medals;
};

} // namespace Lumora

class UserImageMgr : public Vezaz::Singleton<UserImageMgr>
{
public:
    virtual ~UserImageMgr() = default;
    void Init(const std::string& folder) { this->folder = folder; }
    void Update() { ++updates; }
    std::string folder;
    int updates = 0;
};
