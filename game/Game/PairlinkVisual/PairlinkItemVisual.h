#pragma once

#include <memory>
#include <string>

#include "GameEvents.h"
#include "LumoraVisualComponent.h"
#include "PairlinkSprite.h"

class NPParticleSFX;

namespace Lumora {

class ItemShow;
class PairlinkItemHost;

// One tile on the board ("PairlinkItem"): its own sprite, an attachment
// sprite, a hint frame and a particle, driven through item states by the
// rules component, which it tells when animations end. A square tile draws
// from a shared appearance clone of PairlinkConfig; bombs and stars from
// their own actor files. Art that cannot be had leaves the sprite undrawn
// and its action counts as ended at the next update, so the rules never
// wait on a missing file.
class PairlinkItemVisual : public LumoraVisualComponent
{
public:
    static const Vezaz::RTTI sRTTI;

    enum Kind
    {
        KIND_SQUARE = 0,
        KIND_BOMB = 1,
        KIND_STAR = 2,
    };

    enum ItemState
    {
        HIDDEN = -1,
        STAY = 0,
        BOMB_BREATH = 1,
        STAY_HINT = 2,
        TOUCH = 3,
        TOUCH_HINT = 4,
        TOUCHING = 5,
        TOUCHING_PAIRBLOCK = 6,
        TOUCHING_HINT = 7,
        ICE_BREAK = 8,
        PREPARE_END = 9,
        ERROR_TIP = 10,
        ERROR_TIP_HINT = 11,
        ERRORR_TIP_LAST = 12,
        ERROR_TIP_LAST_HINT = 13,
        CANNOT_TOUCH = 14,
        REMOVE = 15,
        BOMB_REMOVE = 16,
        SHOT_REMOVE = 17,
        BOMB_REMOVE_2 = 18,
        APPEAR = 19,
        APPEARING = 20,
        ICE_APPEARING = 21,
        TURNING = 22,
        PREPARE = 23,
        TURNING_2 = 24,
        ICE = 25,
        REFRESH = 26,
        REFRESH_SHOW = 27,
        GONE = 28,
        LAST_BOMB = 29,
        BOMB_HIDDEN = 30,
        STATE_COUNT = 32, // -1 .. 30
    };

    // BlockAttach bits.
    static constexpr int ATTACH_TIME = 1;
    static constexpr int ATTACH_DOUBLE = 2;
    static constexpr int ATTACH_QUADRUPLE = 4;
    static constexpr int ATTACH_SUPER = 8;
    static constexpr int ATTACH_BOMB_SMALL = 16;
    static constexpr int ATTACH_BOMB_MIDDLE = 32;
    static constexpr int ATTACH_BOMB_LARGE = 64;

    static constexpr const char* EFFECT_PATH = "Art/Pairlink/Action/Effect/";
    static constexpr const char* EFFECT_FILE = "Hint.npAction";
    static constexpr const char* HINT_ACTION = "hint";
    static constexpr int PARTICLE_CELL = 19;

    static constexpr const char* Square_stay = "stay";
    static constexpr const char* Square_stayHint = "stayHint";
    static constexpr const char* Square_pressing = "pressing";
    static constexpr const char* Square_pressingPairBlock = "wrong";
    static constexpr const char* Square_pressed = "pressed";
    static constexpr const char* Square_appear = "appear";
    static constexpr const char* Square_disappear = "disappear";
    static constexpr const char* Square_cancel = "wrong";
    static constexpr const char* Square_ice = "ice";
    static constexpr const char* Square_iceAppear = "iceAppear";
    static constexpr const char* Square_icebreak = "icebreak";
    static constexpr const char* Square_unlimited = "unlimited";
    static constexpr const char* Square_refresh_01 = "refresh_01";
    static constexpr const char* Square_refresh_02 = "refresh_02";
    static constexpr const char* Square_beat = "beat";
    static constexpr const char* Square_come = "stay";
    static constexpr const char* Square_turn = "roll";
    static constexpr const char* Square_bomb = "bomb";
    static constexpr const char* Bomb_stay = "stay";
    static constexpr const char* Bomb_stay_pro = "stayPro";
    static constexpr const char* Bomb_pressing = "pressing";
    static constexpr const char* Bomb_appear = "appear";
    static constexpr const char* Bomb_disappear = "disappear";
    static constexpr const char* Bomb_jump = "jump";
    static constexpr const char* Bomb_unlimited = "unlimited";
    static constexpr const char* Bomb_lastpang = "lastpang";
    static constexpr const char* Bomb_hide = "hide";
    static constexpr const char* Bomb_breath = "breath";
    static constexpr const char* Bomb_breath_pro = "breathPro";
    static constexpr const char* Star_stay = "stay";
    static constexpr const char* Star_pressing = "pressing";
    static constexpr const char* Star_pressed = "pressed";
    static constexpr const char* Star_appear = "appear";
    static constexpr const char* Star_disappear = "disappear";
    static constexpr const char* Star_unlimited = "unlimited";
    static constexpr const char* Attach_effect_time = "Clock";

