#pragma once

#include <string>
#include <vector>

#include "NPGUIControl.h"

class NPStream;

// The named prototype controls of one class: the live list and the list of
// templates removed by DelTemplate, which stay alive (controls may still
// point at them) until Clear.
class NPGUITemplateList
{
public:
    NPGUITemplateList(const char* className, NPGUIControlFactory factory) : m_className(className), m_factory(factory)
    {}
    ~NPGUITemplateList() { Clear(); }
    NPGUITemplateList(const NPGUITemplateList&) = delete;
    NPGUITemplateList& operator=(const NPGUITemplateList&) = delete;

    const char* GetClassName() const { return m_className; }
    NPGUIControl* Find(const std::string& name) const;
    std::vector<NPGUIControl*> Live() const;
    // Takes a template; returns it.
    NPGUIControl* Add(NPGUIControlOwned control);
    // Moves a live template to the removed list; false when it is not live.
    bool Remove(NPGUIControl* control);
    void Clear();

    // XML: the class's ".npMap" list under `templatePath` (or, without one,
    // every file of the class's folder). Replaces what was loaded.
    void LoadAll(const std::string& templatePath);
    // Binary: a u32 count, then that many (property record, children
    // record). False on a damaged block (the templates read before it
    // stay).
    bool LoadBin(NPStream& stream);
    // The block that LoadBin reads.
    void SaveBin(NPStream& stream) const;

private:
    const char* m_className;
    NPGUIControlFactory m_factory;
    std::vector<NPGUIControlOwned> m_live;
    std::vector<NPGUIControlOwned> m_removed;
};
