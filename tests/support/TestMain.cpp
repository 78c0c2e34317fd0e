#include "TempDir.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace {
std::unique_ptr<TempDir> g_userDir;
}

const std::string& TestUserDir()
{
    return g_userDir->Path();
}

int main(int argc, char** argv)
{
    // Writes to a closed socket must surface as errors, as in the game.
    std::signal(SIGPIPE, SIG_IGN);
    g_userDir = std::make_unique<TempDir>();
    setenv("LUMORA_HOME", g_userDir->Path().c_str(), 1);
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    g_userDir.reset();
    return result;
}
