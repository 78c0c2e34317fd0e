#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "Entity.h"
#include "EntityManager.h"
#include "GUIComponent.h"
#include "NPGUIWindow.h"
#include "PanelCenter.h"

namespace Lumora {


// What every menu page's entity component shares. The screen loader makes
// an entity from the page's template; its GUI component (Derived) asks the
// registry for page type Type, binds itself to it when it finalises, hands
// the opening call on, and at the end unbinds, forgets the page and removes
// its entity. A page the registry could not make leaves the page pointer
// null: the wrapper then forwards nothing, but its leaving operations still
// forget the type and remove the entity. A page the registry no longer
// holds is not touched again.
//
// Where a page opens over another window (the calling window), that window
// is hidden at once while the page is up and shown again when it goes. The
// calling window belongs to the desktop, not to the wrapper.
template <class Derived, class Page, int Type>
class PageWrapper : public Vezaz::GUIComponent
{
public:
    static constexpr int PAGE_TYPE = Type;

    ~PageWrapper() override { BindPage(nullptr); }

    const Vezaz::RTTI* GetRTTI() const override { return &Derived::sRTTI; }
    // A fresh wrapper: nothing is copied from the prototype.
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<Derived>(); }

    void OnFinalize() override
    {
        Vezaz::GUIComponent::OnFinalize();
        NPGUIWindow* window = PanelCenter::self != nullptr ? PanelCenter::self->GetPanel(Type, true) : nullptr;
        m_pPage = dynamic_cast<Page*>(window);
        if (m_pPage == nullptr)
            return;
        BindPage(static_cast<Derived*>(this));
        m_pPage->BringToFront();
    }

    // Unbinds and forgets the page, removes the entity, and shows the
    // calling window again when one was kept.
    void RemoveSelf()
    {
        BindPage(nullptr);
        m_pPage = nullptr;
        if (PanelCenter::self != nullptr)
            PanelCenter::self->DelPanel(Type);
        if (owner != nullptr && Vezaz::EntityManager::self != nullptr)
            Vezaz::EntityManager::self->RemoveEntity(owner->id);
        if (m_pParent != nullptr) {
            m_pParent->SetVisible(true);
            m_pParent = nullptr;
        }
    }

    Page* GetPage() const { return m_pPage; }
    NPGUIWindow* GetParentWindow() const { return m_pParent; }

protected:
    // Keeps the calling window and hides it at once (no animation).
    void KeepParent(NPGUIWindow* parent)
    {
        m_pParent = parent;
        if (parent != nullptr && parent->m_bVisible)
            parent->SetVisible(false);
    }

    Page* m_pPage = nullptr;      // not owned: the desktop owns the pages
    NPGUIWindow* m_pParent = nullptr; // not owned

private:
    // Only a page the registry still holds is touched: another page may
    // have deleted this one (the help, leaving for the main menu, takes the
    // nearby page it was opened over with it) while its entity lives on
    // until the world is reset.
    void BindPage(Derived* wrapper)
    {
        if (m_pPage != nullptr && PanelCenter::self != nullptr && PanelCenter::self->GetPanel(Type, false) == m_pPage)
            m_pPage->SetComponent(wrapper);
    }
};

} // namespace Lumora
