#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "ToolUtil/agent/YtConsoleAgentExe.h"
#include "ToolUtil/agent/YtTypeCode.h"
#include "platform/AtomicFile.h"
#include "platform/FileIdentity.h"
#include "platform/OutputFile.h"
#include "platform/PathCase.h"
#include "platform/Paths.h"
#include "platform/TemporaryFiles.h"
#include "tools/joinex/JxHexWriter.h"
#include "tools/joinex/JxLinker.h"
#include "tools/joinex/JxMapFile.h"
#include "tools/joinex/JxObjectReader.h"
#include "tools/joinex/JxOptions.h"
#include "tools/joinex/JxTavroWriter.h"

// joinex: the SAM8 linker.

namespace {

using namespace joinex;

constexpr int kExitWarnings = 1;
constexpr int kExitErrors = 2;
constexpr int kExitInternal = 3;
constexpr std::uint32_t kLargestRawImage = 16u << 20;

std::string ExecutableFolder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string text(path, static_cast<std::size_t>(n));
    return text.substr(0, text.rfind('/'));
}

std::string WorkingDirectory() {
    char path[PATH_MAX];
    return ::getcwd(path, sizeof path) ? path : ".";
}

bool ReadFile(const std::string& path, std::string& text, std::string& error) {
    if (platform::ReadWholeFile(path, text)) return true;
    error = "it cannot be opened or read";
    return false;
}

// The link time of DATE expressions: SOURCE_DATE_EPOCH when set, so builds can be repeated.
std::time_t LinkTime() {
    if (const char* fixed = std::getenv("SOURCE_DATE_EPOCH")) return static_cast<std::time_t>(std::strtoll(fixed, nullptr, 10));
    return std::time(nullptr);
}

class Run {
public:
    explicit Run(YtConsoleAgent* agent)
        : agent_(agent), diag_([this](char kind, int number, const std::string& line) { Print(kind, number, line); }) {}

    int Main(const std::vector<std::string>& words);

private:
    void Print(char kind, int number, const std::string& line) {
        std::printf("%s\n", line.c_str());
        if (agent_) {
            const std::uint32_t type = kind == 'w' ? YtTypeCode::Warning : (kind == 'f' ? YtTypeCode::FatalError : YtTypeCode::Error);
            agent_->Message(type, line.c_str(), std::to_string(number).c_str(), "", 0, 0, 0, 0);
        }
    }
    std::string FindInput(const std::string& name) const;
    void ReadInputs(Linker& linker);
    void ReadImages(Linker& linker);
    bool Write(const std::string& path, const std::string& bytes);

    YtConsoleAgent* agent_;
    Diagnostics diag_;
    Options options_;
    std::string cwd_ = WorkingDirectory();
    platform::RunFiles files_;
};

std::string Run::FindInput(const std::string& name) const {
    const std::string direct = platform::FindPathIgnoringCase(platform::ResolvePath(cwd_, name));
    struct stat info;
    if (::stat(direct.c_str(), &info) == 0 || platform::IsAbsolutePath(name)) return direct;
    for (const std::string& folder : options_.includeDirs) {
        const std::string candidate = platform::FindPathIgnoringCase(platform::ResolvePath(folder, name));
        if (::stat(candidate.c_str(), &info) == 0) return candidate;
    }
    return direct;
}

void Run::ReadInputs(Linker& linker) {
    for (const std::string& name : options_.inputs) {
        const std::string path = FindInput(name);
        std::string text;
        if (!platform::ReadWholeFile(path, text))
            diag_.Fatal(Diag::FileUnreadable, "Cannot read file \"" + path + "\": no such file or it cannot be read");
        files_.AddInput(path);
        if (agent_) agent_->Dependency(path.c_str());
        try {
            linker.AddModules(ReadObjectFile(Bytes(text.begin(), text.end()), path));
        } catch (const TvFormatError& e) {
            char offset[32];
            std::snprintf(offset, sizeof offset, "0x%zX", e.Offset());
            diag_.Fatal(Diag::BadModule, "Bad object file \"" + path + "\": " + e.what() + " at offset " + offset);
        }
    }
}

// Each raw image becomes a module of one segment that holds the file's bytes and defines the
// symbol at their start; the segment is placed like any other.
void Run::ReadImages(Linker& linker) {
    for (const ImageInput& image : options_.images) {
        std::string text;
        if (!platform::ReadWholeFile(image.file, text))
            diag_.Fatal(Diag::FileUnreadable, "Cannot read file \"" + image.file + "\": no such file or it cannot be read");
        if (agent_) agent_->Dependency(image.file.c_str());
        files_.AddInput(image.file);
        Module module;
        module.file = image.file;
        module.name = "?IMAGE_" + image.symbol;
        module.header[0] = 9;
        SegmentDecl segment;
        segment.name = image.segment;
        segment.typeCode = 1;
        unsigned exponent = 0;
        while ((1u << exponent) < image.alignment && exponent < 31) ++exponent;
        segment.alignment = static_cast<std::uint8_t>(exponent);
        segment.size = static_cast<std::uint32_t>(text.size());
        for (const Placement& placement : options_.placements)
            for (const PlacedSegment& placed : placement.segments)
                if (placed.name == image.segment) segment.typeCode = placement.typeCode;
        module.segments.push_back(segment);
        Element data;
        data.segment = 0;
        data.data.assign(text.begin(), text.end());
        module.program.push_back(std::move(data));
        Symbol symbol;
        symbol.kind = SymbolKind::kPublicRelocatable;
        symbol.name = image.symbol;
        module.symbols.push_back(symbol);
        std::vector<Module> one;
        one.push_back(std::move(module));
        linker.AddModules(std::move(one));
    }
}

