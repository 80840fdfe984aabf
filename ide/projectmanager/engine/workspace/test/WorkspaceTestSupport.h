#pragma once
#include <filesystem>
#include <string>

#include "common/shellkit/IfArgVarExpander.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/Reporter.h"
#include "tests/e2e/ToolRun.h"

namespace wstest {

// The installation, as a program of the installation knows it.
class Installation : public IfArgVarExpander {
public:
    bool Expand(std::string& text) override
    {
        if (text != "$ZT_DIR$")
            return false;
        text = platform::ToStoredPath(e2e::DistDir());
        return true;
    }
};

inline std::string Stored(const std::string& posix) { return platform::ToStoredPath(posix); }

// A project of the SAM8 tool chain with both configurations, saved at the POSIX path.
inline void MakeProject(const std::string& posix, const std::string& members = "")
{
    std::filesystem::create_directories(std::filesystem::path(posix).parent_path());
    PmProject project;
    project.SetFilePath(Stored(posix));
    project.AddConfig("Debug", "SAM8", 0, nullptr);
    project.AddConfig("Release", "SAM8", 1, nullptr);
    project.Save(nullptr);
    if (members.empty())
        return;
    std::string text;
    platform::ReadWholeFile(posix, text);
    text.insert(text.rfind("</project>"), members);
    platform::WriteFileAtomically(posix, text);
}

// Records the prompts and answers each with a fixed answer.
class AnsweringReporter : public platform::Reporter {
public:
    explicit AnsweringReporter(Answer answer) : answer_(answer) {}
    Answer Ask(const Prompt& prompt) override
    {
        prompts.push_back(prompt.text);
        return answer_;
    }
    std::vector<std::string> prompts;

private:
    Answer answer_;
};

}  // namespace wstest
