/*
 * Runs quillc and the tools around it as child processes in a test's sandbox folder, and turns
 * what they produce into values that tests can compare. The longest path is
 * ExpectPrintsWhatTheHostPrints: it builds a program with the host's gcc for the expected output,
 * compiles it with quillc, checks that the assembler file reassembles to the same code, then links
 * and simulates the object. The object readers reduce modules to names, sizes and bytes, so that
 * two objects compare with ==. Steps hand files on under fixed names such as p.c, p.r18 and
 * reassembled.r18, so a later run in the same sandbox overwrites them.
 */
#include "QuillcRun.h"

#include <cctype>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "tools/joinex/JxObjectReader.h"

// Standard output and error come back apart, so a test can check the summary and the messages
// separately. A nonzero exit code is a normal result here, as many tests expect one.
QuillcResult QuillcSandbox::Run(const std::vector<std::string>& arguments,
                                const std::map<std::string, std::string>& environment) const {
    const std::string program = e2e::ToolPath("quillc");
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // ZEDOZE8 is taken out of the child's environment, so that a value set on the machine that
    // runs the tests cannot change the result.
    const e2e::RunResult run =
        e2e::Run({.argv = argv, .dir = Dir(), .unset = {"ZEDOZE8"}, .set = environment, .splitErr = true});
    // A negative code means that no process ran; thrown here, it cannot be mistaken for an exit
    // code of the compiler.
    if (run.code < 0) throw std::runtime_error("cannot start " + program);
    return QuillcResult{run.code, run.out, run.err};
}

// The arguments are taken by value because the tool's path is put in front of them. The streams
// are not split as in Run, and a failed start is returned and not thrown, so the caller must check
// the code.
e2e::RunResult QuillcSandbox::Tool(const std::string& name, std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), e2e::ToolPath(name));
    return e2e::Run({.argv = arguments, .dir = Dir(), .unset = {"ZEDOZE8"}});
}

// A final newline adds no empty line: "a\n" and "a" both give one line, "a\n\nb" gives three, and
// an empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

e2e::RunResult HostRun(const QuillcSandbox& box, const std::string& source, const std::vector<std::string>& flags) {
    std::vector<std::string> argv{"gcc", "-w"};
    argv.insert(argv.end(), flags.begin(), flags.end());
    argv.insert(argv.end(), {source, "-o", "host"});
    e2e::RunResult build = e2e::Run({.argv = argv, .dir = box.Dir()});
    // A failed build is returned in place of the run, so one check of the code covers both, and
    // the output then holds gcc's messages.
    if (build.code != 0) return build;
    return e2e::Run({.argv = {box.Path("host")}, .dir = box.Dir()});
}

TargetRun LinkAndRun(const QuillcSandbox& box, const std::string& object, const std::string& core,
                     const std::string& library, const std::string& cycles, bool externalStack,
                     const std::vector<std::string>& linkerOptions, const std::string& input) {
    const std::string kit = e2e::DistDir() + "/sam8/";
    const std::string bin = e2e::DistDir() + "/common/bin/";
    TargetRun result;
    // Stack sizes are hexadecimal.
    std::vector<std::string> link = {e2e::ToolPath("joinex"),
                                     object,
                                     library,
                                     "-I" + kit + "lib/",
                                     "-f",
                                     kit + "config/lnksam8.xcl",
                                     externalStack ? "-D_CSTACKN_SIZE=400" : "-D_CSTACKN_SIZE=0",
                                     externalStack ? "-D_CSTACK2_SIZE=0" : "-D_CSTACK2_SIZE=40",
                                     "-D_CSTACK_SIZE=0",
                                     "-s",
                                     "__program_start",
                                     "-rt",
                                     "-o",
                                     "p.d18"};
    link.insert(link.end(), linkerOptions.begin(), linkerOptions.end());
    result.link = e2e::Run({.argv = link, .dir = box.Dir(), .unset = {"ZEDOZE8"}});
    if (result.link.code != 0) return result;
    // The core's name selects both the simulated processor and its description file: sam8 reads
    // iosam8.ddf. With the streams split, out can be compared with the host's output while the
    // simulator's messages stay in err, where callers look for the word limit.
    result.run =
        e2e::Run({.argv = {bin + "probixbat", e2e::ToolPath("coredesc.so"), e2e::ToolPath("mimicdrv.so"),
                           box.Path("p.d18"), "--plugin", bin + "mimicbatch.so", "--silent", "--cycles", cycles,
                           "--backend", "--core", core, "-d", "sim", "-p", kit + "config/io" + core + ".ddf"},
                  .dir = box.Dir(),
                  .input = input,
                  .splitErr = true});
    return result;
}

