#pragma once

#include <memory>
#include <vector>

#include "GameEvents.h"
#include "GameUIComponent.h"

class NPGUIWindow;

namespace Lumora {

class ItemSelectUIImp;

// The item selection page's entity component (page type 9). It opens the
// page for the current mode with one introduction entry per item the player
// may use in it, starts the game of the mode when the page has been paid,
// and on leaving goes back to the calling window or to the main screen. The
// page usually outlives the component (the registry keeps it across
// screens); when the page goes first (the player record's reset deletes it
// and marks this entity dead, which is released a frame later), the page
// tells its component, which then works without a page.
class ItemSelectUI : public GameUIComponent
{
public:
    static const Vezaz::RTTI sRTTI;

    using ConfirmCallback = void (*)(void* data);

    // Music of the page when it opens on its own screen.
    static constexpr int ITEM_SELECT_BGM = 0;

    // One entry of the item introduction list.
    struct ItemIntroData
    {
        int index = 0;
    };

    ItemSelectUI() = default;
    ~ItemSelectUI() override;

    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<ItemSelectUI>(); }
    void OnFinalize() override;
    void OnEvent(Vezaz::Event* event) override;

    void InitItemSelectUI(ConfirmCallback callback, void* data, NPGUIWindow* parent, bool fromGame);
    void StartGame();
    void Exit() { RemoveSelf(); }
    void RemoveSelf();

    ItemSelectUIImp* GetPage() const { return m_pPage; }
    // Called by the page as it is deleted: that page is no longer used.
    void ForgetPage(const ItemSelectUIImp* page)
    {
        if (m_pPage == page)
            m_pPage = nullptr;
    }
    NPGUIWindow* GetParentWindow() const { return m_pParent; }
    const std::vector<ItemIntroData>& GetIntroEntries() const { return m_IntroEntries; }

private:
    ItemSelectUIImp* m_pPage = nullptr; // the registry's
    NPGUIWindow* m_pParent = nullptr;   // the desktop's
    std::vector<ItemIntroData> m_IntroEntries;
};

} // namespace Lumora
