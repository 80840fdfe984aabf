#pragma once
#include <atomic>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "debugger/driverlib/DbuMessages.h"
#include "platform/PseudoTerminal.h"
#include "platform/Reporter.h"
#include "tests/tools/podsim/PodSimulator.h"

namespace emutest {

// A pseudo-terminal named COM1 for the link under test, with a pod simulator serving it on a
// thread of its own, or nothing (the test writes the pod's bytes itself).
class PodLine {
public:
    explicit PodLine(bool withPod, PodSimulator::Options options = {}) {
        std::string error;
        line_ = platform::PseudoTerminal::Open(error);
        EXPECT_TRUE(line_) << error;
        ::setenv("NORVIK_COM1", line_->SlavePath().c_str(), 1);
        if (!withPod) return;
        capture_ = ::testing::TempDir() + "podsim-capture-" + std::to_string(::getpid()) + ".txt";
        options.capture = capture_;
        pod_ = std::make_unique<PodSimulator>(options);
        thread_ = std::thread([this] { pod_->Serve(*line_, quit_); });
    }
    ~PodLine() {
        quit_ = true;
        if (thread_.joinable()) thread_.join();
        pod_.reset();
        ::unsetenv("NORVIK_COM1");
        if (!capture_.empty() && !::getenv("KEEP_CAPTURE")) std::remove(capture_.c_str());
    }
    PodSimulator& Pod() { return *pod_; }
    platform::PseudoTerminal& Line() { return *line_; }
    // The frames the pod received ('>') and what it sent ('<'), one a line in hex.
    std::vector<std::string> Captured() const {
        std::ifstream in(capture_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    void Feed(const std::string& bytes) {
        line_->Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }

private:
    std::unique_ptr<platform::PseudoTerminal> line_;
    std::unique_ptr<PodSimulator> pod_;
    std::atomic<bool> quit_{false};
    std::thread thread_;
    std::string capture_;
};

// Answers the boxes in turn from a script and records their texts.
class ScriptedReporter : public platform::Reporter {
public:
    explicit ScriptedReporter(std::deque<Answer> answers) : answers_(std::move(answers)) {}
    Answer Ask(const Prompt& prompt) override {
        texts.push_back(prompt.text);
        if (answers_.empty()) return Answer::Ok;
        const Answer a = answers_.front();
        answers_.pop_front();
        return a;
    }
    std::vector<std::string> texts;

private:
    std::deque<Answer> answers_;
};

// The fatal errors the driver library reports, as they reach the debug log.
class FatalLog {
public:
    FatalLog() {
        Texts().clear();
        DbuSetLogFunction([](std::uint32_t severity, const char* text) {
            if (severity == 3) Texts().push_back(text);
        });
    }
    ~FatalLog() { DbuSetLogFunction(nullptr); }
    static std::vector<std::string>& Texts() {
        static std::vector<std::string> texts;
        return texts;
    }
    std::string Last() const { return Texts().empty() ? std::string("?") : Texts().back(); }
};

inline std::string Fatal(const std::string& text) { return "Fatal error: " + text + " \n\nSession aborted!"; }

// The fatal text of a call, empty when it did not fail.
template <typename F>
std::string FatalText(F&& call) {
    FatalLog log;
    try {
        call();
    } catch (const DbuErrorException&) {
        return log.Last();
    }
    return {};
}

}  // namespace emutest
