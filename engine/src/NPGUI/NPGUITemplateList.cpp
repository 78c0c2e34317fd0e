/*
 * Keeps the prototype controls of one class and moves them between memory, XML and binary. Both
 * loaders build a control with m_factory, let it read its properties and then its children, and
 * append it to m_live only after that. Lookup, listing and saving see m_live alone, while removed
 * templates wait in m_removed so that raw pointers to them stay usable until Clear.
 */
#include "NPGUITemplateList.h"

#include <algorithm>

#include "NPBinHelper.h"
#include "NPFileNameHelper.h"
#include "NPStream.h"
#include "NPXmlHelper.h"

// Scans in insertion order, so with duplicate names the earliest one wins.
NPGUIControl* NPGUITemplateList::Find(const std::string& name) const
{
    for (const NPGUIControlOwned& t : m_live)
        if (t->GetName() == name)
            return t.get();
    return nullptr;
}

std::vector<NPGUIControl*> NPGUITemplateList::Live() const
{
    std::vector<NPGUIControl*> out;
    for (const NPGUIControlOwned& t : m_live)
        out.push_back(t.get());
    return out;
}

NPGUIControl* NPGUITemplateList::Add(NPGUIControlOwned control)
{
    // The raw pointer is taken before the move gives control away. A null is returned but not
    // stored, which lets the loops dereference each entry unchecked.
    NPGUIControl* raw = control.get();
    if (raw != nullptr)
        m_live.push_back(std::move(control));
    return raw;
}

bool NPGUITemplateList::Remove(NPGUIControl* control)
{
    auto it = std::find_if(m_live.begin(), m_live.end(),
                           [control](const NPGUIControlOwned& t) { return t.get() == control; });
    if (it == m_live.end())
        return false;
    // The owner moves out before the erase, which would otherwise destroy the control.
    m_removed.push_back(std::move(*it));
    m_live.erase(it);
    return true;
}

void NPGUITemplateList::Clear()
{
    m_live.clear();
    m_removed.clear();
}

void NPGUITemplateList::LoadAll(const std::string& templatePath)
{
    Clear();
    const std::string cls = m_className;
    const std::string folder = templatePath + "Template/" + cls + "/";
    const std::string listFile = folder + cls + ".npMap";
    std::vector<std::string> paths;
    TiXmlDocument list;
    if (NPXmlHelper::LoadFile(list, listFile.c_str())) {
        // A list that parses but has no TempList gives no paths; the folder scan runs only when
        // the list itself fails to load.
        if (TiXmlElement* root = list.FirstChildElement("TempList"))
            for (TiXmlElement* e = root->FirstChildElement(); e != nullptr; e = e->NextSiblingElement())
                if (e->GetText() != nullptr)
                    paths.push_back(e->GetText());
    } else {
        std::vector<std::string> names;
        GetDirectoryFiles(folder, names);
        // Directory names need the folder in front, while list entries are used as written.
        for (const std::string& n : names)
            paths.push_back(folder + n);
    }
    for (const std::string& path : paths) {
        TiXmlDocument doc;
        if (!NPXmlHelper::LoadFile(doc, path.c_str()))
            continue;
        TiXmlElement* element = doc.FirstChildElement(m_className);
        if (element == nullptr)
            continue;
        NPGUIControlOwned t = m_factory();
        if (!t)
            continue;
        t->LoadXmlProperty(element);
        t->LoadXmlChildren(element);
        m_live.push_back(std::move(t));
    }
}

bool NPGUITemplateList::LoadBin(NPStream& stream)
{
    uint32_t count = 0;
    if (!NPBinHelper::ImportValue(stream, count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        NPGUIControlOwned t = m_factory();
        // The first failure ends the read and drops the half-read t. Entries are appended to
        // whatever m_live already holds.
        if (!t || !t->LoadBinProperty(stream) || !t->LoadBinChildren(stream))
            return false;
        m_live.push_back(std::move(t));
    }
    return true;
}

void NPGUITemplateList::SaveBin(NPStream& stream) const
{
    NPBinHelper::ExportValue(stream, static_cast<uint32_t>(m_live.size()));
    for (const NPGUIControlOwned& t : m_live) {
        t->SaveBinProperty(stream);
        t->SaveBinChildren(stream);
    }
}
