#pragma once

#include <vector>

#include "NPRenderObject.h"

// A render object with an ordered list of owned children. Update and Render
// run down the tree, a node before its children; a disabled node skips its
// whole subtree.
class NPNode : public NPRenderObject
{
    NP_DECLARE_RTTI

public:
    NPNode() = default;
    // Clears each child's parent and deletes it.
    ~NPNode() override;

    // Children first, in list order (depth-first); this node's own name last.
    NPRenderObject* GetObjectByName(const std::string& name) override;
    // Descendants come before their ancestor.
    void GetObjectByType(const NPRTTI* type, std::vector<NPRenderObject*>& result) override;
    void Update(float dt) override;
    void Render() override;

    // SetParent(this) on the child, then appends it (owned from here on).
    void AddChild(NPRenderObject* child);
    // Removes the child from the list without deleting it.
    void UnlinkChild(NPRenderObject* child);
    const std::vector<NPRenderObject*>& GetChildren() const { return m_children; }

private:
    std::vector<NPOwned<NPRenderObject>> m_owned;
    std::vector<NPRenderObject*> m_children; // m_owned's objects, in the same order
};
