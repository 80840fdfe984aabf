/*
 * Reads the command line, loads the inputs into memory, has BuildLibrary join them and writes the
 * result as one output file. Paths that were read are recorded in a RunFiles object, which is
 * consulted before the output is created. A fatal diagnostic ends the work through FatalStop,
 * after which control still reaches the printed totals and the exit code. When the first argument
 * yields an agent, it also receives the messages and the names of the files read and written.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ToolUtil/agent/YtConsoleAgentExe.h"
#include "ToolUtil/agent/YtTypeCode.h"
#include "platform/FileIdentity.h"
#include "platform/InputFile.h"
#include "platform/OutputFile.h"
#include "platform/TemporaryFiles.h"
#include "platform/PathCase.h"
#include "platform/Paths.h"
#include "tools/joinex/JxDiagnostics.h"
#include "tools/joinex/JxObjectReader.h"
#include "tools/packo/PkLibrary.h"

// packo: the SAM8 librarian. "packo [--IDE2] module.r18 ... -o library.r18", or with the
// inputs one per line in a command file: "packo -x file -o library.r18".

namespace {

using joinex::Diag;

constexpr int kExitWarnings = 1;
constexpr int kExitErrors = 2;
constexpr int kExitInternal = 3;

std::string WorkingDirectory() {
    char path[PATH_MAX];
    return ::getcwd(path, sizeof path) ? path : ".";
}

// What a read input that failed says: a missing file as before, any other reason as it is.
std::string Unreadable(const std::string& path, const std::string& reason) {
    // The reason arrives only as text, so a missing file is recognised by comparing it with the
    // strerror wording for ENOENT.
    return "Cannot read file \"" + path + "\": " + (reason == std::strerror(ENOENT) ? "no such file or it cannot be read" : reason);
}

int Main(const std::vector<std::string>& words, YtConsoleAgent* agent) {
    joinex::Diagnostics diag([agent](char kind, int number, const std::string& line) {
        std::printf("%s\n", line.c_str());
        if (agent) {
            const std::uint32_t type = kind == 'w' ? YtTypeCode::Warning : (kind == 'f' ? YtTypeCode::FatalError : YtTypeCode::Error);
            agent->Message(type, line.c_str(), std::to_string(number).c_str(), "", 0, 0, 0, 0);
        }
    });
    const std::string cwd = WorkingDirectory();
    auto path = [&](const std::string& text) {
        // Relative paths start from the working directory, also those listed in a command file,
        // whose own folder plays no part.
        return platform::FindPathIgnoringCase(platform::ResolvePath(cwd, platform::ToPosixPath(text)));
    };
    // The command files and modules read: the library may replace none of them.
    platform::RunFiles runFiles;
    try {
        std::vector<std::string> inputs;
        std::string output;
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::string& word = words[i];
            // Both options take the next word. A later -o replaces an earlier one, while each -x
            // adds its lines at its place among the inputs: "a -x list b" gives a, the lines of
            // list, then b.
            if (word == "-o" || word == "-x") {
                if (i + 1 >= words.size()) diag.Fatal(Diag::CommandLine, "option \"" + word + "\" needs a file");
                const std::string file = path(words[++i]);
                if (word == "-o") {
                    output = file;
                    continue;
                }
                std::string text, reason;
                if (!platform::ReadInputFile(file, text, reason)) diag.Fatal(Diag::FileUnreadable, Unreadable(file, reason));
                runFiles.AddInput(file);
                if (agent) agent->Dependency(file.c_str());
                std::size_t start = 0;
                // Lines may end in LF or CRLF, and empty ones are skipped. The five bytes "a", CR,
                // LF, LF, "b" give "a" from 0, nothing at 3 and "b" from 4; start then becomes 6,
                // past the size, so the loop ends without needing a final LF.
                while (start < text.size()) {
                    std::size_t end = text.find('\n', start);
                    if (end == std::string::npos) end = text.size();
                    std::string line = text.substr(start, end - start);
                    if (!line.empty() && line.back() == '\r') line.pop_back();
                    if (!line.empty()) inputs.push_back(path(line));
                    start = end + 1;
                }
            } else if (!word.empty() && word[0] == '-') {
                diag.Fatal(Diag::CommandLine, "unknown option \"" + word + "\"");
            } else {
                inputs.push_back(path(word));
            }
        }
        if (output.empty()) diag.Fatal(Diag::CommandLine, "No output file: give it with -o");
        if (inputs.empty()) diag.Fatal(Diag::CommandLine, "No input files");

        std::vector<packo::InputFile> files;
        for (const std::string& input : inputs) {
            std::string text, reason;
            if (!platform::ReadInputFile(input, text, reason)) diag.Fatal(Diag::FileUnreadable, Unreadable(input, reason));
            runFiles.AddInput(input);
            if (agent) agent->Dependency(input.c_str());
            files.push_back(packo::InputFile{input, joinex::Bytes(text.begin(), text.end())});
        }
        joinex::Bytes library;
        std::string failed;
        try {
            library = packo::BuildLibrary(files, &failed);
        } catch (const TvFormatError& e) {
            char offset[32];
            std::snprintf(offset, sizeof offset, "0x%zX", e.Offset());
            diag.Fatal(Diag::BadModule, "Bad object file \"" + failed + "\": " + e.what() + " at offset " + offset);
        }
        // This comes before Create, so that a run naming an input as its output stops before the
        // output is opened.
        if (runFiles.InputAt(output))
            diag.Fatal(Diag::OutputIsInput, "The output file \"" + output + "\" is also an input");
        std::string reason;
        std::unique_ptr<platform::OutputFile> out = platform::OutputFile::Create(output, &runFiles, reason);
        if (out && !out->Write(std::string_view(reinterpret_cast<const char*>(library.data()), library.size())))
            reason = out->FailureReason();
        // The order matters: Commit runs only on a file that was created and had no failed write.
        if (!out || out->Failed() || !out->Commit(reason))
            diag.Fatal(Diag::OutputWrite, "Cannot write the output file \"" + output + "\": " + reason);
        if (agent) agent->Output(output.c_str());
    } catch (const joinex::FatalStop&) {
    }
    std::printf("\nErrors: %s\nWarnings: %s\n", diag.Errors() ? std::to_string(diag.Errors()).c_str() : "none",
                diag.Warnings() ? std::to_string(diag.Warnings()).c_str() : "none");
    if (diag.Errors()) return kExitErrors;
    // Warnings change the exit code only under an agent; without one, a run with warnings alone
    // returns 0.
    if (diag.Warnings() && agent) return kExitWarnings;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::unique_ptr<YtConsoleAgentExe> agent;
    int first = 1;
    // An agent made from the first argument uses that word up, so the words for Main then begin at
    // argv[2]; otherwise argv[1] is an ordinary word.
    if (argc >= 2) {
        agent = YtCreateConsoleAgent(argv[1]);
        if (agent) first = 2;
    }
    platform::RemoveTemporaryFilesOnSignals();
    // Keeps this value when an exception escapes Main, so the process then returns 3.
    int code = kExitInternal;
    try {
        code = Main(std::vector<std::string>(argv + first, argv + argc), agent.get());
    } catch (const std::exception& e) {
        std::printf("Internal error: %s\n", e.what());
    }
    std::fflush(stdout);
    return code;
}
