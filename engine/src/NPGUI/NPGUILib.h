#pragma once

// Start and stop of the GUI library: factories, templates, desktop, touch
// processor, text-input manager and dialog registry. Init is called once by the frame driver
// after the text drawing and audio libraries; ShutDown undoes it, so a
// process (a test) can start the library again.
class NPGUILib
{
public:
    static void Init();
    static void ShutDown();
    // XML templates, or with binary loading "Template/GUITemplate.bin"
    // under the template path.
    static void AllTempLoad();
    static void DelTempList();

    static constexpr const char* kBinTemplateFile = "Template/GUITemplate.bin";
};
