#include "NPNode.h"

#include <algorithm>

// The type records of NPNode, NPMesh and NPCamera all name NPRenderObject
// as their parent, so a mesh or camera does not test as an NPNode.
NP_IMPLEMENT_RTTI(NPNode, NPRenderObject)

NPNode::~NPNode()
{
    std::vector<NPRenderObject*> children;
    children.swap(m_children);
    for (NPRenderObject* child : children) {
        child->SetParent(nullptr);
        NPObjectRef::DeleteThis(child);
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
    if (std::find(m_children.begin(), m_children.end(), child) == m_children.end())
        m_children.push_back(child);
}

void NPNode::UnlinkChild(NPRenderObject* child)
{
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it != m_children.end())
        m_children.erase(it);
}
