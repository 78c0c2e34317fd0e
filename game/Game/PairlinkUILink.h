#pragma once

namespace Lumora {

class PairlinkUIBase;

// A page's pointer to the in-game UI component it serves, cleared when the
// component goes first. A post-game page may well outlive its game's
// component: the game entity is released at a screen switch, while the
// page, forgotten by the page registry, lives and is updated until the
// desktop's next message pass. Not copyable: the component knows each link
// by its address.
class PairlinkUILink
{
public:
    PairlinkUILink() = default;
    PairlinkUILink(const PairlinkUILink&) = delete;
    PairlinkUILink& operator=(const PairlinkUILink&) = delete;
    ~PairlinkUILink() { Set(nullptr); }

    PairlinkUILink& operator=(PairlinkUIBase* component)
    {
        Set(component);
        return *this;
    }
    PairlinkUIBase* operator->() const { return m_pComponent; }
    operator PairlinkUIBase*() const { return m_pComponent; }

private:
    friend class PairlinkUIBase;
    void Set(PairlinkUIBase* component);

    PairlinkUIBase* m_pComponent = nullptr; // not owned
};

} // namespace Lumora
