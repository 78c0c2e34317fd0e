#pragma once

#include <memory>
#include <string>

#include "Singleton.h"

namespace Lumora {

// Names of the directory entries a listing skips.
class ReadDir
{
public:
    static constexpr const char* DIR_1 = ".";
    static constexpr const char* DIR_2 = "..";
};

// The name of the current resource set ("Res_0" when made; the game's
// listener sets "Res_1" right after creating it) and the art directories.
class GameResSet : public Vezaz::Singleton<GameResSet>
{
public:
    static constexpr const char* RES_DIR_NAME = "Res_0";
    static constexpr const char* CHECK_DIR_NAME = "Art/Res_0";
    static constexpr const char* MAKE_DIR_NAME = "Art/";

    GameResSet();
    virtual ~GameResSet();

    const std::string& GetResDirName() const { return m_ResDirName; }
    void SetResDirName(const std::string& name) { m_ResDirName = name; }

private:
    std::string m_ResDirName;
    std::unique_ptr<ReadDir> m_pReadDir;
};

} // namespace Lumora
