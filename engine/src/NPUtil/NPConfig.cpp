/*
 * Holds the engine settings as static members with built-in defaults and overwrites them from an
 * XML document. LoadConfig hands each member to NPXmlHelper under its element name, then fills the
 * two font lists through ReadFontList. ReplaceSysFont later swaps one list entry and notifies
 * through a callback, while Reset restores the defaults.
 */
#include "NPConfig.h"

#include <tinyxml.h>

#include "NPXmlHelper.h"

std::string NPConfig::m2DSResourceMeta;
std::string NPConfig::mGUITemplatePath;
std::string NPConfig::mGUILanguagePath;
NPVector2 NPConfig::mGUIDesktop(0.0f, 0.0f);
NPVector2 NPConfig::mOriDesktop(960.0f, 640.0f);
uint32_t NPConfig::mGUIAdapter = 0;
uint16_t NPConfig::mActionTime = 60;
bool NPConfig::mBinaryLoad = false;
uint16_t NPConfig::mGlobalLang = 0;
uint16_t NPConfig::mGlobalCoef = 0;
std::vector<std::string> NPConfig::mSysFontVec;
std::vector<std::string> NPConfig::mArtFontVec;
void (*NPConfig::sSysFontReplaced)() = nullptr;

namespace {
void ReadFontList(TiXmlDocument& document, const char* key, std::vector<std::string>& names)
{
    // Without the list element nothing is appended, so the list stays as LoadConfig emptied it.
    TiXmlElement* list = NPXmlHelper::ImportValue(&document, key);
    if (list == nullptr)
        return;
    // Child elements are taken whatever their tag, in document order. That order fixes the index
    // ReplaceSysFont expects: the second child of the system list is index 1.
    for (TiXmlElement* font = list->FirstChildElement(); font != nullptr; font = font->NextSiblingElement()) {
        std::string name;
        NPXmlHelper::ImportAttri(font, "Name", name);
        names.push_back(name);
    }
}
} // namespace

void NPConfig::LoadConfig(const char* path)
{
    // Emptied before any early return, because ReadFontList only appends: a second load would
    // otherwise add its fonts behind the earlier ones and shift what an index means.
    mSysFontVec.clear();
    mArtFontVec.clear();
    if (path == nullptr)
        return;

    // The configuration ships with the program: it is read from the bundle
    // only, so a downloaded update can never change it.
    TiXmlDocument document;
    if (!NPXmlHelper::LoadFile(document, path, false))
        return;

    // "ResourceMeta" comes after "AssetMapPath" so that it wins when a file
    // has both.
    NPXmlHelper::ImportValue(&document, "AssetMapPath", m2DSResourceMeta);
    NPXmlHelper::ImportValue(&document, "ResourceMeta", m2DSResourceMeta);
    NPXmlHelper::ImportValue(&document, "TemplatePath", mGUITemplatePath);
    NPXmlHelper::ImportValue(&document, "LanguagePath", mGUILanguagePath);
    NPXmlHelper::ImportValue(&document, "Desktop", mGUIDesktop);
    NPXmlHelper::ImportValue(&document, "OriDesktop", mOriDesktop);
    NPXmlHelper::ImportValue(&document, "Adapter", mGUIAdapter);
    NPXmlHelper::ImportValue(&document, "ActionTime", mActionTime);
    NPXmlHelper::ImportValue(&document, "BinaryLoad", mBinaryLoad);
    NPXmlHelper::ImportValue(&document, "GlobalLang", mGlobalLang);
    NPXmlHelper::ImportValue(&document, "GlobalCoef", mGlobalCoef);
    ReadFontList(document, "SysFontList", mSysFontVec);
    ReadFontList(document, "ArtFontList", mArtFontVec);
}

void NPConfig::ReplaceSysFont(uint32_t index, const std::string& name)
{
    if (index >= mSysFontVec.size())
        return;
    // Stored before the callback runs, so a handler that looks the font up again finds the new
    // name.
    mSysFontVec[index] = name;
    if (sSysFontReplaced != nullptr)
        sSysFontReplaced();
}

// Repeats the initial values of the definitions at the top; change a default in both places. The
// callback pointer keeps its value here.
void NPConfig::Reset()
{
    m2DSResourceMeta.clear();
    mGUITemplatePath.clear();
    mGUILanguagePath.clear();
    mGUIDesktop = NPVector2(0.0f, 0.0f);
    mOriDesktop = NPVector2(960.0f, 640.0f);
    mGUIAdapter = 0;
    mActionTime = 60;
    mBinaryLoad = false;
    mGlobalLang = 0;
    mGlobalCoef = 0;
    mSysFontVec.clear();
    mArtFontVec.clear();
}
