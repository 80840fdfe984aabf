// The debugger options in the global settings and their page, offscreen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>

#include "ToolUtil/general/GeEvent.h"
#include "common/resources/ResModuleRecord.h"
#include "common/resources/ResString.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "debugger/gui/module/DgDebugOptions.h"
#include "debugger/gui/module/DgOptionsPage.h"
#include "debugger/gui/module/DgResources.h"
#include "ide/framework/gui/IfReporter.h"

namespace {

namespace fs = std::filesystem;

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // QApplication keeps references to argc and argv for its whole life, so they are static
        // rather than locals of SetUp.
        static int argc = 3;
        static char name[] = "scopeview_module_test", option[] = "-platform", platform[] = "offscreen";
        static char* argv[] = {name, option, platform, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        DbuCheckFrameworkVersion(DgRes::EnglishTexts());
        // Both handles are the English table, so the prompts carry the English words that the page
        // tests search for.
        record_ = ResModuleRecord{DgRes::EnglishTexts(), DgRes::EnglishTexts()};
        DbuInitResourceModule(record_);
    }
    void TearDown() override {
        // Undoes SetUp in reverse order: the texts are withdrawn while the application object
        // still exists.
        DbuExitResourceModule(record_);
        app_.reset();
    }

private:
    std::unique_ptr<QApplication> app_;
    ResModuleRecord record_;
};
// Initialising this variable registers the environment before the tests run; googletest takes
// ownership of the object and deletes it.
[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Counts change events from its construction on, with no further set-up. It is not bound to one
// options object: the tests use it both with a local DgDebugOptions and with the shared instance.
class Changes : public GeEvent<DgDebugOptions::ChangeEvent>::Handler {
public:
    void HandleEvent(const DgDebugOptions::ChangeEvent&) override { ++count; }
    int count = 0;
};

// Stands in for the IDE's message boxes while it lives: it records each text and answers Ok at
// once, so a refused value cannot block the test. The destructor puts the previous reporter back,
// so nested objects have to end in reverse order.
class Prompts : public platform::Reporter {
public:
    Prompts() { previous_ = IfInstallReporter(this); }
    ~Prompts() override { IfInstallReporter(previous_); }
    Answer Ask(const Prompt& prompt) override {
        texts.push_back(prompt.text);
        return Answer::Ok;
    }
    std::vector<std::string> texts;

private:
    platform::Reporter* previous_;
};

fs::path SettingsFile(const char* name) {
    return fs::path(std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "/tmp") / name;
}

TEST(DgDebugOptions, DefaultsWithoutTheSectionAndEveryKeyWrittenBack) {
    const fs::path file = SettingsFile("options.ini");
    // A file left by an earlier run would replace the defaults that are checked next.
    fs::remove(file);
    IfPersistentStorage storage("DgOptionsTest", file.c_str());
    DgDebugOptions options;
    options.Load(storage);
    EXPECT_EQ(options.Get(), DgDebugOptions::Values());
    EXPECT_TRUE(options.Get().stepMode);
    EXPECT_EQ(options.Get().containerDepth, 10);
    EXPECT_EQ(options.Get().updateInterval, 1000);
    EXPECT_EQ(options.Get().globalIntegerFormat, 2);

    // The numbers and the step mode all differ from the defaults checked above (depth 3 against
    // 10, interval 250 against 1000), so a key that Store or Load left out would show in the last
    // comparison.
    DgDebugOptions::Values changed;
    changed.alwaysPickAllInstances = true;
    changed.sourceColorAutomatic = false;
    changed.sourceColor = 0xFF0000;
    changed.stepMode = false;
    changed.containerDepth = 3;
    changed.updateInterval = 250;
    changed.globalIntegerFormat = 3;
    Changes changes;
    EXPECT_TRUE(options.Set(changed));
    EXPECT_FALSE(options.Set(changed)) << "the same values again change nothing";
    EXPECT_EQ(changes.count, 1);
    options.Store(storage);
    std::string text;
    ASSERT_TRUE(storage.Load("DebugOptions", "StlDepth", text));
    EXPECT_EQ(text, "3");
    // A fresh object starts with the defaults, so equality with the changed values proves that
    // they came from the storage.
    DgDebugOptions again;
    again.Load(storage);
    EXPECT_EQ(again.Get(), changed);
}

TEST(DgOptionsPage, ConfirmsChangesOnlyAndRefusesValuesBelowOne) {
    // The instance is shared by the tests of this program, so it is reset first, and before the
    // counter exists, so that the reset itself is not counted.
    DgDebugOptions::Instance().Set(DgDebugOptions::Values());
    Changes changes;
    {
        DgOptionsPage page;
        ASSERT_TRUE(page.Validate());
        page.OnOK();
        EXPECT_EQ(changes.count, 0) << "an unchanged page announces nothing";
    }
    {
        Prompts prompts;
        DgOptionsPage page;
        // "4248" is the update interval's field and "4247" the container depth's; the object names
        // set by the page are the only way to its private controls.
        page.findChild<QLineEdit*>("4248")->setText("0");
        EXPECT_FALSE(page.Validate());
        ASSERT_EQ(prompts.texts.size(), 1u);
        EXPECT_NE(prompts.texts[0].find("update interval"), std::string::npos) << prompts.texts[0];
        page.findChild<QLineEdit*>("4248")->setText("500");
        page.findChild<QLineEdit*>("4247")->setText("-1");
        EXPECT_FALSE(page.Validate());
        // Two in all, one for each refusal: reading stops at the first bad number, so a single
        // Validate never shows both messages.
        ASSERT_EQ(prompts.texts.size(), 2u);
        EXPECT_NE(prompts.texts[1].find("container depth"), std::string::npos) << prompts.texts[1];
        page.findChild<QLineEdit*>("4247")->setText("4");
        ASSERT_TRUE(page.Validate());
        page.OnOK();
        // Two fields changed, yet there is one event, because OnOK hands over all values in one
        // Set.
        EXPECT_EQ(changes.count, 1);
        EXPECT_EQ(DgDebugOptions::Instance().Get().updateInterval, 500);
        EXPECT_EQ(DgDebugOptions::Instance().Get().containerDepth, 4);
    }
}

// The palette's dark grey equals the automatic grey, yet choosing it is a colour of its own.
TEST(DgOptionsPage, TheColourMenuChecksTheChosenItem) {
    DgDebugOptions::Instance().Set(DgDebugOptions::Values());
    DgOptionsPage page;
    // Every call of ColorMenu deletes the menu before it, so the lambda returns copies of the
    // names and not the actions.
    auto checked = [&page] {
        std::vector<std::string> names;
        for (QAction* action : page.ColorMenu()->actions())
            if (action->isChecked()) names.push_back(action->objectName().toStdString());
        return names;
    };
    // Sixteen palette colours and the automatic one.
    EXPECT_EQ(page.ColorMenu()->actions().size(), 17);
    EXPECT_EQ(checked(), std::vector<std::string>{"4236"});
    // Choosing 4227 stores the same number as the automatic colour, so only the
    // sourceColorAutomatic flag moves the check mark from 4236 to 4227.
    page.ChooseColor(4227);
    EXPECT_FALSE(page.PageValues().sourceColorAutomatic);
    EXPECT_EQ(page.PageValues().sourceColor, DgDebugOptions::kGrayText);
    EXPECT_EQ(checked(), std::vector<std::string>{"4227"});
    page.ChooseColor(4232);
    EXPECT_EQ(page.PageValues().sourceColor, 0xFF0000u) << "blue, as 0x00BBGGRR";
    EXPECT_EQ(checked(), std::vector<std::string>{"4232"});
    // Going back to automatic must clear the mark of the palette item chosen before.
    page.ChooseColor(4236);
    EXPECT_TRUE(page.PageValues().sourceColorAutomatic);
    EXPECT_EQ(checked(), std::vector<std::string>{"4236"});
}

}  // namespace
