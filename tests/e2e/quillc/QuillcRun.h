#pragma once
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/ToolRun.h"

// Runs the installed quillc in a fresh folder of its own and collects what it did.
struct QuillcResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class QuillcSandbox : public e2e::Folder {
public:
    QuillcSandbox() : e2e::Folder("quillc-e2e") {}

    // The arguments after the program name. "ZEDOZE8" is removed from the environment unless
    // `environment` sets it.
    QuillcResult Run(const std::vector<std::string>& arguments,
                     const std::map<std::string, std::string>& environment = {}) const;

    // Runs the installed tool `name` (quillc, quilla, joinex, …) in the folder, with
    // "ZEDOZE8" removed from the environment; standard error goes with standard output.
    e2e::RunResult Tool(const std::string& name, std::vector<std::string> arguments) const;
};

// Splits text into lines (without their line feeds).
std::vector<std::string> Lines(const std::string& text);

// C functions `number(long v)`, which prints the 32 bits of v through putchar, the lowest first,
// and a line feed: the run tests' programs show their results with neither division nor shifts.
std::string NumberPrinter();

// What the host's build of the sandbox's `source` prints: the oracle of the programs run in the
// simulator. `flags` come before the file (e.g. "-Dlong=int", which gives long the target's
// 32 bits). The build's or the run's failure is the result's code.
e2e::RunResult HostRun(const QuillcSandbox& box, const std::string& source, const std::vector<std::string>& flags);

// A program linked with the tool kit's start-up code and run in the simulator: what the linker
// said, and what the run printed.
struct TargetRun {
    e2e::RunResult link;
    e2e::RunResult run;
};

// Links the sandbox's `object` with the kit's start-up code and `library`, the whole register-file
// stack area given to the stack (recursion and frames need it) or, with `externalStack` (the large
// code model), 1 KB of external data, and runs it under probixbat for `core` within `cycles`. The
// run is left out when the link fails. `linkerOptions` go to the linker besides; the terminal's
// input is read from the file `input`.
TargetRun LinkAndRun(const QuillcSandbox& box, const std::string& object, const std::string& core = "sam8",
                     const std::string& library = "clsam8ss.r18", const std::string& cycles = "5000000",
                     bool externalStack = false, const std::vector<std::string>& linkerOptions = {},
                     const std::string& input = "/dev/null");

// The cores the run tests run on, each with its runtime library.
struct RunCore {
    const char* core;
    const char* library;
};
inline constexpr RunCore kRunCores[] = {{"sam8", "clsam8ss.r18"}, {"sam8xri", "clsam8xriss.r18"}};

// The code bytes of each segment part of an object file's modules, by segment name in the order
// the parts come.
std::map<std::string, std::vector<std::vector<std::uint8_t>>> CodeParts(const std::string& file);

// The call-frame records of an object file's modules, one text each: for a function's block where
// it stands and whether it names a function, then the record's bytes (the function's number left
// out: the compiler and the assembler number functions differently).
std::vector<std::string> CallFrameRecords(const std::string& file);

// Expects quilla, with the processor option of `core`, to reassemble the sandbox's assembler file
// to the code bytes and call-frame records of the object quillc wrote beside it. The option makes
// quilla refuse an instruction the core lacks, so the reduced core's code is checked against its
// instruction set.
void ExpectReassemblesToTheObjectsCode(const QuillcSandbox& box, const std::string& assemblerFile,
                                       const std::string& object, const std::string& core);

// A run case's level from kSpeedLevel on is the speed level (level - kSpeedLevel): -s9 is 19.
constexpr int kSpeedLevel = 10;

// Expects `program` (after the number printer), compiled by quillc at `level` for `core` with the
// kit's headers and `models` (the code and the data model, "s" or "l" each), linked with the core's
// library of those models and run in the simulator, to print what the host's build of the same
// source prints (plain char unsigned, long of 32 bits), and to end without reaching a limit; its
// assembler file reassembles to the object's code. `options` go to quillc besides, `hostFlags` to
// the host's gcc (a speed level among `options`, such as "-s9", or a `level` from kSpeedLevel on
// replaces the size level); the run
// may take `cycles`.
void ExpectPrintsWhatTheHostPrints(const QuillcSandbox& box, const std::string& program, int level,
                                   const RunCore& core = kRunCores[0], const std::string& models = "ss",
                                   const std::vector<std::string>& options = {},
                                   const std::vector<std::string>& hostFlags = {},
                                   const std::string& cycles = "5000000");

// A program of the run tests, by name, with its source after the number printer.
struct RunProgram {
    const char* name;
    const char* source;
};

// One run of a program: its level, its core, and its code and data models.
struct RunCase {
    RunProgram program;
    int level;
    RunCore core;
    const char* models = "ss";
};
void PrintTo(const RunCase& c, std::ostream* out);

// Every program at every level on every core of `kRunCores`, with each of `models` (code and data
// model letters; the small models when not given).
std::vector<RunCase> RunCases(const std::vector<RunProgram>& programs, const std::vector<int>& levels,
                              const std::vector<const char*>& models = {"ss"});

// A test name of the case: program, level, core and the models when they are not the small ones.
std::string RunCaseName(const ::testing::TestParamInfo<RunCase>& info);

// The suites of run cases: each case's program prints in the simulator what the host's build of it
// prints.
class QuillcProgramRun : public ::testing::TestWithParam<RunCase> {
protected:
    void ExpectPrintsWhatTheHostPrints() const {
        const RunCase& c = GetParam();
        ::ExpectPrintsWhatTheHostPrints(box_, c.program.source, c.level, c.core, c.models);
    }
    QuillcSandbox box_;
};

// The function table of an object module as its records give it, with functions named instead
// of numbered (the compiler and the assembler number them differently): each function's
// attribute word and frames, and each call with its frames. A frame maps the frame segment's name
// to bytes.
struct FunctionRecords {
    using Frame = std::map<std::string, std::uint32_t>;
    struct Function {
        bool external = false;
        std::uint32_t attributes = 0;
        Frame argumentFrame;
        Frame localFrame;
        bool operator==(const Function&) const = default;
    };
    struct Call {
        std::string caller;
        std::string callee;  // empty for an indirect call
        Frame callerFrame;
        Frame calleeFrame;
        bool operator==(const Call&) const = default;
    };
    std::map<std::string, Function> functions;
    std::vector<Call> calls;
    bool operator==(const FunctionRecords&) const = default;
};

// The records of the first module of the sandbox's object file; what the file lacks is absent.
FunctionRecords ReadFunctionRecords(const QuillcSandbox& box, const std::string& object);
// As the assembler file's lines read, for test failures.
std::ostream& operator<<(std::ostream& out, const FunctionRecords& records);
