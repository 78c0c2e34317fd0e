/*
 * Starts the set's name at RES_DIR_NAME and creates its ReadDir.
 */
#include "GameResSet.h"

namespace Lumora {

GameResSet::GameResSet() : m_ResDirName(RES_DIR_NAME), m_pReadDir(std::make_unique<ReadDir>()) {}

GameResSet::~GameResSet() = default;

} // namespace Lumora
