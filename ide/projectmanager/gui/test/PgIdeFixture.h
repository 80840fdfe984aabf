#pragma once
// What the tests of benchide in their own process share: an offscreen QApplication with a
// configuration folder of its own, the installation the project engine expands $ZT_DIR$ to (the
// test program does not live in it), and the installation's platform description with its
// $ZT_DIR$ written out, for the IDE's start-up.
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QApplication>

#include "common/shellkit/IfArgVarExpander.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "platform/Paths.h"

namespace pgide {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static char config[] = "/tmp/pgideXXXXXX";
        ::setenv("XDG_CONFIG_HOME", ::mkdtemp(config), 1);
        IfPersistentStorage::GetGlobalOptionStorage().SetPathName((std::string(config) + "/benchide.ini").c_str());
        static int argc = 3;
        static char name[] = "planview_ide_test", option[] = "-platform", platform[] = "offscreen";
        static char* argv[] = {name, option, platform, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override
    {
        app_.reset();
        std::filesystem::remove_all(std::getenv("XDG_CONFIG_HOME"));
    }

private:
    std::unique_ptr<QApplication> app_;
};

class Installation : public IfArgVarExpander {
public:
    bool Expand(std::string& text) override
    {
        if (text != "$ZT_DIR$")
            return false;
        text = platform::ToStoredPath(ZT_DIST_DIR);
        return true;
    }
};

inline const std::string kBin = std::string(ZT_DIST_DIR) + "/common/bin";

inline std::string PlatformFile()
{
    std::ifstream in(std::string(ZT_DIST_DIR) + "/common/config/PlatformVersions.xml");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t at; (at = text.find("$ZT_DIR$")) != std::string::npos;)
        text.replace(at, 8, ZT_DIST_DIR);
    const std::filesystem::path file =
        std::filesystem::path(ZT_TEST_BINARY_DIR) / ("PlatformVersions." + std::to_string(::getpid()) + ".xml");
    std::ofstream(file) << text;
    return file.string();
}

}  // namespace pgide
