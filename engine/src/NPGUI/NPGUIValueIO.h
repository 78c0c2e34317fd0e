#pragma once

#include <vector>

#include "NPBinHelper.h"
#include "NPGUIActorKeyData.h"
#include "NPGUIFrameRef.h"
#include "NPGUIUnit.h"
#include "NPStream.h"
#include "NPValueForms.h"
#include "NPXmlHelper.h"

// The GUI's own values in the engine's XML and tagged binary forms: they
// travel through the member records of NPValueForms.h; the engine's values
// (numbers, texts, vectors, colours, rectangles, font styles) travel as
// themselves. Readers keep the target unchanged when the element is missing
// (XML) or the stream is short (binary, which then returns false).
namespace NPGUIValueIO {
NPGUIUnitForm ToForm(const NPGUIUnit& v);
NPGUIUnit FromForm(const NPGUIUnitForm& f);
NPGUIUnitVec2Form ToForm(const NPGUIUnitVec2& v);
NPGUIUnitVec2 FromForm(const NPGUIUnitVec2Form& f);
NPGUIFrameRefWrapForm ToForm(const NPGUIFrameRefWrap& v);
NPGUIFrameRefWrap FromForm(const NPGUIFrameRefWrapForm& f);
NPGUIFrameRefForm ToForm(const NPGUIFrameRef& v);
NPGUIFrameRef FromForm(const NPGUIFrameRefForm& f);
NPGUIActorKeyDataForm ToForm(const NPGUIActorKeyData& v);
NPGUIActorKeyData FromForm(const NPGUIActorKeyDataForm& f);

bool ImportXml(TiXmlNode* node, const char* name, NPGUIUnit& value);
bool ImportXml(TiXmlNode* node, const char* name, NPGUIUnitVec2& value);
bool ImportXml(TiXmlNode* node, const char* name, NPGUIFrameRefWrap& value);
bool ImportXml(TiXmlNode* node, const char* name, NPGUIFrameRef& value);
bool ImportXml(TiXmlNode* node, const char* name, NPGUIActorKeyData& value);
void ExportXml(TiXmlNode* node, const char* name, const NPGUIUnit& value);
void ExportXml(TiXmlNode* node, const char* name, const NPGUIUnitVec2& value);
void ExportXml(TiXmlNode* node, const char* name, const NPGUIFrameRefWrap& value);
void ExportXml(TiXmlNode* node, const char* name, const NPGUIFrameRef& value);
void ExportXml(TiXmlNode* node, const char* name, const NPGUIActorKeyData& value);

bool ImportBin(NPStream& stream, NPGUIUnit& value);
bool ImportBin(NPStream& stream, NPGUIUnitVec2& value);
bool ImportBin(NPStream& stream, NPGUIFrameRefWrap& value);
bool ImportBin(NPStream& stream, NPGUIFrameRef& value);
bool ImportBin(NPStream& stream, NPGUIActorKeyData& value);
void ExportBin(NPStream& stream, const NPGUIUnit& value);
void ExportBin(NPStream& stream, const NPGUIUnitVec2& value);
void ExportBin(NPStream& stream, const NPGUIFrameRefWrap& value);
void ExportBin(NPStream& stream, const NPGUIFrameRef& value);
void ExportBin(NPStream& stream, const NPGUIActorKeyData& value);

template <class T>
bool ImportXml(TiXmlNode* node, const char* name, T& value)
{
    return NPXmlHelper::ImportValue(node, name, value) != nullptr;
}
template <class T>
void ExportXml(TiXmlNode* node, const char* name, const T& value)
{
    NPXmlHelper::ExportValue(node, name, value);
}
template <class T>
bool ImportBin(NPStream& stream, T& value)
{
    return NPBinHelper::ImportValue(stream, value);
}
template <class T>
void ExportBin(NPStream& stream, const T& value)
{
    NPBinHelper::ExportValue(stream, value);
}
} // namespace NPGUIValueIO
