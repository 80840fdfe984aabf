/*
 * Checks that BeBackend passes its calls on to a function generator and a variable emitter, and in
 * which order. Both parts are replaced by doubles that append a line to one shared log, so the
 * sequence across the two can be compared as a whole, destruction included. Two further tests
 * cover calls the backend answers with a reported message: one carries on with a null result, the
 * other throws.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "core/compiler_core/src/backend/BeBackend.h"
#include "core/compiler_core/src/backend/forest/CgCvmFactory.h"
#include "core/compiler_core/src/backend/forest/CgCvmForest.h"
#include "core/compiler_core/src/backend/forest/test/ForestTestSupport.h"

namespace {

// The log is static and survives from one test to the next, so a test that uses it has to clear it
// first. It also has to outlive the doubles, whose destructors still write to it.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

class LoggingFunctions : public BeFunctionGenerator {
public:
    ~LoggingFunctions() override { Log().push_back("functions gone"); }
    // No entry of this kind is in the expected log, so forwarding a null output generator to this
    // part would make the comparison fail.
    void SetOutputGenerator(OgOutput* output) override { Log().push_back(output ? "functions og" : "functions no og"); }
    void BeginModule() override { Log().push_back("functions begin"); }
    void Generate(CgCvmForest* forest, const void*, const std::vector<quillc::PaSymbol*>&) override {
        Log().push_back("functions generate");
        // The generator owns the forest it is given; the test passes a new one and does not delete
        // it.
        delete forest;
    }
    void EndModule() override { Log().push_back("functions end"); }
};

class LoggingVariables : public BeVariableEmitter {
public:
    ~LoggingVariables() override { Log().push_back("variables gone"); }
    void SetOutputGenerator(OgOutput*) override { Log().push_back("variables og"); }
    void SetSettings(const BeSettings* settings) override {
        // Putting the flag into the entry shows that the settings arrived with their value, not
        // merely that the call was made.
        Log().push_back("variables settings " + std::to_string(settings->Flag()));
    }
    void BeginModule() override { Log().push_back("variables begin"); }
    void Generate(quillc::PaSymbol*, const void*, const std::vector<quillc::PaSymbol*>&) override {
        Log().push_back("variables generate");
    }
    void GenerateConstantObject(const std::string& name, std::intptr_t, std::intptr_t, const SsValue&,
                                const std::vector<quillc::PaSymbol*>&) override {
        Log().push_back("constant " + name);
    }
    BeClusterGenerator* NewClusterGenerator() override { return nullptr; }
    void EndModule() override { Log().push_back("variables end"); }
    // The two segment queries answer differently, a name here and null below, so the test would
    // notice if the backend mixed them up. Neither writes to the log.
    const char* ConstSegmentName(const quillc::PaSymbol*, const void*) override { return "CONST_C"; }
    const char* DataSegmentName(const quillc::PaSymbol*, const void*) override { return nullptr; }
};

TEST(BeBackend, ForwardsModulesAndFunctionsToItsPartsInOrder) {
    // The inner block destroys the backend before the log is compared; without it the two "gone"
    // entries would be missing.
    Log().clear();
    {
        BeBackend backEnd(std::make_unique<LoggingFunctions>(), std::make_unique<LoggingVariables>(), nullptr,
                          nullptr);
        BeSettings settings;
        settings.SetFlag(5);
        settings.SetBackEnd(&backEnd);
        backEnd.SetSettings(settings);
        EXPECT_EQ(backEnd.Settings()->Flag(), 5);
        EXPECT_EQ(backEnd.Settings()->BackEnd(), &backEnd);
        backEnd.BeginModule(nullptr);
        const SsIntegralType byte(8, false);
        backEnd.ConstantObject("?C0", 0, 0, SsValue(&byte, 1), {});
        backEnd.FunctionObject(new CgCvmForest(), nullptr, {});
        EXPECT_STREQ(backEnd.ConstSegmentName(nullptr, nullptr), "CONST_C");
        EXPECT_EQ(backEnd.DataSegmentName(nullptr, nullptr), nullptr);
        backEnd.EndModule();
    }
    // The parts are nested: functions begin first and end last, and the variable emitter is also
    // destroyed before the function generator.
    const std::vector<std::string> expected = {
        "variables settings 5", "functions begin",    "variables begin", "constant ?C0",   "functions generate",
        "variables end",        "functions end",      "variables gone",  "functions gone"};
    EXPECT_EQ(Log(), expected);
}

TEST(BeBackend, AskingForTheOutputGeneratorBeforeItIsConnectedFails) {
    CheckCapture capture;
    BeBackend backEnd;
    // The message is reported but nothing is thrown, so the caller goes on with a null pointer.
    EXPECT_EQ(backEnd.GetOutputGenerator(), nullptr);
    EXPECT_TRUE(CheckCapture::Saw("BeBackend - GetOutputGenerator - No Og connected yet"));
}

TEST(BeBackend, ASymbolThatIsNoDataObjectIsReported) {
    CheckCapture capture;
    Log().clear();
    BeBackend backEnd(nullptr, std::make_unique<LoggingVariables>(), nullptr, nullptr);
    EXPECT_THROW(backEnd.DataObject(nullptr, nullptr, {}), MsConsoleException);
    EXPECT_TRUE(CheckCapture::Saw("Not data object"));
}

}  // namespace
