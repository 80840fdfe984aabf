#pragma once
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "debugger/emulator/EmulatorFeatures.h"
#include "debugger/emulator/EmulatorLink.h"
#include "debugger/emulator/test/PodLine.h"
#include "debugger/gui/windows/test/QtTestApp.h"
#include "ide/framework/gui/IfReporter.h"

namespace emuguitest {

// The framework's reporter for the dialogs' boxes: records each text and answers from a script
// (then the default button).
class Boxes : public platform::Reporter {
public:
    Boxes() : previous_(IfInstallReporter(this)) {}
    ~Boxes() override { IfInstallReporter(previous_); }
    Answer Ask(const Prompt& prompt) override {
        texts.push_back(prompt.text);
        if (answers.empty()) return platform::DefaultAnswer(prompt);
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::string Last() const { return texts.empty() ? std::string() : texts.back(); }
    std::vector<std::string> texts;
    std::deque<Answer> answers;

private:
    platform::Reporter* previous_;
};

// The debugger around the features, for set-ups that need none of it.
class QuietHost : public EmulatorFeatures::Host {
public:
    bool StopRequested() override { return false; }
    bool Disassemble(std::uint16_t, std::string&, std::uint16_t&) override { return false; }
    bool FindSfr(const std::string&, EmuLocation&) override { return false; }
    bool EvaluateVariable(const std::string&, EmuLocation&, std::uint32_t&) override { return false; }
    bool InMemoryMap(const EmuLocation&, std::uint32_t) override { return true; }
    void Message(const std::string&) override {}
    void Warning(const std::string&) override {}
    void Log(const std::string&) override {}
    bool AskRetryStop() override { return false; }
};

// A pod simulator on a pseudo-terminal and the link to it, identified by its banner ("REVIvez
// i500 ..." makes an REVIvez), with the driver's features over it.
struct Pod {
    explicit Pod(std::string banner = "VADE2+ pod simulator") : line(true, Options(std::move(banner))) {
        link.Open("COM1", "");
        link.Identify();
        link.ReadEmulatorText(200, true);
    }
    static PodSimulator::Options Options(std::string banner) {
        PodSimulator::Options options;
        options.banner = std::move(banner);
        return options;
    }
    emutest::PodLine line;
    EmulatorLink link{[](const std::string&) {}};
    QuietHost host;
    EmulatorFeatures features{link, host};
};

}  // namespace emuguitest
