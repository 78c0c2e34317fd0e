/*
 * Turns modifiers into XML and back, and creates them from a type hash. The identity and name are
 * attributes of the modifier's element, while its parameters are child elements handled by the key
 * reader and writer. Each class's Keys list calls those with its fields, and overload resolution
 * picks the conversion from the field's type. The hash written on saving is the value that
 * CreateByTypeHash looks up, so an object is created with its defaults first and then filled by
 * LoadFromXML.
 */
#include "NPParticleMOD.h"

#include <tinyxml.h>

#include "NPCurveChannel.h"
#include "NPMathWrap.h"
#include "NPParticleCurvedMODs.h"
#include "NPParticleLookMODs.h"
#include "NPParticleMotionMODs.h"
#include "NPParticleSpawnMODs.h"
#include "NPParticleUVMODs.h"
#include "NPXmlHelper.h"

// The null parent makes this the root of the modifier type records. The derived records take only
// its address, which is valid whichever source file is initialised first.
const NPRTTI NPParticleMOD::sRTTI("NPParticleMOD", nullptr);

void NPParticleMOD::SaveIntoXML(TiXmlNode* element) const
{
    // ToElement gives null for a node that is not an element, so callers must pass an element.
    TiXmlElement* mod = element->ToElement();
    // The class name is for readers of the file; the factory goes by the hash alone.
    NPXmlHelper::ExportAttri(mod, "Type", GetRTTI()->GetName());
    NPXmlHelper::ExportAttri(mod, "Hash", GetTypeHash());
    if (!Name.empty())
        NPXmlHelper::ExportAttri(mod, "Name", Name);
}

void NPParticleMOD::LoadFromXML(TiXmlNode* element)
{
    // Type and Hash are not read here, since by now the object already has its class.
    NPXmlHelper::ImportAttri(element->ToElement(), "Name", Name);
}

namespace {
// Wraps each constructor in a plain function of one common signature, so that a table of function
// pointers can hold them all.
template <class T>
std::unique_ptr<NPParticleMOD> Make()
{
    return std::make_unique<T>();
}

struct FactoryEntry
{
    uint32_t hash;
    std::unique_ptr<NPParticleMOD> (*make)();
};

// Every modifier class by its file hash.
constexpr FactoryEntry kFactory[] = {
    {NPParticleCircleSpawnMOD::kTypeHash, &Make<NPParticleCircleSpawnMOD>},
    {NPParticleEllipseSpawnMod::kTypeHash, &Make<NPParticleEllipseSpawnMod>},
    {NPParticleSeedLocationMOD::kTypeHash, &Make<NPParticleSeedLocationMOD>},
    {NPParticleOrbitLocationMOD::kTypeHash, &Make<NPParticleOrbitLocationMOD>},
    {NPParticleAttractAccelMOD::kTypeHash, &Make<NPParticleAttractAccelMOD>},
    {NPParticleSeedAccelMOD::kTypeHash, &Make<NPParticleSeedAccelMOD>},
    {NPParticleSineAccelMOD::kTypeHash, &Make<NPParticleSineAccelMOD>},
    {NPParticleDampingAccelMOD::kTypeHash, &Make<NPParticleDampingAccelMOD>},
    {NPParticleSeedVelocityMOD::kTypeHash, &Make<NPParticleSeedVelocityMOD>},
    {NPParticleHorizontalStopMOD::kTypeHash, &Make<NPParticleHorizontalStopMOD>},
    {NPParticleFixedColorMOD::kTypeHash, &Make<NPParticleFixedColorMOD>},
    {NPParticleOverLifeColorMOD::kTypeHash, &Make<NPParticleOverLifeColorMOD>},
    {NPParticleSeedColorMOD::kTypeHash, &Make<NPParticleSeedColorMOD>},
    {NPParticleOverLifeSizeMOD::kTypeHash, &Make<NPParticleOverLifeSizeMOD>},
    {NPParticleUniformOverLifeSizeMOD::kTypeHash, &Make<NPParticleUniformOverLifeSizeMOD>},
    {NPParticleSeedSizeMOD::kTypeHash, &Make<NPParticleSeedSizeMOD>},
    {NPParticleUniformSeedSizeMOD::kTypeHash, &Make<NPParticleUniformSeedSizeMOD>},
    {NPParticleSeedRotation2DMOD::kTypeHash, &Make<NPParticleSeedRotation2DMOD>},
    {NPParticleSeedLifetimeMOD::kTypeHash, &Make<NPParticleSeedLifetimeMOD>},
    {NPParticleFlipbookUVMOD::kTypeHash, &Make<NPParticleFlipbookUVMOD>},
    {NPParticleScrollAnimMOD::kTypeHash, &Make<NPParticleScrollAnimMOD>},
    {NPParticleTileSubTexMOD::kTypeHash, &Make<NPParticleTileSubTexMOD>},
    {NPParticleCurvedColorMOD::kTypeHash, &Make<NPParticleCurvedColorMOD>},
    {NPParticleCurvedAlphaMOD::kTypeHash, &Make<NPParticleCurvedAlphaMOD>},
    {NPParticleCurvedSizeMOD::kTypeHash, &Make<NPParticleCurvedSizeMOD>},
    {NPParticleCurvedUniformSizeMOD::kTypeHash, &Make<NPParticleCurvedUniformSizeMOD>},
    {NPParticleAttractVelocityMOD::kTypeHash, &Make<NPParticleAttractVelocityMOD>},
};
} // namespace

