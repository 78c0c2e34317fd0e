#pragma once

#include <vector>

#include "NPGUIActorKeyData.h"
#include "NPGUIFrameRef.h"
#include "NPGUIUnit.h"
#include "NPValueForms.h"

class NPStream;
class TiXmlNode;

// The GUI's own values in the engine's XML and tagged binary forms: they
// travel through the member records of NPValueForms.h. Readers keep the
// target unchanged when the element is missing (XML) or the stream is
// short (binary, which then returns false).
namespace NPGUIValueIO {
NPGUIUnitVec2Form ToForm(const NPGUIUnitVec2& v);
NPGUIUnitVec2 FromForm(const NPGUIUnitVec2Form& f);
NPGUIFrameRefWrapForm ToForm(const NPGUIFrameRefWrap& v);
NPGUIFrameRefWrap FromForm(const NPGUIFrameRefWrapForm& f);
NPGUIFrameRefForm ToForm(const NPGUIFrameRef& v);
NPGUIFrameRef FromForm(const NPGUIFrameRefForm& f);
NPGUIActorKeyDataForm ToForm(const NPGUIActorKeyData& v);
NPGUIActorKeyData FromForm(const NPGUIActorKeyDataForm& f);

bool ImportXml(TiXmlNode* node, const char* name, NPGUIUnitVec2& value);
bool ImportXml(TiXmlNode* node, const char* name, NPGUIFrameRefWrap& value);
bool ImportXml(TiXmlNode* node, const char* name, NPGUIFrameRef& value);
bool ImportXml(TiXmlNode* node, const char* name, NPGUIActorKeyData& value);
void ExportXml(TiXmlNode* node, const char* name, const NPGUIUnitVec2& value);
void ExportXml(TiXmlNode* node, const char* name, const NPGUIFrameRefWrap& value);
void ExportXml(TiXmlNode* node, const char* name, const NPGUIActorKeyData& value);

bool ImportBin(NPStream& stream, NPGUIUnitVec2& value);
bool ImportBin(NPStream& stream, NPGUIFrameRefWrap& value);
bool ImportBin(NPStream& stream, NPGUIActorKeyData& value);
void ExportBin(NPStream& stream, const NPGUIUnitVec2& value);
void ExportBin(NPStream& stream, const NPGUIFrameRefWrap& value);
void ExportBin(NPStream& stream, const NPGUIActorKeyData& value);
} // namespace NPGUIValueIO
