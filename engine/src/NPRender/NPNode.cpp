#include "NPNode.h"

#include <algorithm>

// The type records of NPNode, NPMesh and NPCamera all name NPRenderObject
// as their parent, so a mesh or camera does not test as an NPNode.
NP_IMPLEMENT_RTTI(NPNode, NPRenderObject)

NPNode::~NPNode()
{
    std::vector<NPOwned<NPRenderObject>> children;
    children.swap(m_owned);
    m_children.clear();
    for (NPOwned<NPRenderObject>& child : children) {
        child->SetParent(nullptr);
        child.reset();
    }
}

NPRenderObject* NPNode::GetObjectByName(const std::string& name)
{
    for (NPRenderObject* child : m_children)
        if (NPRenderObject* hit = child->GetObjectByName(name))
            return hit;
    return NPRenderObject::GetObjectByName(name);
}

void NPNode::GetObjectByType(const NPRTTI* type, std::vector<NPRenderObject*>& result)
{
    for (NPRenderObject* child : m_children)
        child->GetObjectByType(type, result);
    NPRenderObject::GetObjectByType(type, result);
}

void NPNode::Update(float dt)
{
    if (!IsEnabled())
        return;
    NPRenderObject::Update(dt);
    for (NPRenderObject* child : m_children)
        child->Update(dt);
}

void NPNode::Render()
{
    if (!IsEnabled())
        return;
    NPRenderObject::Render();
    for (NPRenderObject* child : m_children)
        child->Render();
}

void NPNode::AddChild(NPRenderObject* child)
{
    if (!child || child == this)
        return;
    child->SetParent(this);
    if (std::find(m_children.begin(), m_children.end(), child) == m_children.end()) {
        m_children.push_back(child);
        m_owned.emplace_back(child);
    }
}

void NPNode::UnlinkChild(NPRenderObject* child)
{
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return;
    const auto index = it - m_children.begin();
    m_children.erase(it);
    // Whoever unlinks takes the child over (AddChild to a new parent does).
    static_cast<void>(m_owned[static_cast<size_t>(index)].release());
    m_owned.erase(m_owned.begin() + index);
}
