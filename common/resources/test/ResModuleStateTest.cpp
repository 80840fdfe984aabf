/*
 * Drives one module's resource state against a fake framework and real files in a temporary
 * folder. The fixture registers a module table that claims a path in that folder. The tests write
 * language files beside it, set the framework's language, start the module, and then look at which
 * instance answers, what the framework was told and what a lookup returns. Files and language have
 * to be in place before the start call, and the exit call takes the registration back.
 */
#include "common/resources/ResModuleState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include <unistd.h>

#include "common/resources/ResStringTable.h"

namespace {

// The framework as the tests need it: a chosen language, and a record of what the module
// registered.
class FakeFramework : public ResFrameworkServices {
public:
    std::string language;
    std::map<ResHandle, ResHandle> registry;
    std::vector<std::pair<ResHandle, int>> generations;
    std::map<unsigned, std::pair<ResHandle, unsigned>> dynamicCommands;  // id -> owner, local id
    ResHandle classLibraryHandle = nullptr;
    std::map<unsigned, std::string> classLibraryStrings;
    // Counted apart from the registry, because erasing a module that was never registered would
    // leave no trace there.
    int unregistrations = 0;

    void IfCompareStubFrameworkGeneration(ResHandle module, int generation) override {
        generations.emplace_back(module, generation);
    }
    std::string IfGetCurrentLanguage() const override { return language; }
    void IfRegisterResourceModuleHandle(ResHandle module, ResHandle library) override { registry[module] = library; }
    void IfUnregisterResourceModuleHandle(ResHandle module) override {
        ++unregistrations;
        registry.erase(module);
    }
    ResHandle IfDynamicCmdModule(unsigned id) const override {
        auto it = dynamicCommands.find(id);
        return it == dynamicCommands.end() ? nullptr : it->second.first;
    }
    unsigned IfDynamicCmd2ModuleLocal(unsigned id) const override {
        auto it = dynamicCommands.find(id);
        return it == dynamicCommands.end() ? 0 : it->second.second;
    }
    void SetClassLibraryResourceHandle(ResHandle resources) override { classLibraryHandle = resources; }
    std::optional<std::string> ClassLibraryLoadString(unsigned id) const override {
        auto it = classLibraryStrings.find(id);
        if (it == classLibraryStrings.end())
            return std::nullopt;
        return it->second;
    }
};

// Id 2 tells the sources apart: a language file that lacks it makes the lookup fail, while this
// table answers. Id 40 is the local id behind a dynamic command, and id 3 stays free for a failed
// lookup.
constexpr ResStringEntry kEnglish[] = {
    {1, "Cannot open %1%"},
    {2, "Only in English"},
    {40, "Local command"},
};

// A module's English table that lives at a chosen path, as a library would.
class TestModule : public ResStringTable {
public:
    explicit TestModule(std::string path) : ResStringTable(kEnglish), path_(std::move(path)) {}
    // The base class would name the test executable; this path moves the search for language files
    // into the test's own folder.
    std::optional<std::string> ModuleFileName() const override { return path_; }

private:
    std::string path_;
};

class ResModuleStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("res_state_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        // No kernel.so is written; the path serves only to derive names such as kernel.ENU.lang
        // beside it.
        module_ = std::make_unique<TestModule>((dir_ / "kernel.so").string());
        record_ = ResModuleRecord{module_.get(), module_.get()};
        state_.CheckFrameworkVersion(module_.get());
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void WriteLanguage(const std::string& code, const std::string& content) {
        std::ofstream(dir_ / ("kernel." + code + ".lang"), std::ios::binary) << content;
    }

    // Marks a failed lookup with "false:" and shows what it left in the string: "false:" alone
    // means it was cleared, "false:unchanged" that it was not touched.
    std::string Load(unsigned id) {
        std::string text = "unchanged";
        return state_.LoadResourceString(id, text) ? text : "false:" + text;
    }

    std::filesystem::path dir_;
    FakeFramework framework_;
    // Takes the address of framework_, so it has to be declared after it: members are built in
    // this order and destroyed in reverse.
    ResModuleState state_{&framework_};
    std::unique_ptr<TestModule> module_;
    ResModuleRecord record_;
};

TEST_F(ResModuleStateTest, ReportsGenerationSevenAndAnswersFromTheInstance) {
    ASSERT_EQ(framework_.generations.size(), 1u);
    EXPECT_EQ(framework_.generations[0], std::make_pair(ResHandle(module_.get()), 7));
    EXPECT_EQ(state_.GetResourceInstance(), module_.get());
    EXPECT_EQ(Load(1), "Cannot open %1%");
    EXPECT_EQ(Load(3), "false:");
}

TEST_F(ResModuleStateTest, ChoosesTheLanguageFileByTheRules) {
    struct Case {
        const char* language;
        std::vector<const char*> filesPresent;
        const char* expected;  // text of id 1, or null when no file should be loaded
    };
    // The set language is tried first and ENU after it, except that ENU itself gets no second try.
    // With DEU set and only the ENU file there, the first try fails and the second gives "ENU
    // text".
    const Case cases[] = {
        {"DEU", {"DEU", "ENU"}, "DEU text"},
        {"DEU", {"ENU"}, "ENU text"},                // missing language: the English file
        {"", {"ENU"}, "ENU text"},                   // no language set: the English file
        {"enu", {"ENU"}, "ENU text"},                // "ENU" compares with case
        {"ENU", {"DEU"}, nullptr},                   // English asked, none there: no second try
        {"DEU", {}, nullptr},                        // no file: the compiled-in texts
        {"DEU", {"BAD", "ENU"}, "ENU text"},         // a damaged file fails to load like a bad library
        {"../kernel.DEU", {"DEU", "ENU"}, "ENU text"},  // a code never leads out of the folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("language '") + c.language + "'");
        // A file left over from the case before could answer in place of the one under test.
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            std::filesystem::remove(entry.path());
        for (const char* code : c.filesPresent) {
            // Stands for a DEU file that is present but unusable: \e is not a known escape, so
            // parsing refuses the file and the English one has to answer.
            if (std::string(code) == "BAD")
                WriteLanguage("DEU", "1=broken\\escape\n");
            else
                WriteLanguage(code, std::string("1=") + code + " text\n");
        }
        framework_.language = c.language;

        std::unique_ptr<ResLanguageFile> file = state_.LoadLanguageResourceModule(module_->ModuleFileName().value());
        if (c.expected == nullptr) {
            EXPECT_FALSE(file);
        } else {
            ASSERT_TRUE(file);
            EXPECT_EQ(file->FindString(1), c.expected);
        }
    }
}

TEST_F(ResModuleStateTest, FindsFilesBesideModulesOfAnyName) {
    // With no language set, ENU is used. The last extension of the module's file name gives way to
    // .ENU.lang, and a name without one gets it appended: /my.module.so leads to
    // my.module.ENU.lang, /benchide to benchide.ENU.lang.
    const std::pair<std::string, std::string> cases[] = {
        {"/kernel.so", "kernel.ENU.lang"},
        {"/benchide", "benchide.ENU.lang"},
        {"/my.module.so", "my.module.ENU.lang"},
        {"/.d/plain", ".d/plain.ENU.lang"},  // the dot of a folder is not an extension
    };
    std::filesystem::create_directories(dir_ / ".d");
    for (const auto& [module, file] : cases) {
        std::ofstream(dir_ / file) << "1=found\n";
        auto loaded = state_.LoadLanguageResourceModule(dir_.string() + module);
        ASSERT_TRUE(loaded) << module;
        EXPECT_EQ(loaded->ModuleFileName(), (dir_ / file).string());
    }
}

TEST_F(ResModuleStateTest, RegistersTheLanguageFileAndReleasesIt) {
    // German is asked for but only English is there, so start-up has to go through the second try
    // and register what that finds.
    framework_.language = "DEU";
    WriteLanguage("ENU", "1=English file %1%\n");
    state_.InitResourceModule(record_);

    ASSERT_NE(record_.hResource, module_.get());
    EXPECT_EQ(record_.hModule, module_.get());
    EXPECT_EQ(state_.GetResourceInstance(), record_.hResource);
    EXPECT_EQ(framework_.registry, (std::map<ResHandle, ResHandle>{{module_.get(), record_.hResource}}));
    EXPECT_EQ(Load(1), "English file %1%");
    // The file replaces the module's own texts; an id it lacks is not found.
    EXPECT_EQ(Load(2), "false:");

    // Exit undoes the start: the registration goes, and both the record and the state point to the
    // module again, so id 2 is found once more.
    state_.ExitResourceModule(record_);
    EXPECT_TRUE(framework_.registry.empty());
    EXPECT_EQ(framework_.unregistrations, 1);
    EXPECT_EQ(record_.hResource, module_.get());
    EXPECT_EQ(state_.GetResourceInstance(), module_.get());
    EXPECT_EQ(Load(2), "Only in English");
}

TEST_F(ResModuleStateTest, WithoutAFileTheModuleKeepsItsOwnTexts) {
    framework_.language = "ENU";
    state_.InitResourceModule(record_);
    EXPECT_EQ(record_.hResource, module_.get());
    EXPECT_TRUE(framework_.registry.empty());
    EXPECT_EQ(Load(2), "Only in English");

    state_.ExitResourceModule(record_);
    // Exit may unregister only what start-up registered, and without a file nothing was.
    EXPECT_EQ(framework_.unregistrations, 0);
    EXPECT_EQ(record_.hResource, module_.get());
}

TEST_F(ResModuleStateTest, AModuleWithoutAFileNameLoadsNoLanguage) {
    // A language file is there to be found, so only the missing module name can keep it from being
    // loaded.
    WriteLanguage("ENU", "1=file\n");
    struct Unnamed : ResStringTable {
        using ResStringTable::ResStringTable;
        std::optional<std::string> ModuleFileName() const override { return std::nullopt; }
    } unnamed(kEnglish);
    ResModuleRecord record{&unnamed, &unnamed};
    state_.InitResourceModule(record);
    EXPECT_EQ(record.hResource, &unnamed);
    EXPECT_TRUE(framework_.registry.empty());
    // The fixture registered module_, so this shows that the start call takes over the instance
    // named in the record.
    EXPECT_EQ(state_.GetResourceInstance(), &unnamed);
    state_.ExitResourceModule(record);
}

TEST_F(ResModuleStateTest, DynamicCommandIdsAndTheClassLibrarySearch) {
    TestModule other((dir_ / "other.so").string());
    framework_.dynamicCommands[50000] = {module_.get(), 40};
    // Local id 2 exists in this module's table as well, so the lookup would succeed if it went by
    // the number and not by the owner.
    framework_.dynamicCommands[50001] = {&other, 2};
    framework_.classLibraryStrings[9] = "from the class library";
    framework_.classLibraryStrings[2] = "shadowed";

    EXPECT_EQ(Load(50000), "Local command");     // this module's command: its local id
    EXPECT_EQ(Load(50001), "false:unchanged");   // another module's: not found, text untouched
    EXPECT_EQ(Load(9), "from the class library");
    EXPECT_EQ(Load(2), "Only in English");       // the module's own resources come first
}

// A program's record names no module: its language file is found beside the executable.
TEST_F(ResModuleStateTest, ProgramStartUpUsesTheExecutablesFolder) {
    const std::optional<std::string> exe = ResModuleFileName(nullptr);
    ASSERT_TRUE(exe);
    ASSERT_EQ(exe, std::filesystem::canonical("/proc/self/exe").string());

    // A language code of this test only, as other tests may run beside it.
    framework_.language = "XPS" + std::to_string(getpid());
    // Appending the code matches the naming rule only while the test program's file name has no
    // extension of its own.
    const std::string languageFile = *exe + "." + framework_.language + ".lang";
    std::ofstream(languageFile) << "2=program text\n";
    state_.InitModuleResources();
    std::filesystem::remove(languageFile);

    const ResHandle library = state_.GetResourceInstance();
    EXPECT_NE(library, module_.get());
    EXPECT_EQ(framework_.classLibraryHandle, library);
    EXPECT_EQ(framework_.registry, (std::map<ResHandle, ResHandle>{{nullptr, library}}));
    EXPECT_EQ(Load(2), "program text");

    // Started again with no file for the language: the program's own instance.
    framework_.language = "XPN" + std::to_string(getpid());
    // A second start has to let go of the first library: the registry entry goes, and the class
    // library is pointed back to the program's own instance.
    state_.InitModuleResources();
    EXPECT_EQ(state_.GetResourceInstance(), module_.get());
    EXPECT_EQ(framework_.classLibraryHandle, module_.get());
    EXPECT_TRUE(framework_.registry.empty());
}

}  // namespace
