// guigen: writes the GUI's generated bundle files from the bundle's XML
// forms with the engine's own writers:
//  - the ".bin" twin of each window file listed below;
//  - "Template/GUITemplate.bin", every class's templates in one file;
//  - the ".bin" twins of the GUI's sprite files (drawn by artgen), which
//    binary loading reads in their place, and "gui.pzd" and
//    "backdrops.pzd", the engine's containers of the textures that binary
//    image files name;
//  - the test page's sound "Sound/GUI/tap.wav", drawn here like the art.
//
//   guigen <bundle folder>
//
// Frame and actor references travel in the binary forms as catalogue
// GUIDs, so the sprite file tables are read from the bundle's catalogue
// first. The files it writes are those listed in tools/guigen/CMakeLists.txt.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <iostream>
#include <string>
#include <vector>

#include "NP2DSActorFileMgr.h"
#include "NP2DSFrameFileMgr.h"
#include "NP2DSImageFileMgr.h"
#include "NP2DSLib.h"
#include "NPAssetFileTable.h"
#include "NPConfig.h"
#include "NPFile.h"
#include "NPGUIClassTable.h"
#include "NPGUILanguage.h"
#include "NPGUILib.h"
#include "NPGUIWindow.h"

namespace {
const char* const kWindows[] = {
    "Art/GUITest/Layout/TestPage.npLayout",
    "Art/GUITest/Layout/TestModal.npLayout",
    "Art/GUITest/Layout/AllControls.npLayout",
    "Art/Pairlink/Layout/waiting.npLayout",
    "Art/Pairlink/Layout/QuickGameStage.npLayout",
    "Art/Pairlink/Layout/EndlessStage.npLayout",
    "Art/Pairlink/Layout/LBS.npLayout",
    "Art/Pairlink/Layout/LBS_information.npLayout",
    "Art/Pairlink/Layout/Paper.npLayout",
    "Art/Pairlink/Layout/ConcernEdit.npLayout",
    "Art/Pairlink/Layout/mail.npLayout",
    "Art/Pairlink/Layout/feedback.npLayout",
    "Art/Pairlink/Layout/Loginreward.npLayout",
    "Art/Pairlink/Layout/Shop.npLayout",
    "Art/Pairlink/Layout/Option.npLayout",
    "Art/Pairlink/Layout/server.npLayout",
    "Art/Pairlink/Layout/Q&A.npLayout",
    "Art/Pairlink/Layout/MainMenu.npLayout",
    "Art/Pairlink/Layout/medal.npLayout",
    "Art/Pairlink/Layout/ResultScore.npLayout",
    "Art/Pairlink/Layout/LevelUp.npLayout",
    "Art/Pairlink/Layout/RankChange.npLayout",
    "Art/Pairlink/Layout/ItemSelection.npLayout",
    "Art/Pairlink/Layout/ShowScore.npLayout",
    "Art/Pairlink/Layout/GM.npLayout",
    "Art/Pairlink/Layout/About.npLayout",
    "Art/Pairlink/Layout/flow.npLayout",
    "Art/Pairlink/Layout/Tips.npLayout",
    "Art/Pairlink/Layout/FriendInvitation.npLayout",
    "Art/Pairlink/Layout/information.npLayout",
    "Art/Pairlink/Layout/Achivement.npLayout",
    "Art/Tutorial/Layout/Tutorial.npLayout",
    "Art/Login/Layout/Login.npLayout",
};
constexpr const char* kSound = "Sound/GUI/tap.wav";
constexpr const char* kArtPath = "Art/GUI/";

struct SpriteFile
{
    NPAssetFileTable::Kind kind;
    const char* file;
};
const SpriteFile kSpriteFiles[] = {
    {NPAssetFileTable::Image, "gui_image.xml"},
    {NPAssetFileTable::Image, "backdrops_image.xml"},
    {NPAssetFileTable::Frame, "gui.xml"},
    {NPAssetFileTable::Actor, "gui_actor.xml"},
};

// The GUI's textures (without ".png"), each also written in the engine's
// own container.
const char* const kTextures[] = {"gui", "backdrops"};

bool WriteSpriteTwin(const std::string& bundle, const SpriteFile& sprite)
{
    NP2DSAssetFileMgr* mgr = nullptr;
    if (sprite.kind == NPAssetFileTable::Image)
        mgr = NP2DSImageFileMgr::sInstance;
    else if (sprite.kind == NPAssetFileTable::Frame)
        mgr = NP2DSFrameFileMgr::sInstance;
    else
        mgr = NP2DSActorFileMgr::sInstance;
    const uint32_t id = mgr->GetFileID(kArtPath, sprite.file, true);
    NP2DSAssetFile* file = id != NPAssetFileTable::NONE ? mgr->GetLoadedFile(id) : nullptr;
    return file != nullptr && file->SaveBin(bundle + "/" + kArtPath + sprite.file + ".bin");
}

bool WriteTemplates(const std::string& bundle)
{
    const std::string path = bundle + "/" + NPConfig::mGUITemplatePath + NPGUILib::kBinTemplateFile;
    const std::string temp = path + ".tmp";
    {
        NPFile file;
        if (!file.Open(temp.c_str(), NPFile::kWrite | NPFile::kBinary, nullptr))
            return false;
        NPGUIClassTable::SaveTemplatesBin(file);
    }
    std::error_code error;
    std::filesystem::rename(temp, path, error);
    return !error;
}

// The configuration's LanguagePath; guigen runs without the configuration.
const char* const kLanguageFile = "Language/Language.csv";

bool WriteLanguage(const std::string& bundle)
{
    const std::string source = bundle + "/" + kLanguageFile;
    NPOwned<NPGUILanguage> table = NPMakeOwned<NPGUILanguage>();
    if (!table->LoadCSV(source))
        return false;
    const std::string path = source + ".bin";
    const std::string temp = path + ".tmp";
    {
        NPFile file;
        if (!file.Open(temp.c_str(), NPFile::kWrite | NPFile::kBinary, nullptr))
            return false;
        table->SaveBin(file);
    }
    std::error_code error;
    std::filesystem::rename(temp, path, error);
    return !error;
}

void PutLE(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The engine's PNG container: a header its reader skips, then the PNG.
bool WritePzd(const std::string& png, const std::string& pzd)
{
    std::ifstream in(png, std::ios::binary);
    if (!in)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string temp = pzd + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary);
        const std::string header(32, '\0');
        out.write(header.data(), static_cast<std::streamsize>(header.size()));
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.good())
            return false;
    }
    std::error_code error;
    std::filesystem::rename(temp, pzd, error);
    return !error;
}

