/*
 * Carries a control class's property list through XML, binary and cloning one class level at a
 * time, and gives classes with templates one shared list each. Every property operation runs the
 * base class's version first and then walks the Derived list. The order matters when loading: the
 * base step reads the link flag and, for a linked control, clones the template over the whole
 * object, so Derived values read earlier would be overwritten. A binary load passes one Undo
 * through the levels, so a failure in Derived also takes back what the base read.
 */
#pragma once

#include "NPConfig.h"
#include "NPGUIControlOf.h"
#include "NPGUIPropertyWalk.h"
#include "NPGUITemplateList.h"

// The member functions of NPGUIControlOf.h, for the one source of each
// control class that instantiates them.

template <class Derived, class Base>
void NPGUIPropertiesOf<Derived, Base>::LoadXmlProperty(TiXmlElement* node)
{
    Base::LoadXmlProperty(node);
    if (node != nullptr)
        NPGUIProp::ReadXmlForm(static_cast<Derived&>(*this), node, NPGUIProp::PartOf(*this));
}

template <class Derived, class Base>
void NPGUIPropertiesOf<Derived, Base>::SaveXmlProperty(TiXmlElement* node)
{
    Base::SaveXmlProperty(node);
    if (node != nullptr)
        NPGUIProp::WriteXmlForm(static_cast<const Derived&>(*this), node, this->m_bTemplateLink);
}

template <class Derived, class Base>
bool NPGUIPropertiesOf<Derived, Base>::LoadBinProperty(NPStream& stream)
{
    // A short stream leaves the control as it was.
    NPGUIProp::Undo undo;
    if (ReadBinRecord(stream, undo))
        return true;
    undo.Restore();
    return false;
}

template <class Derived, class Base>
bool NPGUIPropertiesOf<Derived, Base>::ReadBinRecord(NPStream& stream, NPGUIProp::Undo& undo)
{
    // The && stops at the first level that comes up short, so the Derived list is not read from a
    // stream position that no longer fits it.
    return Base::ReadBinRecord(stream, undo) &&
           NPGUIProp::ReadBinForm(static_cast<Derived&>(*this), stream, NPGUIProp::PartOf(*this), undo);
}

template <class Derived, class Base>
void NPGUIPropertiesOf<Derived, Base>::SaveBinProperty(NPStream& stream)
{
    Base::SaveBinProperty(stream);
    NPGUIProp::WriteBinForm(static_cast<const Derived&>(*this), stream, NPGUIProp::PartOf(*this));
}

template <class Derived, class Base>
void NPGUIPropertiesOf<Derived, Base>::LoadXmlPropertyEx(TiXmlElement* node, TiXmlElement* editor)
{
    // The base end of this chain calls the virtual LoadXmlProperty, which already reads node for
    // all class levels; only the editor values are left to read here.
    Base::LoadXmlPropertyEx(node, editor);
    if (editor != nullptr)
        NPGUIProp::ReadEditorForm(static_cast<Derived&>(*this), editor);
}

template <class Derived, class Base>
void NPGUIPropertiesOf<Derived, Base>::CloningProperty(NPGUIControl* source)
{
    Base::CloningProperty(source);
    // A null source or one of another class fails the cast, and then only the values of the base
    // classes are copied.
    if (const auto* s = dynamic_cast<const Derived*>(source))
        NPGUIProp::CloneForm(static_cast<Derived&>(*this), *s);
}

template <class Derived, class Base>
NPGUIControlOwned NPGUIControlOf<Derived, Base>::NewControl()
{
    return NPGUIControlOwned(new Derived());
}

template <class Derived, class Base>
NPGUITemplateList& NPGUIControlOf<Derived, Base>::sTemplates()
{
    // Built on the first call, so no start-up order is needed; each Derived has its own list.
    static NPGUITemplateList list(Derived::sRTTI.GetName(), &NPGUIControlOf::NewControl);
    return list;
}

template <class Derived, class Base>
NPGUITemplateList* NPGUIControlOf<Derived, Base>::GetTemplates()
{
    return &sTemplates();
}

template <class Derived, class Base>
NPGUIControl* NPGUIControlOf<Derived, Base>::sGetTemplate(const std::string& name)
{
    return sTemplates().Find(name);
}

template <class Derived, class Base>
void NPGUIControlOf<Derived, Base>::sDelTemplateList()
{
    sTemplates().Clear();
}

template <class Derived, class Base>
void NPGUIControlOf<Derived, Base>::sAllTemplateLoad()
{
    // The path is read at the time of the call, so the configuration has to be set before.
    sTemplates().LoadAll(NPConfig::mGUITemplatePath);
}

template <class Derived, class Base>
bool NPGUIControlOf<Derived, Base>::sBinTemplateLoad(NPStream& stream)
{
    return sTemplates().LoadBin(stream);
}
