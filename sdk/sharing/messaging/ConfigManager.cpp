#include "ConfigManager.h"

ConfigManager& ConfigManager::GetInstance()
{
    static ConfigManager instance;
    return instance;
}