// Gives the C source of number, which prints a value as 32 binary digits, lowest bit first, and a
// newline: number(5) prints 101 and then 29 zeros. It needs only a bit test and putchar, so a test
// of arithmetic does not depend on the library's formatted output.
std::string NumberPrinter() {
    std::string text =
        "int putchar(int c);\n"
        "void showbit(long v, long b) { if (v & b) putchar(49); else putchar(48); }\n"
        "void number(long v) {\n";
    // The calls are written out one by one, with masks from 0x1L to 0x80000000L, so the printer
    // itself uses no loop and no shift of the compiler under test.
    for (int k = 0; k < 32; ++k) {
        char line[40];
        std::snprintf(line, sizeof line, "    showbit(v, 0x%lxL);\n", 1ul << k);
        text += line;
    }
    return text + "    putchar(10);\n}\n";
}

FunctionRecords ReadFunctionRecords(const QuillcSandbox& box, const std::string& object) {
    std::ifstream in(box.Path(object), std::ios::binary);
    const joinex::Bytes bytes((std::istreambuf_iterator<char>(in)), {});
    const std::vector<joinex::Module> modules = joinex::ReadObjectFile(bytes, object);
    FunctionRecords records;
    // A file without modules gives empty records; of several modules only the first is read.
    if (modules.empty()) return records;
    const joinex::Module& module = modules.front();
    // Bit 0 of a frame entry's flags marks an argument or callee frame.
    const auto add = [&](const joinex::FrameEntry& entry, FunctionRecords::Frame& argument, FunctionRecords::Frame& local) {
        // Sizes are added up by segment name: entries of 2 and 3 bytes in one segment become 5.
        // Two objects that split a frame differently therefore still compare equal.
        const std::string& segment = module.segments.at(entry.segment).name;
        ((entry.flags & 1) != 0 ? argument : local)[segment] += entry.size;
    };
    // Calls name their functions by number, so this table must be filled from the symbols before
    // the calls are read. A call with a number that no symbol carries makes at() throw.
    std::map<std::uint16_t, std::string> names;
    for (const joinex::Symbol& symbol : module.symbols) {
        if (!symbol.isFunction && !symbol.isExternalFunction) continue;
        names[symbol.functionNumber] = symbol.name;
        FunctionRecords::Function& function = records.functions[symbol.name];
        function.external = symbol.isExternalFunction;
        function.attributes = symbol.functionAttributes;
        for (const joinex::FrameEntry& entry : symbol.frames) add(entry, function.argumentFrame, function.localFrame);
    }
    for (const joinex::CallEntry& entry : module.calls) {
        FunctionRecords::Call call;
        call.caller = names.at(entry.caller);
        // An indirect call has no callee to name; the name stays empty, and the printer below then
        // writes the caller alone.
        if (!entry.indirect) call.callee = names.at(entry.callee);
        for (const joinex::FrameEntry& frame : entry.frames) add(frame, call.calleeFrame, call.callerFrame);
        records.calls.push_back(std::move(call));
    }
    return records;
}

// Writes the records in the form of the assembler file's own directives, so that a failed
// comparison can be read beside that file.
std::ostream& operator<<(std::ostream& out, const FunctionRecords& records) {
    const auto frame = [&](const char* word, const FunctionRecords::Frame& frame) {
        for (const auto& [segment, bytes] : frame) out << "  " << word << ' ' << segment << ", " << bytes << '\n';
    };
    for (const auto& [name, function] : records.functions) {
        // Attributes are written in hexadecimal; the stream goes back to decimal at once because
        // the frame sizes that follow are decimal.
        out << (function.external ? "EXTERN " : "") << "FUNCTION " << name << ',' << std::hex << function.attributes
            << std::dec << '\n';
        frame("ARGFRAME", function.argumentFrame);
        frame("LOCFRAME", function.localFrame);
    }
    for (const FunctionRecords::Call& call : records.calls) {
        out << "FUNCALL " << call.caller << (call.callee.empty() ? "" : ", " + call.callee) << '\n';
        frame("LOCFRAME", call.callerFrame);
        frame("ARGFRAME", call.calleeFrame);
    }
    return out;
}

