#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/console/MsConsole.h"
#include "ToolUtil/console/MsConsoleException.h"
#include "ToolUtil/general/DiSourceLineSequence.h"
#include "core/compiler_core/src/message/MsConsoleFactory.h"
#include "core/compiler_core/src/output/OgMessageTable.h"

// The compiler's console with a handler that keeps every message's kind and text, and failed
// internal checks ending the compilation as they do in the compiler.
class OutputTest : public testing::Test {
protected:
    struct Seen {
        MsMessage::Kind kind;
        std::string text;
    };
    class Capture : public MsMessageHandler {
    public:
        void Handle(const MsMessage& message) override {
            std::ostringstream text;
            message.WriteText(text, 0, false);
            seen.push_back({message.GetKind(), text.str()});
        }
        std::vector<Seen> seen;
    };

    static void SetUpTestSuite() {
        MsInstallConsoleFactory();
        GeSetInternalErrorHandler(MsGeInternalError);
        static bool registered = false;
        if (!registered) {
            OgRegisterMessages();
            MsConsole::Instance().Close();
            registered = true;
        }
    }
    void SetUp() override { MsConsole::Instance().SetHandler(&capture_); }
    void TearDown() override { MsConsole::Instance().SetHandler(nullptr); }

    // Runs `call`, which must end the compilation, and answers the last message's text.
    template <class Call>
    std::string Ending(Call call) {
        capture_.seen.clear();
        EXPECT_THROW(call(), MsConsoleException);
        return capture_.seen.empty() ? std::string() : capture_.seen.back().text;
    }

    Capture capture_;
};

// Entry n is line n of one primary file.
class OneFileSequence : public DiSourceLineSequence {
public:
    std::uint32_t Line(std::uint32_t entry) const override { return entry; }
    std::uint32_t Column(std::uint32_t) const override { return 0; }
    bool HasNoSource(std::uint32_t) const override { return false; }
    bool IsDashFile(std::uint32_t) const override { return false; }
    std::uint32_t Depth(std::uint32_t) const override { return 1; }
    DiFile* File(std::uint32_t) const override { return nullptr; }
    std::uint32_t NextRowStart(std::uint32_t entry) const override { return entry + 1; }
    void Walk(Builder&) const override {}
};
