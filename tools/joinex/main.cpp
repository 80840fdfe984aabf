/*
 * Runs one link from the command line to the exit code. The words become options, then object
 * files and raw images become modules of one Linker, and after the link each output is rendered in
 * memory before a file is created. Run keeps what these steps share: the diagnostics, the options
 * and the record of files read, which later stops an output from replacing an input. A FatalStop
 * on the way skips the remaining steps but still reaches the closing summary. Messages go to
 * stdout and also to a console agent when one is connected.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ToolUtil/agent/YtConsoleAgentExe.h"
#include "ToolUtil/agent/YtTypeCode.h"
#include "platform/FileIdentity.h"
#include "platform/InputFile.h"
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

// readlink does not end the text with a zero, so the string is built from the returned length.
// "/opt/tool/bin/joinex" gives "/opt/tool/bin"; a link that cannot be read gives the current
// directory.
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
    return platform::ReadInputFile(path, text, error);
}

// What a read input that failed says: a missing file as before, any other reason as it is.
std::string Unreadable(const std::string& path, const std::string& reason) {
    // Only the message text arrives here, not errno, so a missing file is recognised by comparing
    // it with the system's own wording.
    return "Cannot read file \"" + path + "\": " + (reason == std::strerror(ENOENT) ? "no such file or it cannot be read" : reason);
}

// The link time of DATE expressions: SOURCE_DATE_EPOCH when set, so builds can be repeated.
std::time_t LinkTime() {
    // Text that does not begin with a number reads as 0, the start of 1970.
    if (const char* fixed = std::getenv("SOURCE_DATE_EPOCH")) return static_cast<std::time_t>(std::strtoll(fixed, nullptr, 10));
    return std::time(nullptr);
}

// State of a single link. The callback inside diag_ holds this object's address, so a Run must
// stay where it was constructed.
class Run {
public:
    explicit Run(YtConsoleAgent* agent)
        : agent_(agent), diag_([this](char kind, int number, const std::string& line) { Print(kind, number, line); }) {}

    int Main(const std::vector<std::string>& words);

private:
    void Print(char kind, int number, const std::string& line) {
        std::printf("%s\n", line.c_str());
        if (agent_) {
            // Any kind other than 'w' and 'f' is sent as an ordinary error.
            const std::uint32_t type = kind == 'w' ? YtTypeCode::Warning : (kind == 'f' ? YtTypeCode::FatalError : YtTypeCode::Error);
            agent_->Message(type, line.c_str(), std::to_string(number).c_str(), "", 0, 0, 0, 0);
        }
    }
    std::string FindInput(const std::string& name) const;
    void ReadInputs(Linker& linker);
    void ReadImages(Linker& linker);
    // An output already rendered but not yet on disk, so a rendering failure can still cancel the
    // whole set.
    struct PendingOutput {
        std::string path;
        std::string bytes;
    };
    bool WriteOutputs(const std::vector<PendingOutput>& outputs);

    // Borrowed, and null when no agent is connected; main keeps it alive longer than the Run.
    YtConsoleAgent* agent_;
    Diagnostics diag_;
    Options options_;
    std::string cwd_ = WorkingDirectory();
    // Filled by every successful read and by the option parser's callback; WriteOutputs checks
    // each output path against it.
    platform::RunFiles files_;
};

// Tries the working directory first, then the include folders in their given order; an absolute
// name is not searched for. When nothing is found the first path is returned, so the read error
// names that one.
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
        std::string text, reason;
        if (!platform::ReadInputFile(path, text, reason)) diag_.Fatal(Diag::FileUnreadable, Unreadable(path, reason));
        files_.AddInput(path);
        if (agent_) agent_->Dependency(path.c_str());
        // Only malformed contents are turned into a diagnostic here, with the offset in
        // hexadecimal: 26 prints as 0x1A. Other exceptions pass through.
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
    // Unlike object files, image names are used as they stand, without the FindInput search.
    for (const ImageInput& image : options_.images) {
        std::string text, reason;
        if (!platform::ReadInputFile(image.file, text, reason)) diag_.Fatal(Diag::FileUnreadable, Unreadable(image.file, reason));
        if (agent_) agent_->Dependency(image.file.c_str());
        files_.AddInput(image.file);
        Module module;
        module.file = image.file;
        module.name = "?IMAGE_" + image.symbol;
        module.header[0] = 9;
        SegmentDecl segment;
        segment.name = image.segment;
        segment.typeCode = 1;
        // The segment stores its alignment as a power of two, rounded up: 4 gives 2, 6 gives 3,
        // and 0 or 1 gives 0. The limit of 31 keeps the shift within 32 bits.
        unsigned exponent = 0;
        while ((1u << exponent) < image.alignment && exponent < 31) ++exponent;
        segment.alignment = static_cast<std::uint8_t>(exponent);
        segment.size = static_cast<std::uint32_t>(text.size());
        // A placement that names the segment replaces the default type code; if several do, the
        // last one wins.
        for (const Placement& placement : options_.placements)
            for (const PlacedSegment& placed : placement.segments)
                if (placed.name == image.segment) segment.typeCode = placement.typeCode;
        module.segments.push_back(segment);
        Element data;
        // Index of the one segment added above.
        data.segment = 0;
        data.data.assign(text.begin(), text.end());
        module.program.push_back(std::move(data));
        Symbol symbol;
        symbol.kind = SymbolKind::kPublicRelocatable;
        symbol.name = image.symbol;
        module.symbols.push_back(symbol);
        // Filled by a move, because an initializer list would copy the module with all its image
        // bytes.
        std::vector<Module> one;
        one.push_back(std::move(module));
        linker.AddModules(std::move(one));
    }
}

// Writes every output of the link or none of them. Each goes through a temporary file; all are
// written and flushed before the first is renamed into place, so that an output that is an
// input, a folder that refuses a file or a full disk leaves every old output as it was.
bool Run::WriteOutputs(const std::vector<PendingOutput>& outputs) {
    // Holds finished files that are not yet in place; an early return drops them before any
    // Commit.
    std::vector<std::unique_ptr<platform::OutputFile>> files;
    for (const PendingOutput& output : outputs) {
        if (files_.InputAt(output.path)) {
            diag_.Error(Diag::OutputIsInput, "The output file \"" + output.path + "\" is also an input of the link");
            return false;
        }
        std::string reason;
        std::unique_ptr<platform::OutputFile> out = platform::OutputFile::Create(output.path, &files_, reason);
        if (out) {
            out->Write(output.bytes);
            // Buffered data can hide a full disk, so the flush has to come before the failure
            // state is read.
            std::fflush(out->Stream());
            reason = out->FailureReason();
        }
        if (!out || out->Failed()) {
            diag_.Error(Diag::OutputWrite, "Cannot write the output file \"" + output.path + "\": " + reason);
            return false;
        }
        files.push_back(std::move(out));
    }
    // A failed rename is reported and the remaining files still get their turn. The agent is told
    // only of outputs that were committed.
    bool written = true;
    for (const std::unique_ptr<platform::OutputFile>& out : files) {
        std::string reason;
        if (!out->Commit(reason)) {
            diag_.Error(Diag::OutputWrite, "Cannot write the output file \"" + out->Path() + "\": " + reason);
            written = false;
        } else if (agent_) {
            agent_->Output(out->Path().c_str());
        }
    }
    return written;
}

// The bytes of one output; none when the image cannot take that form.
std::optional<std::string> Render(const Linker& linker, OutputFormat format, const std::string& variant, Diagnostics& diag) {
    // This format is built from the linker itself; the others need only the placed chunks.
    if (format == OutputFormat::Tavro) {
        const Bytes bytes = WriteTavroExecutable(linker);
        return std::string(bytes.begin(), bytes.end());
    }
    const std::vector<Chunk> image = linker.Image();
    if (format == OutputFormat::RawBinary) {
        // Starting with low above high marks an image without code bytes, for which the size check
        // below is skipped.
        std::uint32_t low = UINT32_MAX, high = 0;
        for (const Chunk& chunk : image)
            if (SpaceOf(chunk.typeCode) == kCodeSpace && !chunk.bytes.empty()) {
                low = std::min(low, chunk.address);
                // Address of the last byte, not one past it: 16 bytes at 0x100 give 0x10F. Empty
                // chunks are left out above because the subtraction would put their end before
                // their start.
                high = std::max<std::uint32_t>(high, chunk.address + static_cast<std::uint32_t>(chunk.bytes.size()) - 1);
            }
        // The limit applies to the span including gaps, since two small chunks far apart make a
        // large file. Addresses 0 to 0xFFFFFF still pass; one byte more is refused.
        if (low <= high && high - low >= kLargestRawImage) {
            diag.Error(Diag::CommandLine, "The program memory image is too large for a raw binary file");
            return std::nullopt;
        }
    }
    return WriteHexImage(image, format, variant, linker.HasEntry() ? std::optional<std::uint32_t>(linker.Entry()) : std::nullopt);
}

int Run::Main(const std::vector<std::string>& words) {
    OptionContext context;
    context.workingDirectory = cwd_;
    context.toolkitDir = ExecutableFolder() + "/..";
    context.readFile = ReadFile;
    // Files read while parsing options count as inputs too, so no output may overwrite them.
    context.onFileRead = [this](const std::string& path) {
        files_.AddInput(path);
        if (agent_) agent_->Dependency(path.c_str());
    };
    // The inner try turns an option error into a fatal diagnostic. It must be nested, because a
    // FatalStop raised in a handler is not caught by a sibling handler of the same try.
    try {
        try {
            options_ = ParseCommandLine(words, context);
        } catch (const OptionError& e) {
            diag_.Fatal(Diag::CommandLine, e.what());
        }
        if (options_.inputs.empty() && options_.images.empty()) diag_.Fatal(Diag::CommandLine, "No input files");
        // Set before any module is read, so the levels already apply to messages from reading and
        // linking.
        diag_.SetNoWarnings(options_.noWarnings);
        diag_.SetLevels(options_.diagnosticLevels);
        if (options_.output.empty())
            options_.output = platform::ResolvePath(cwd_, options_.format == OutputFormat::Tavro ? "aout.d18" : "aout.a18");

        Linker linker(options_, diag_);
        linker.SetTime(LinkTime());
        ReadInputs(linker);
        ReadImages(linker);
        linker.Link();

        // -B writes the outputs of a link with errors; an output that cannot be made writes none.
        if (diag_.Errors() == 0 || options_.forceOutput) {
            std::vector<PendingOutput> outputs;
            bool rendered = true;
            // A failed rendering only clears the flag, so the other outputs are still tried and
            // their errors reported too.
            auto add = [&](const std::string& path, OutputFormat format, const std::string& variant) {
                std::optional<std::string> bytes = Render(linker, format, variant, diag_);
                if (bytes)
                    outputs.push_back({path, std::move(*bytes)});
                else
                    rendered = false;
            };
            add(options_.output, options_.format, options_.variant);
            for (const ExtraOutput& extra : options_.extraOutputs) add(extra.path, extra.format, extra.variant);
            if (!options_.listFile.empty()) {
                std::string commandLine;
                // Joined with single spaces, without restoring quotes; the program name and the
                // agent argument are not in words.
                for (const std::string& word : words) commandLine += (commandLine.empty() ? "" : " ") + word;
                outputs.push_back({options_.listFile, WriteMapFile(linker, options_, commandLine)});
            }
            // The result can be ignored: failures have gone through diag_, whose error count
            // decides the exit code below.
            if (rendered) WriteOutputs(outputs);
        }
    } catch (const FatalStop&) {
    }
    if (diag_.Errors() == 0)
        std::printf("\nErrors: none\nWarnings: %s\n", diag_.Warnings() ? std::to_string(diag_.Warnings()).c_str() : "none");
    else
        std::printf("\nErrors: %d\nWarnings: %s\n", diag_.Errors(),
                    diag_.Warnings() ? std::to_string(diag_.Warnings()).c_str() : "none");
    // Errors give a failing code even when -B had the outputs written. Warnings change the code
    // only under an agent; a plain command-line run with warnings returns 0.
    if (diag_.Errors() != 0) return kExitErrors;
    if (diag_.Warnings() != 0 && agent_) return kExitWarnings;
    return 0;
}

}  // namespace

// The first argument is offered to the agent factory. If that yields no agent, it is an ordinary
// word and parsing starts with it.
int main(int argc, char** argv) {
    std::unique_ptr<YtConsoleAgentExe> agent;
    int first = 1;
    if (argc >= 2) {
        agent = YtCreateConsoleAgent(argv[1]);
        if (agent) first = 2;
    }
    // Installed before the Run exists, hence before any temporary output is created.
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
    // Puts the remaining text out before the agent is destroyed on return.
    std::fflush(stdout);
    return code;
}
