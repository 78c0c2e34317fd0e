#pragma once

#include <string>
#include <vector>

#include "NPGUIControl.h"

class NPGUITemplateList;
class NPStream;

// The control classes the GUI library knows: one row per class with its
// factory and, for classes with templates, its template list. Factories,
// XML templates and the blocks of "Template/GUITemplate.bin" all run over
// this table; a new control class adds its row in NPGUIClassTable.cpp.
struct NPGUIClassInfo
{
    const char* name;
    NPGUIControlFactory factory;
    NPGUITemplateList& (*templates)(); // null: no templates of its own
};

namespace NPGUIClassTable {
const NPGUIClassInfo* Find(const char* name);
// The class name of every row, in table order.
std::vector<std::string> Names();
// Registers every known class's factory, in the library's order.
void RegisterFactories();
void LoadTemplatesXml();
// One block per class of the template order; a class the table does not
// know must hold an empty block. False at the first damaged block (blocks
// before it stay loaded).
bool LoadTemplatesBin(NPStream& stream);
void SaveTemplatesBin(NPStream& stream);
void ClearTemplates();
} // namespace NPGUIClassTable