    PairlinkItemVisual();
    ~PairlinkItemVisual() override;

    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<PairlinkItemVisual>(); }
    void OnCreate(const TiXmlElement* element) override;
    void OnUpdate(float dt) override;
    void OnEvent(Vezaz::Event* event) override;

    void InitItem(int cell, float depth, PairlinkItemHost* host);
    void SetCompanion(ItemShow* show) { m_pShow = show; }
    ItemShow* GetCompanion() const { return m_pShow; }

    // Square tile of a kind: >= 0 an entry of the game's appearance list,
    // < 0 a TesselPang kind t showing frame -t - 2 of sprite 1. Kind -1
    // (board type 0) has no frame: the tile is hidden.
    void SetType(int kind, int attach);
    void SetBomb();
    void SetStar();
    void UpdateAttach(int attach);
    void RemoveAttach();
    void SetItemState(int state, int messageId, bool sendPending);
    void InvalideItem();
    void ItemAction(const std::string& action, bool loop);
    void PlaySoundAndRelativeComboEffect(bool bombSound, bool big);
    void PlayAttachEffect(const std::string& effect);
    void SendAIMessage();

    int GetKind() const { return m_iKind; }
    int GetTileKind() const { return m_iTileKind; }
    int GetItemState() const { return m_iItemState; }
    int GetAttach() const { return m_iAttach; }
    int GetCell() const { return m_iCell; }
    // 1 TesselPang, 2 ordinary, -1 bomb or star.
    int GetAppearance() const { return m_iAppearance; }
    int GetFrame() const { return m_iFrame; }
    int GetCloneId() const { return m_iCloneId; }
    int GetPendingMessage() const { return m_iPendingMessage; }
    float GetBombIdle() const { return m_fBombIdle; }
    PairlinkItemHost* GetHost() const { return m_pHost; }

    PairlinkSprite& GetSprite() { return m_Sprite; }
    PairlinkSprite& GetHint() { return m_Hint; }
    PairlinkSprite& GetAttachSprite() { return m_Attach; }
    NPParticleSFX* GetParticle() const { return m_pParticle; }

    static const char* StateName(int state);

private:
    void LeaveItemState(int state);
    void EnterNewItemState(int state);
    void OnActionEnd();
    void ReleaseClone();
    void ShowParticle(bool shown);
    void PlayCompanion(const std::string& action);
    void CompanionParticle(int type);
    void PlaySound(int sound);
    void SendGameEvent(int type);
    // The stay and pressed actions of the attachment; null for none.
    static const char* AttachStay(int attach);
    static const char* AttachPressed(int attach);

    int m_iKind = KIND_SQUARE;
    int m_iTileKind = 0;
    int m_iItemState = APPEAR;
    int m_iAttach = 0;
    int m_iCell = -1;
    int m_iAppearance = -1;
    int m_iFrame = -1;
    int m_iCloneId = -1;
    int m_iPendingMessage = 0;
    int m_iEffectFile = -1;
    PairlinkItemHost* m_pHost = nullptr;
    ItemShow* m_pShow = nullptr;

    PairlinkSprite m_Sprite;
    PairlinkSprite m_Hint;
    PairlinkSprite m_Attach;
    NPParticleSFX* m_pParticle = nullptr; // owned by the root node

    float m_fBombIdle = 0.0f;    // seconds to the next breath
    float m_fPrepareLeft = 0.0f; // seconds of the prepared fade left
    float m_fPrepareTime = 0.0f;
    // The current action waits for its end (once, with an end rule).
    bool m_bWaitEnd = false;
    bool m_bEndOnCompanion = false;
    bool m_bPausedVisible = true;
    bool m_bPaused = false;
};

} // namespace Lumora
