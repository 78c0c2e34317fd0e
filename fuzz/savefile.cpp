// The local save file and the last-login file: GameSave::Init over a
// last-login file and the save file it names, or LoadFile of a player's save
// file, then look-ups, a change, a save and a reload of what was saved.
//
// Input: a mode byte; mode bit 0 set: 36 bytes of the last-login file (fewer
// near the end) then the save file of the player it names; clear: the save
// file of player "p1".
#include "FuzzSupport.h"
#include "GameData.h"
#include "GameSave.h"
#include "ItemData.h"
#include "PlayerData.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void Exercise(Lumora::GameSave& save)
{
    save.GetInt("Sound", -1);
    save.GetFloat("FLOW20261212", 0.0f);
    save.SetInt("Sound", 0);
    save.SetString("logFile", std::string(40, 'l'));
    save.SaveFile(false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartProcess();
    fuzz::Input input(data, size);
    const bool lastLogin = (input.Byte() & 1) != 0;
    const std::string documents = fuzz::UserDir() + "/Documents";
    std::filesystem::remove_all(documents);

    Lumora::PlayerData::Create();
    Lumora::GameData::Create();
    Lumora::ItemData::Create();
    Lumora::GameSave::Create();
    if (lastLogin) {
        const std::string record = input.Take(Lumora::GameSave::LAST_LOGIN_SIZE);
        const std::string id(record.data(), strnlen(record.data(), std::min<size_t>(record.size(), 32)));
        WriteFile(documents + "/LastLoginInfo.dat", record);
        WriteFile(documents + "/Log/" + Lumora::GameSave::SaveFileName(id) + ".dat", input.Rest());
        Lumora::GameSave::self->Init();
        Lumora::PlayerData::self->SetPlayerID(Lumora::GameSave::self->GetLastLoginID());
    } else {
        WriteFile(documents + "/Log/p1.dat", input.Rest());
        Lumora::GameSave::self->Init();
        Lumora::PlayerData::self->SetPlayerID("p1");
    }
    Lumora::GameSave::self->LoadFile(false);
    Exercise(*Lumora::GameSave::self);
    Lumora::GameSave::self->LoadFile(false);
    Lumora::GameSave::self->GetInt("Sound", -1);

    Lumora::GameSave::Destroy();
    Lumora::ItemData::Destroy();
    Lumora::GameData::Destroy();
    Lumora::PlayerData::Destroy();
    return 0;
}
