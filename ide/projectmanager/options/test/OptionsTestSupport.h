#pragma once
// What the options dialogs' tests over the installed tool chain share: an offscreen
// application with the project engine started, the installation as $ZT_DIR$, screenshots.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <QApplication>
#include <QWidget>

#include "common/shellkit/IfArgVarExpander.h"
#include "ide/projectmanager/engine/project/PmInit.h"
#include "platform/Paths.h"
#include "tests/e2e/ToolRun.h"

class OptionsQtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 3;
        static char name[] = "planoptions_dialog_test", option[] = "-platform", platform[] = "offscreen";
        static char* argv[] = {name, option, platform, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        PmInit();
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

// The installation, as a program of the installation knows it.
class OptionsInstallation : public IfArgVarExpander {
public:
    bool Expand(std::string& text) override
    {
        if (text != "$ZT_DIR$")
            return false;
        text = platform::ToStoredPath(e2e::DistDir());
        return true;
    }
};

// A picture of the widget in build/screens for review.
inline void Screenshot(QWidget& widget, const std::string& name)
{
    const std::string folder = ZT_SCREENS_DIR;
    std::filesystem::create_directories(folder);
    widget.grab().save(QString::fromStdString(folder + "/" + name + ".png"));
}