// Outputs go through a temporary file and a rename; an output that is one of the run's inputs
// is refused before anything is written.
bool Run::Write(const std::string& path, const std::string& bytes) {
    if (files_.InputAt(path)) {
        diag_.Error(Diag::OutputIsInput, "The output file \"" + path + "\" is also an input of the link");
        return false;
    }
    std::string reason;
    std::unique_ptr<platform::OutputFile> out = platform::OutputFile::Create(path, &files_, reason);
    if (out && !out->Write(bytes)) reason = out->FailureReason();
    if (!out || out->Failed() || !out->Commit(reason)) {
        diag_.Error(Diag::OutputWrite, "Cannot write the output file \"" + path + "\": " + reason);
        return false;
    }
    if (agent_) agent_->Output(path.c_str());
    return true;
}

std::string Render(const Linker& linker, OutputFormat format, const std::string& variant, Diagnostics& diag) {
    if (format == OutputFormat::Tavro) {
        const Bytes bytes = WriteTavroExecutable(linker);
        return std::string(bytes.begin(), bytes.end());
    }
    const std::vector<Chunk> image = linker.Image();
    if (format == OutputFormat::RawBinary) {
        std::uint32_t low = UINT32_MAX, high = 0;
        for (const Chunk& chunk : image)
            if (SpaceOf(chunk.typeCode) == kCodeSpace && !chunk.bytes.empty()) {
                low = std::min(low, chunk.address);
                high = std::max<std::uint32_t>(high, chunk.address + static_cast<std::uint32_t>(chunk.bytes.size()) - 1);
            }
        if (low <= high && high - low >= kLargestRawImage) {
            diag.Error(Diag::CommandLine, "The program memory image is too large for a raw binary file");
            return {};
        }
    }
    return WriteHexImage(image, format, variant, linker.HasEntry() ? std::optional<std::uint32_t>(linker.Entry()) : std::nullopt);
}

int Run::Main(const std::vector<std::string>& words) {
    OptionContext context;
    context.workingDirectory = cwd_;
    context.toolkitDir = ExecutableFolder() + "/..";
    context.readFile = ReadFile;
    context.onFileRead = [this](const std::string& path) {
        files_.AddInput(path);
        if (agent_) agent_->Dependency(path.c_str());
    };
    try {
        try {
            options_ = ParseCommandLine(words, context);
        } catch (const OptionError& e) {
            diag_.Fatal(Diag::CommandLine, e.what());
        }
        if (options_.inputs.empty() && options_.images.empty()) diag_.Fatal(Diag::CommandLine, "No input files");
        diag_.SetNoWarnings(options_.noWarnings);
        diag_.SetLevels(options_.diagnosticLevels);
        if (options_.output.empty())
            options_.output = platform::ResolvePath(cwd_, options_.format == OutputFormat::Tavro ? "aout.d18" : "aout.a18");

        Linker linker(options_, diag_);
        linker.SetTime(LinkTime());
        ReadInputs(linker);
        ReadImages(linker);
        linker.Link();

        const bool write = diag_.Errors() == 0 || options_.forceOutput;
        if (write) {
            Write(options_.output, Render(linker, options_.format, options_.variant, diag_));
            for (const ExtraOutput& extra : options_.extraOutputs)
                Write(extra.path, Render(linker, extra.format, extra.variant, diag_));
        }
        if (!options_.listFile.empty()) {
            std::string commandLine;
            for (const std::string& word : words) commandLine += (commandLine.empty() ? "" : " ") + word;
            Write(options_.listFile, WriteMapFile(linker, options_, commandLine));
        }
    } catch (const FatalStop&) {
    }
    if (diag_.Errors() == 0)
        std::printf("\nErrors: none\nWarnings: %s\n", diag_.Warnings() ? std::to_string(diag_.Warnings()).c_str() : "none");
    else
        std::printf("\nErrors: %d\nWarnings: %s\n", diag_.Errors(),
                    diag_.Warnings() ? std::to_string(diag_.Warnings()).c_str() : "none");
    if (diag_.Errors() != 0) return kExitErrors;
    if (diag_.Warnings() != 0 && agent_) return kExitWarnings;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::unique_ptr<YtConsoleAgentExe> agent;
    int first = 1;
    if (argc >= 2) {
        agent = YtCreateConsoleAgent(argv[1]);
        if (agent) first = 2;
    }
    platform::RemoveTemporaryFilesOnSignals();
    std::vector<std::string> words(argv + first, argv + argc);
    int code = kExitInternal;
    try {
        Run run(agent.get());
        code = run.Main(words);
    } catch (const std::exception& e) {
        std::printf("Internal error: %s\n", e.what());
        code = kExitInternal;
    }
    std::fflush(stdout);
    return code;
}