// Maps each segment name to a list of images, one for each segment that has content, so that
// segments of the same name are compared one by one and not run together.
std::map<std::string, std::vector<std::vector<std::uint8_t>>> CodeParts(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const joinex::Bytes bytes((std::istreambuf_iterator<char>(in)), {});
    std::map<std::string, std::vector<joinex::Bytes>> parts;
    for (const joinex::Module& module : joinex::ReadObjectFile(bytes, file)) {
        // The ordered map keeps the images in the order of their segment numbers, whatever order
        // the elements come in, so the lists of two objects can be compared position by position.
        std::map<std::int32_t, joinex::Bytes> images;
        for (const joinex::Element& element : module.program) {
            if (element.segment < 0) continue;
            joinex::Bytes& image = images[element.segment];
            // An element that is not plain data only makes room for its width, and its bytes stay
            // zero. Two data bytes at offset 0 and a two-byte element at offset 2 give four bytes,
            // the last two zero. What such an element refers to is thus not compared, only its
            // place and size.
            const std::size_t end = element.offset + (element.kind == joinex::Element::Kind::Data
                                                          ? element.data.size()
                                                          : element.width);
            // The image only ever grows, since an element may lie before the end of what is
            // already there.
            if (image.size() < end) image.resize(end);
            if (element.kind == joinex::Element::Kind::Data)
                std::copy(element.data.begin(), element.data.end(), image.begin() + element.offset);
        }
        for (const auto& [segment, image] : images)
            parts[module.segments.at(static_cast<std::size_t>(segment)).name].push_back(image);
    }
    return parts;
}

// Turns each record into one line of text, so that a mismatch shows readable bytes. The order of
// the records is kept and counts in the comparison.
std::vector<std::string> CallFrameRecords(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const joinex::Bytes bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> records;
    for (const joinex::Module& module : joinex::ReadObjectFile(bytes, file))
        for (const joinex::CallFrameRecord& record : module.callFrames) {
            std::ostringstream text;
            // A function's block stands where its code starts; names blocks and common parts
            // belong to the module wherever they come.
            if (record.isData)
                text << (record.segment < 0 ? std::string("-")
                                            : module.segments.at(static_cast<std::size_t>(record.segment)).name)
                     << '+' << record.offset << " block" << (record.function != 0 ? " function" : "");
            // From here on numbers are hexadecimal, while the offset above is decimal. The casts
            // to int are needed because a stream would print a std::uint8_t as a character.
            text << std::hex;
            for (const std::uint8_t byte : record.head) text << ' ' << static_cast<int>(byte);
            text << " |";
            for (const std::uint8_t byte : record.rest) text << ' ' << static_cast<int>(byte);
            records.push_back(text.str());
        }
    return records;
}

// Leaves reassembled.r18 in the sandbox, where a caller can read more from it afterwards. A core
// that the table lacks makes at() throw.
void ExpectReassemblesToTheObjectsCode(const QuillcSandbox& box, const std::string& assemblerFile,
                                       const std::string& object, const std::string& core) {
    // quilla's processor options, by the core's name.
    const std::map<std::string, std::string> options = {
        {"sam8", "-v0"}, {"sam8x", "-v1"}, {"sam8xrc", "-v2"}, {"sam8xri", "-v3"}, {"sam8xrcri", "-v4"}};
    // With debug information, as quillc's object carries it: quilla then numbers local functions
    // too, which the call-frame blocks name.
    const auto reassembled = box.Tool("quilla", {assemblerFile, options.at(core), "-r", "-o", "reassembled.r18"});
    ASSERT_EQ(reassembled.code, 0) << reassembled.out;
    const auto compiled = CodeParts(box.Path(object));
    // Without this check two objects with no code at all would compare equal and the test would
    // pass.
    ASSERT_TRUE(compiled.count("CODE"));
    EXPECT_EQ(CodeParts(box.Path("reassembled.r18")), compiled);
    EXPECT_EQ(CallFrameRecords(box.Path("reassembled.r18")), CallFrameRecords(box.Path(object)));
}