// A short click: 60 ms of a decaying 880 Hz tone, 16-bit mono PCM.
bool WriteSound(const std::string& path)
{
    constexpr uint32_t kRate = 22050;
    constexpr uint32_t kSamples = kRate * 60 / 1000;
    std::string data;
    for (uint32_t i = 0; i < kSamples; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double v = std::sin(2.0 * 3.14159265358979 * 880.0 * t) * std::exp(-t * 40.0) * 12000.0;
        PutLE(data, static_cast<uint32_t>(static_cast<int16_t>(v)) & 0xFFFF, 2);
    }
    std::string wav = "RIFF";
    PutLE(wav, static_cast<uint32_t>(36 + data.size()), 4);
    wav += "WAVEfmt ";
    PutLE(wav, 16, 4);
    PutLE(wav, 1, 2); // PCM
    PutLE(wav, 1, 2); // mono
    PutLE(wav, kRate, 4);
    PutLE(wav, kRate * 2, 4);
    PutLE(wav, 2, 2);
    PutLE(wav, 16, 2);
    wav += "data";
    PutLE(wav, static_cast<uint32_t>(data.size()), 4);
    wav += data;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary);
        out.write(wav.data(), static_cast<std::streamsize>(wav.size()));
        if (!out.good())
            return false;
    }
    std::filesystem::rename(temp, path, error);
    return !error;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: guigen <bundle folder>\n";
        return 2;
    }
    const std::string bundle = std::filesystem::absolute(argv[1]).string();
    // Relative resource paths (templates, catalogue, art) resolve against it.
    setenv("LUMORA_BUNDLE", bundle.c_str(), 1);
    // No user's update folder may stand in for the bundle's sources.
    setenv("LUMORA_HOME", (bundle + "/.guigen-no-home").c_str(), 1);
    NPConfig::Reset();
    NPConfig::mBinaryLoad = false;
    // The sprite file tables over the bundle's catalogue, without the
    // renderer.
    NP2DSLib::InitTables();
    NPGUIClassTable::RegisterFactories();
    NPGUIClassTable::LoadTemplatesXml();
    bool ok = true;
    if (!WriteTemplates(bundle)) {
        std::cerr << "guigen: cannot write " << NPGUILib::kBinTemplateFile << "\n";
        ok = false;
    }
    if (!WriteLanguage(bundle)) {
        std::cerr << "guigen: cannot convert " << kLanguageFile << "\n";
        ok = false;
    }
    for (const char* window : kWindows) {
        NPOwned<NPGUIWindow> w = NPMakeOwned<NPGUIWindow>();
        if (!w->LoadXmlFile(window) || !w->SaveBinFile(bundle + "/" + window + ".bin")) {
            std::cerr << "guigen: cannot convert " << window << "\n";
            ok = false;
        }
    }
    for (const SpriteFile& sprite : kSpriteFiles) {
        if (!WriteSpriteTwin(bundle, sprite)) {
            std::cerr << "guigen: cannot convert " << kArtPath << sprite.file << "\n";
            ok = false;
        }
    }
    for (const char* texture : kTextures) {
        const std::string base = bundle + "/" + kArtPath + texture;
        if (!WritePzd(base + ".png", base + ".pzd")) {
            std::cerr << "guigen: cannot write " << kArtPath << texture << ".pzd\n";
            ok = false;
        }
    }
    if (!WriteSound(bundle + "/" + kSound)) {
        std::cerr << "guigen: cannot write " << kSound << "\n";
        ok = false;
    }
    NPGUIClassTable::ClearTemplates();
    NPGUIControl::ClearControlFactories();
    NP2DSLib::ShutDownTables();
    return ok ? 0 : 1;
}