// Scans the table and returns the first match, so two classes with the same hash would hide one
// another. A new class must be added to the table; without an entry it can still be saved but not
// created again from its hash. The caller owns the result and has to handle null.
std::unique_ptr<NPParticleMOD> NPParticleMOD::CreateByTypeHash(uint32_t hash)
{
    for (const FactoryEntry& entry : kFactory) {
        if (entry.hash == hash)
            return entry.make();
    }
    return nullptr;
}

// The overloads for simple types differ only in the conversion chosen. Changing a field's type in
// a modifier class therefore also changes how its text is read and written.
void NPParticleKeyReader::operator()(const char* key, float& value)
{
    NPXmlHelper::ImportValue(element, key, value);
}
void NPParticleKeyReader::operator()(const char* key, bool& value)
{
    NPXmlHelper::ImportValue(element, key, value);
}
void NPParticleKeyReader::operator()(const char* key, uint32_t& value)
{
    NPXmlHelper::ImportValue(element, key, value);
}
void NPParticleKeyReader::operator()(const char* key, int32_t& value)
{
    NPXmlHelper::ImportValue(element, key, value);
}

// A curve element without "CurveKey" children keeps the curve as it was
// (its defaults), since an empty curve has no value. Attributes missing
// from a key come from the key before it; for the first key from a zero
// linear key.
void NPParticleKeyReader::operator()(const char* key, NPCurveChannel& curve)
{
    TiXmlElement* holder = element->FirstChildElement(key);
    if (holder == nullptr || holder->FirstChildElement("CurveKey") == nullptr)
        return;
    // Old points are dropped only once a key is known to exist; otherwise the loaded keys would
    // join the default ones at 0 and 1.
    curve.Delete();
    // Declared outside the loop so that values carry over: after a key with Ret 2, a key that
    // gives only Key="1" also gets Ret 2.
    NPCurveControlPoint point;
    // The file holds angles in degrees but the point holds slopes. The angles need their own
    // variables, or a missing attribute would carry a slope over as if it were an angle.
    float enter = 0.0f, leave = 0.0f;
    for (TiXmlElement* k = holder->FirstChildElement("CurveKey"); k; k = k->NextSiblingElement("CurveKey")) {
        NPXmlHelper::ImportAttri(k, "Mode", point.Mode);
        NPXmlHelper::ImportAttri(k, "Key", point.Key);
        NPXmlHelper::ImportAttri(k, "Ret", point.Ret);
        NPXmlHelper::ImportAttri(k, "Enter", enter);
        NPXmlHelper::ImportAttri(k, "Leave", leave);
        // Converts degrees to a slope: 0 gives 0 and 45 gives 1. Close to 90 the slope becomes
        // extremely large.
        point.Enter = NPMathWrap::Tan(NPMathWrap::PI * enter / 180.0f);
        point.Leave = NPMathWrap::Tan(NPMathWrap::PI * leave / 180.0f);
        curve.Append(point);
    }
}

void NPParticleKeyWriter::operator()(const char* key, float value)
{
    NPXmlHelper::ExportValue(element, key, value);
}
void NPParticleKeyWriter::operator()(const char* key, bool value)
{
    NPXmlHelper::ExportValue(element, key, value);
}
void NPParticleKeyWriter::operator()(const char* key, uint32_t value)
{
    NPXmlHelper::ExportValue(element, key, value);
}
void NPParticleKeyWriter::operator()(const char* key, int32_t value)
{
    NPXmlHelper::ExportValue(element, key, value);
}
void NPParticleKeyWriter::operator()(const char* key, const NPCurveChannel& curve)
{
    // The holder is written even for a curve without points. Such an element has no CurveKey, so
    // loading it leaves the target's curve unchanged.
    TiXmlElement* holder = NPXmlHelper::ExportValue(element, key);
    for (const NPCurveControlPoint& point : curve.GetPoints()) {
        auto* k = new TiXmlElement("CurveKey");
        // The TinyXML tree takes ownership of the new element here, so it must not be deleted in
        // this function.
        holder->LinkEndChild(k);
        // All five attributes are written for each key, so a saved curve never depends on the
        // carry-over in the reader.
        NPXmlHelper::ExportAttri(k, "Mode", point.Mode);
        NPXmlHelper::ExportAttri(k, "Key", point.Key);
        NPXmlHelper::ExportAttri(k, "Ret", point.Ret);
        // The inverse of the reader's conversion: a slope of 1 is written as 45. The arctangent
        // keeps the angle between -90 and 90 degrees.
        NPXmlHelper::ExportAttri(k, "Enter", NPMathWrap::ATan(point.Enter) / NPMathWrap::PI * 180.0f);
        NPXmlHelper::ExportAttri(k, "Leave", NPMathWrap::ATan(point.Leave) / NPMathWrap::PI * 180.0f);
    }
}