// The two letters of models are the code model and the data model: "sl" gives --code_model=s and
// --data_model=l. A failed ASSERT ends only this function, so the caller's next statement still
// runs.
void ExpectPrintsWhatTheHostPrints(const QuillcSandbox& box, const std::string& program, int level, const RunCore& core,
                                   const std::string& models, const std::vector<std::string>& options,
                                   const std::vector<std::string>& hostFlags, const std::string& cycles) {
    box.Write("p.c", NumberPrinter() + program);
    // These bring the host in line with the target: plain char is unsigned, and long becomes the
    // host's 32-bit int, so that overflow and shifts act on the same width.
    std::vector<std::string> flags = {"-funsigned-char", "-Dlong=int"};
    flags.insert(flags.end(), hostFlags.begin(), hostFlags.end());
    const auto expected = HostRun(box, "p.c", flags);
    ASSERT_EQ(expected.code, 0) << expected.out;

    // A speed level among the options takes the place of the size level.
    bool speed = false;
    // Levels from kSpeedLevel up stand for speed levels: kSpeedLevel + 9 calls the function again
    // with level 0 and -s9 among the options. That second call finds the option and adds no -z.
    if (level >= kSpeedLevel) {
        std::vector<std::string> withSpeed = options;
        withSpeed.push_back("-s" + std::to_string(level - kSpeedLevel));
        ExpectPrintsWhatTheHostPrints(box, program, 0, core, models, withSpeed, hostFlags, cycles);
        return;
    }
    // Exactly -s and one digit counts, so a longer option that begins with -s does not suppress
    // the size level.
    for (const std::string& option : options)
        speed |= option.size() == 3 && option[0] == '-' && option[1] == 's' && std::isdigit(option[2]) != 0;
    std::vector<std::string> arguments = {std::string("--core=") + core.core,
                                          "--code_model=" + models.substr(0, 1),
                                          "--data_model=" + models.substr(1, 1),
                                          "-I",
                                          e2e::DistDir() + "/sam8/inc",
                                          "p.c",
                                          "--silent",
                                          "-o",
                                          "p.r18",
                                          "-la",
                                          "p.s18"};
    if (!speed) arguments.insert(arguments.begin(), "-z" + std::to_string(level));
    arguments.insert(arguments.end(), options.begin(), options.end());
    const auto compiled = box.Tool("quillc", arguments);
    ASSERT_EQ(compiled.code, 0) << compiled.out;
    ExpectReassemblesToTheObjectsCode(box, "p.s18", "p.r18", core.core);
    // The library must be built for the same core and models as the object: sam8 with "ss" links
    // clsam8ss.r18. The external stack goes with code model l.
    const std::string library = "cl" + std::string(core.core) + models + ".r18";
    const auto target = LinkAndRun(box, "p.r18", core.core, library, cycles, models[0] == 'l');
    ASSERT_EQ(target.link.code, 0) << target.link.out;
    EXPECT_EQ(target.run.code, 0) << target.run.err;
    // A run that reports a limit fails here even if its exit code is 0, so a program that never
    // ends is told apart from one that prints wrong values.
    EXPECT_EQ(target.run.err.find("limit"), std::string::npos) << target.run.err;
    EXPECT_EQ(target.run.out, expected.out);
}

// GoogleTest finds this function by its name and uses it to describe the parameter of a failed
// test. The remainder turns a speed level back into its digit.
void PrintTo(const RunCase& c, std::ostream* out) {
    *out << c.program.name << " at " << (c.level >= kSpeedLevel ? "-s" : "-z") << c.level % kSpeedLevel << " on "
         << c.core.core << " with models " << c.models;
}

// QUILLC_RUN_LEVELS (levels separated by blanks, such as "0 3 6 9", speed levels as "s9") runs
// every program at those levels instead of its own: a check of the optimizations across all
// levels, too slow for every build.
static std::vector<int> LevelsToRun(const std::vector<int>& levels) {
    const char* asked = std::getenv("QUILLC_RUN_LEVELS");
    if (asked == nullptr) return levels;
    std::vector<int> chosen;
    std::istringstream words(asked);
    for (std::string word; words >> word;) {
        const bool speed = word[0] == 's';
        const std::string digits = speed ? word.substr(1) : word;
        // Only one digit, with or without the s, is accepted: "s9" becomes kSpeedLevel + 9, while
        // "12" and a lone "s" are skipped.
        if (digits.size() == 1 && std::isdigit(static_cast<unsigned char>(digits[0])) != 0)
            chosen.push_back((digits[0] - '0') + (speed ? kSpeedLevel : 0));
    }
    // A variable that is empty or holds no usable level falls back to the program's own levels, so
    // it cannot leave a suite without cases.
    return chosen.empty() ? levels : chosen;
}

// Builds every combination of program, level, core and models; one program at two levels with one
// pair of models gives two cases for each core.
std::vector<RunCase> RunCases(const std::vector<RunProgram>& programs, const std::vector<int>& levels,
                              const std::vector<const char*>& models) {
    std::vector<RunCase> cases;
    for (const RunProgram& program : programs)
        for (int level : LevelsToRun(levels))
            for (const RunCore& core : kRunCores)
                for (const char* model : models) cases.push_back({program, level, core, model});
    return cases;
}

// GoogleTest needs names that are unique in a suite and made of letters, digits and underscores.
// OwnFabs at level 2 on sam8 becomes OwnFabs_z2_sam8; models other than the usual "ss" are added
// at the end, as in _sl, to keep such cases apart.
std::string RunCaseName(const ::testing::TestParamInfo<RunCase>& info) {
    const RunCase& c = info.param;
    std::string name = std::string(c.program.name) + (c.level >= kSpeedLevel ? "_s" : "_z") +
                       std::to_string(c.level % kSpeedLevel) + "_" + c.core.core;
    if (std::string(c.models) != "ss") name += std::string("_") + c.models;
    return name;
}
