#pragma once

#include <string>

#include "NPGUIControl.h"
#include "NPGUIKey.h"
#include "NPGUIProperty.h"

class NPGUITemplateList;
class NPStream;
class TiXmlElement;

// The shared part of a control class that adds properties to its base
// class: the class lists them once, in file order, in
//
//   template <class V> static void Properties(V& v)
//
// (NPGUIProperty.h), and reading and writing both file forms and cloning
// walk the base class's list, then that one. The member functions are
// defined in NPGUIControlOfBody.h, which the class's source includes before
// it instantiates the template for the class:
//
//   template class NPGUIPropertiesOf<NPGUITabPage, NPGUIPanel>;
template <class Derived, class Base>
class NPGUIPropertiesOf : public Base
{
public:
    using Base::Base;

    void LoadXmlProperty(TiXmlElement* node) override;
    void SaveXmlProperty(TiXmlElement* node) override;
    bool LoadBinProperty(NPStream& stream) override;
    void SaveBinProperty(NPStream& stream) override;
    void LoadXmlPropertyEx(TiXmlElement* node, TiXmlElement* editor) override;
    void CloningProperty(NPGUIControl* source) override;

    // A class without properties of its own walks none.
    template <class V>
    static void Properties(V&)
    {}

protected:
    bool ReadBinRecord(NPStream& stream, NPGUIProp::Undo& undo);
};

// The same for a control class with named templates of its own and a
// factory: the class's template list and its static operations are these.
//
//   template class NPGUIControlOf<NPGUIButton, NPGUILabel>;
template <class Derived, class Base>
class NPGUIControlOf : public NPGUIPropertiesOf<Derived, Base>
{
public:
    using NPGUIPropertiesOf<Derived, Base>::NPGUIPropertiesOf;

    // A new default control of the class (no template applied).
    static NPGUIControlOwned NewControl();
    static NPGUITemplateList& sTemplates();
    NPGUITemplateList* GetTemplates() override;
    static NPGUIControl* sGetTemplate(const std::string& name);
    static void sDelTemplateList();
    static void sAllTemplateLoad();
    static bool sBinTemplateLoad(NPStream& stream);
};
