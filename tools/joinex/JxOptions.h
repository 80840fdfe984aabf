#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace joinex {

// A command line or configuration file that cannot be used: the text says what and where.
class OptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class OutputFormat {
    Tavro,           // debug: the executable the debugger loads
    IntelExtended,
    IntelStandard,
    Motorola,        // S-records with the address width the image needs
    MotorolaS19,
    MotorolaS28,
    MotorolaS37,
    RawBinary,
};

// The output formats by the names that "-F" and "-O" take; nothing for a name no writer has.
std::optional<OutputFormat> FormatByName(const std::string& name);
const char* FormatName(OutputFormat format);

enum class RangeChecks { Errors, Warnings, Disabled };

// One segment of a placement: its name and a size it reserves at least (a number or the name of
// a symbol defined with -D, empty for none).
struct PlacedSegment {
    std::string name;
    std::string reserve;
};

struct AddressRange {
    std::uint32_t start = 0;
    std::uint32_t end = 0;  // inclusive
};

// A placement option (-Z or -P): the segments of one memory type in the order they follow one
// another, and the address ranges they fill.
struct Placement {
    std::uint8_t typeCode = 0;
    std::vector<PlacedSegment> segments;
    std::vector<AddressRange> ranges;
    bool fromTop = false;  // "#" in place of "=": the segments end at the top of the ranges
    bool packed = false;   // -P
    std::string where;     // "file(line)" or "the command line", for messages
};

// A further output: "-Oformat[,variant]=path".
struct ExtraOutput {
    OutputFormat format = OutputFormat::IntelExtended;
    std::string variant;
    std::string path;
};

// "--image_input=file,symbol,segment,alignment": a raw file's bytes linked as a segment.
struct ImageInput {
    std::string file;
    std::string symbol;
    std::string segment;
    std::uint32_t alignment = 1;
};

// "-Jsize,algorithm,complement,,,alignment,initial": a check sum of the code image.
struct ChecksumSpec {
    unsigned size = 2;
    std::string algorithm = "crc16";  // sum, crc16, crc32, crc=<polynomial>
    std::uint32_t polynomial = 0x11021;
    unsigned complement = 0;          // 0 as is, 1 one's, 2 two's
    bool lsbFirst = false;
    std::uint32_t alignment = 1;
    std::uint32_t initial = 0;
};

// Everything a run of the linker was asked to do, from its command line, command files and
// configuration files.
struct Options {
    // Object and library files, in order, as written (relative names are looked for in the
    // working directory, then in the -I folders).
    std::vector<std::string> inputs;
    std::string output;                       // -o
    std::vector<std::string> includeDirs;     // -I
    std::vector<std::pair<std::string, std::uint32_t>> defines;  // -D
    OutputFormat format = OutputFormat::IntelExtended;
    bool formatGiven = false;
    bool runtimeIo = false;                   // -rt
    std::string variant;                      // -Y / -y
    std::string entryLabel;                   // -s
    std::vector<std::pair<std::string, std::string>> renames;   // -e new=old
    bool ignoreStartup = false;               // -C
    bool forceOutput = false;                 // -B
    RangeChecks rangeChecks = RangeChecks::Errors;
    bool noWarnings = false;                  // -w
    std::map<std::string, char> diagnosticLevels;  // -wN=e|w|i (N as written: "e13", "w2")
    bool overlapWarnings = false;             // -z
    std::string listFile;                     // -l
    std::string listContents;                 // -x letters
    unsigned pageLength = 0;                  // -p
    std::optional<std::uint8_t> fill;         // -H
    std::optional<ChecksumSpec> checksum;     // -J
    std::vector<ExtraOutput> extraOutputs;    // -O
    std::vector<ImageInput> images;           // --image_input
    std::vector<Placement> placements;        // -Z, -P
    std::string core;                         // -c
};

// Where the linker's files are: the command files and configuration files it reads, and the
// folder of the installation, for $TOOLKIT_DIR$.
struct OptionContext {
    std::string workingDirectory;
    std::string toolkitDir;
    // Reads a file's text; false when it cannot be read (the message in `error`).
    std::function<bool(const std::string& path, std::string& text, std::string& error)> readFile;
    // Called with every file read, so the build engine learns the dependencies.
    std::function<void(const std::string& path)> onFileRead;
};

// Parses the words of a command line ("-f" command and configuration files nested up to 32
// deep). Throws OptionError with the word and, for a file, its name and line.
Options ParseCommandLine(const std::vector<std::string>& words, const OptionContext& context);

// Splits the text of a command or configuration file into words: blanks separate, double
// quotes group, "//" comments out the rest of the line and "/* */" a block. Each word keeps
// the line it starts on.
std::vector<std::pair<std::string, int>> SplitCommandFile(const std::string& text);

// A number of the configuration language: hexadecimal, with or without "0x"; a trailing "H" is
// allowed. Nothing when the text is not such a number.
std::optional<std::uint32_t> ParseConfigNumber(const std::string& text);

}  // namespace joinex
