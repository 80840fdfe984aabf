// Writes the seed input of the tavro_file fuzzer into the folder given on the command line: a
// small linked Tavro executable with most record kinds the loader reads (names and types,
// segments, macros, source lines, functions and variables with their blocks, call frames,
// statement programs, code and assembler modes, an absolute entry module).
#include <cstdio>
#include <fstream>
#include <string>

#include "ToolUtil/debuginfo/test/CfiFixture.h"
#include "tests/tavrowriter/TavroExeWriter.h"

using namespace tavrotest;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavro_file_seeds FOLDER\n");
        return 2;
    }
    TavroExeWriter w;
    const std::uint32_t main = w.AddName("main");
    const std::uint32_t counter = w.AddName("counter");
    const std::uint32_t start = w.AddName("start");
    const std::uint32_t local = w.AddName("local", main);
    const std::uint32_t held = w.AddName("held", main);
    const std::uint32_t mainType = w.AddFunctionType(BasicType::kInt, {});
    w.AddOverloadName(main, mainType);
    w.AddSegmentInfo({{MemoryType::kCode, 0, "CODE", {{0x100, 0x20}}}, {MemoryType::kData, 0, "DATA", {{0x20, 2}}}});
    w.AddMacroGroup(7, {{"A", "1"}, {"B", "two"}});

    CfiFixture cfi;
    OgCallFrameInfo frames(cfi.common, 8, std::string("main"));
    TavroSourceLines lines;
    lines.AddFile({"/src/main.c", 0, {0, 0, 12, 1, 1, 126}, 1});
    lines.Enter(1, 0);

    TavroExeWriter::Module& m = w.AddModule("app");
    m.SetDebug(5);
    m.AddMacro("VERSION", "3");
    m.AddMacroGroupRef(7);
    m.AddSourceLines(lines);
    m.AddFunction(main, mainType, MemoryType::kCode, 0x100);
    m.AddVariable(counter, BasicType::kInt, MemoryType::kData, 0x20);
    m.SetLocation(MemoryType::kCode, 0x100);
    m.AddCallFrameInfo(frames, main);
    m.AddStatementCommon(StatementCommon{});
    TavroStatementProgram program(0, 8, main + 1);
    program.Row(0, 1, 1, 5);
    program.Row(4, 2, 1, 5);
    m.AddStatementProgram(program);
    m.BeginBlock(main, SourceRange{1, 0, 1, 0});
    m.AddFrameVariable(local, BasicType::kInt, -2);
    m.AddRegisterVariable(held, BasicType::kUnsignedChar, 3);
    m.AddCode({0x10, 0x11, 0x12, 0x13});
    m.AddAsmModeChange(2);
    m.AddCode({0x14, 0x15, 0x16, 0x17});
    m.EndBlock();
    m.SetEntry(0x100);
    w.AddModule("?ABS_ENTRY_MOD").AddLabel(start, MemoryType::kCode, 0x100);

    const Bytes bytes = w.Build();
    std::ofstream out(std::string(argv[1]) + "/seed-program.out", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}
