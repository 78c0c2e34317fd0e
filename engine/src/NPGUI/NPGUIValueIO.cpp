/*
 * Carries the GUI's own value types through the XML and binary helpers by way of plain form
 * records. Each type has a ToForm and FromForm pair; exporting converts and hands the form to the
 * helper, and importing goes through ImportXmlVia or ImportBinVia, which convert back only on
 * success. The overloads for these types win over the header's templates, which pass a value to
 * the helpers unconverted. A new member therefore has to be added to both directions of its pair.
 */
#include "NPGUIValueIO.h"

#include "NPBinHelper.h"
#include "NPXmlHelper.h"

namespace NPGUIValueIO {
NPGUIUnitForm ToForm(const NPGUIUnit& v)
{
    // The braces fill the form by position, so k must stay its first member and b its second.
    return NPGUIUnitForm{v.k, v.b};
}

NPGUIUnit FromForm(const NPGUIUnitForm& f)
{
    return NPGUIUnit(f.k, f.b);
}

NPGUIUnitVec2Form ToForm(const NPGUIUnitVec2& v)
{
    NPGUIUnitVec2Form f;
    f.x.k = v.x.k;
    f.x.b = v.x.b;
    f.y.k = v.y.k;
    f.y.b = v.y.b;
    return f;
}

NPGUIUnitVec2 FromForm(const NPGUIUnitVec2Form& f)
{
    // The constructor takes the relative and absolute part of x, then those of y; all four are
    // floats, so a swapped pair would still compile.
    return NPGUIUnitVec2(f.x.k, f.x.b, f.y.k, f.y.b);
}

NPGUIFrameRefForm ToForm(const NPGUIFrameRef& v)
{
    NPGUIFrameRefForm f;
    f.fileIndex = v.m_uFrameFile;
    f.frameId = v.m_uFrameID;
    return f;
}

NPGUIFrameRef FromForm(const NPGUIFrameRefForm& f)
{
    // The file index comes first and the frame id second, mirroring the two assignments in ToForm.
    return NPGUIFrameRef(f.fileIndex, f.frameId);
}

NPGUIFrameRefWrapForm ToForm(const NPGUIFrameRefWrap& v)
{
    NPGUIFrameRefWrapForm f;
    // The nested frame goes through its own pair, so a change to the frame's form is picked up
    // here too.
    f.frame = ToForm(v.m_Frame);
    f.color = v.m_Color;
    return f;
}

NPGUIFrameRefWrap FromForm(const NPGUIFrameRefWrapForm& f)
{
    return NPGUIFrameRefWrap(FromForm(f.frame), f.color);
}

NPGUIActorKeyDataForm ToForm(const NPGUIActorKeyData& v)
{
    NPGUIActorKeyDataForm f;
    f.soft = v.Soft;
    f.loop = v.Loop;
    f.frames = v.Frame;
    // Trans holds layout units, which have a form of their own, so it is converted entry by entry
    // in order; the other members are assigned directly.
    for (const NPGUIUnitVec2& t : v.Trans)
        f.trans.push_back(ToForm(t));
    f.scale = v.Scale;
    f.alpha = v.Alpha;
    f.color = v.Color;
    f.angle = v.Angle;
    return f;
}

NPGUIActorKeyData FromForm(const NPGUIActorKeyDataForm& f)
{
    NPGUIActorKeyData v;
    v.Soft = f.soft;
    v.Loop = f.loop;
    v.Frame = f.frames;
    // Rebuilds the entries in the order ToForm wrote them, so an index means the same key before
    // and after.
    for (const NPGUIUnitVec2Form& t : f.trans)
        v.Trans.push_back(FromForm(t));
    v.Scale = f.scale;
    v.Alpha = f.alpha;
    v.Color = f.color;
    v.Angle = f.angle;
    return v;
}

namespace {
template <class T>
bool ImportXmlVia(TiXmlNode* node, const char* name, T& value)
{
    // The form starts from the current value, so a member that the helper leaves untouched keeps
    // what the target had.
    auto form = ToForm(value);
    if (NPXmlHelper::ImportValue(node, name, form) == nullptr)
        return false;
    // The target is written only here, after a successful read; a failure discards the form and
    // leaves the value as it was.
    value = FromForm(form);
    return true;
}

template <class T>
bool ImportBinVia(NPStream& stream, T& value)
{
    // Seeding the form also lets auto pick the form type that belongs to T, so one template serves
    // all five value types.
    auto form = ToForm(value);
    // On a short stream the bytes already consumed are not put back; only the target value is
    // preserved.
    if (!NPBinHelper::ImportValue(stream, form))
        return false;
    value = FromForm(form);
    return true;
}
} // namespace

// The public overloads are thin, because the rule about unchanged targets lives in the shared
// templates.
bool ImportXml(TiXmlNode* node, const char* name, NPGUIUnit& value)
{
    return ImportXmlVia(node, name, value);
}

bool ImportXml(TiXmlNode* node, const char* name, NPGUIUnitVec2& value)
{
    return ImportXmlVia(node, name, value);
}

bool ImportXml(TiXmlNode* node, const char* name, NPGUIFrameRefWrap& value)
{
    return ImportXmlVia(node, name, value);
}

bool ImportXml(TiXmlNode* node, const char* name, NPGUIFrameRef& value)
{
    return ImportXmlVia(node, name, value);
}

bool ImportXml(TiXmlNode* node, const char* name, NPGUIActorKeyData& value)
{
    return ImportXmlVia(node, name, value);
}

// Export needs no shared template: the form is a temporary that lasts for the helper call.
void ExportXml(TiXmlNode* node, const char* name, const NPGUIUnit& value)
{
    NPXmlHelper::ExportValue(node, name, ToForm(value));
}

void ExportXml(TiXmlNode* node, const char* name, const NPGUIUnitVec2& value)
{
    NPXmlHelper::ExportValue(node, name, ToForm(value));
}

void ExportXml(TiXmlNode* node, const char* name, const NPGUIFrameRefWrap& value)
{
    NPXmlHelper::ExportValue(node, name, ToForm(value));
}

void ExportXml(TiXmlNode* node, const char* name, const NPGUIFrameRef& value)
{
    NPXmlHelper::ExportValue(node, name, ToForm(value));
}

void ExportXml(TiXmlNode* node, const char* name, const NPGUIActorKeyData& value)
{
    NPXmlHelper::ExportValue(node, name, ToForm(value));
}

// Reads must follow the order of the ExportBin calls, since no name is passed to find a value by.
bool ImportBin(NPStream& stream, NPGUIUnit& value)
{
    return ImportBinVia(stream, value);
}

bool ImportBin(NPStream& stream, NPGUIUnitVec2& value)
{
    return ImportBinVia(stream, value);
}

bool ImportBin(NPStream& stream, NPGUIFrameRefWrap& value)
{
    return ImportBinVia(stream, value);
}

bool ImportBin(NPStream& stream, NPGUIFrameRef& value)
{
    return ImportBinVia(stream, value);
}

bool ImportBin(NPStream& stream, NPGUIActorKeyData& value)
{
    return ImportBinVia(stream, value);
}

void ExportBin(NPStream& stream, const NPGUIUnit& value)
{
    NPBinHelper::ExportValue(stream, ToForm(value));
}

void ExportBin(NPStream& stream, const NPGUIUnitVec2& value)
{
    NPBinHelper::ExportValue(stream, ToForm(value));
}

void ExportBin(NPStream& stream, const NPGUIFrameRefWrap& value)
{
    NPBinHelper::ExportValue(stream, ToForm(value));
}

void ExportBin(NPStream& stream, const NPGUIFrameRef& value)
{
    NPBinHelper::ExportValue(stream, ToForm(value));
}

void ExportBin(NPStream& stream, const NPGUIActorKeyData& value)
{
    NPBinHelper::ExportValue(stream, ToForm(value));
}
} // namespace NPGUIValueIO
