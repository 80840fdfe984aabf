// The main of the test programs. CTest runs every test in a process of its own, many side by
// side; settings that code under test stores in the user's configuration folder would otherwise be
// one file that all of them read and write at once (a test then finds what another stored). Each
// process gets a configuration folder of its own, removed when the process exits; the programs a
// test starts inherit it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

constexpr char kPrefix[] = "/tmp/zt-test-config-";
char ownFolder[sizeof kPrefix + 6];

void RemoveOwnFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(ownFolder, ignored);
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // A death test's child runs this program again: it keeps the folder of the test that started it.
    const char* inherited = std::getenv("XDG_CONFIG_HOME");
    if (!(inherited && std::strncmp(inherited, kPrefix, sizeof kPrefix - 1) == 0)) {
        std::snprintf(ownFolder, sizeof ownFolder, "%sXXXXXX", kPrefix);
        if (::mkdtemp(ownFolder) != nullptr) {
            ::setenv("XDG_CONFIG_HOME", ownFolder, 1);
            std::atexit(RemoveOwnFolder);  // also when code under test calls exit()
        }
    }
    return RUN_ALL_TESTS();
}
