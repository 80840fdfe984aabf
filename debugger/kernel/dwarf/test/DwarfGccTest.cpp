// Real ELF input that no one here wrote: programs built by the installed gcc, read by the DWARF
// reader, and checked against what gdb answers about the same file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>

#include "debugger/kernel/elf/ElfRead.h"
#include "debugger/kernel/elf/test/GccProgram.h"
#include "debugger/kernel/dwarf/PaSymbolDwarf.h"
#include "debugger/kernel/dwarf/PaTypeImplDwarf.h"
#include "debugger/kernel/dwarf/test/DwarfTestSupport.h"
#include "debugger/kernel/typemodel/PaSymbol.h"

using namespace dbginfo;

namespace {

namespace fs = std::filesystem;

// Built without a main: _start is the entry and ends in an endless loop because it has no caller
// to return to. The tests only read the file and never run it. The declarations cover the shapes a
// type printer has to spell: a typedef, a bit-field, a two-dimensional array, a self-referring
// structure and a pointer to function.
const char* const kProgram = R"(struct point { int x; int y; };
union word { int i; char c[4]; };
enum color { RED, GREEN = 5, BLUE };
typedef unsigned char byte;
struct node { struct node *next; byte tag; unsigned flags : 3; long values[2][3]; };
int g_int = 3;
static short s_count;
struct point g_point = {1, 2};
union word g_word;
enum color g_color = GREEN;
byte g_bytes[8];
struct node g_node;
int *g_ptr;
int (*g_fn)(char);
unsigned long long g_wide;

int add(int a, int b)
{
    return a + b + g_int;
}

static int twice(int v)
{
    int r = v * 2;
    s_count++;
    return r + s_count;
}

int sum(const struct point *p)
{
    int total = 0;
    for (int i = 0; i < 2; ++i)
        total += i ? p->y : p->x;
    return total;
}

void _start(void)
{
    g_int = add(twice(g_bytes[1]), s_count);
    g_ptr = &g_int;
    g_wide = sum(&g_point) + g_node.tag + g_word.i + g_color;
    for (;;)
        ;
}
)";

// Removes all whitespace, so that `int *` equals `int*` and the line breaks and indentation of a
// structure body do not count. The cast is needed because isspace is undefined for negative char
// values.
std::string Squeeze(const std::string& text) {
    std::string result;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) result += c;
    return result;
}

// gdb writes the C basic types that gcc names "short int", "long long unsigned int", ... in their
// short spelling; both name the same C type (the same basic-type code).
std::string GdbSpelling(std::string text) {
    // The order matters: the longer unsigned names come first. If "long unsigned int" were
    // replaced before "long long unsigned int", the latter would turn into "long unsigned long".
    // The table is static so that the expressions are compiled once.
    static const std::pair<std::regex, const char*> spellings[] = {
        {std::regex(R"(\blong long unsigned int\b)"), "unsigned long long"},
        {std::regex(R"(\blong unsigned int\b)"), "unsigned long"},
        {std::regex(R"(\bshort unsigned int\b)"), "unsigned short"},
        {std::regex(R"(\blong long int\b)"), "long long"},
        {std::regex(R"(\blong int\b)"), "long"},
        {std::regex(R"(\bshort int\b)"), "short"},
    };
    for (const auto& [pattern, replacement] : spellings) text = std::regex_replace(text, pattern, replacement);
    return text;
}

// One compiled program, its reader and gdb's answers about it.
class GccProgram {
public:
    GccProgram(const gcc_test::GccFolder& folder, const std::string& name, const std::string& options)
        : path_(folder / name) {
        // A failed build is not reported here. It leaves no file to read, so bytes_ stays empty,
        // Built() answers false and the compiler's output holds the reason.
        folder.Build(name, options, &compilerOutput_);
        std::ifstream in(path_, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    bool Built() const { return !bytes_.empty(); }
    const std::string& CompilerOutput() const { return compilerOutput_; }

    // The reader is given pointers to this program's bytes and translation and to the caller's
    // statements. The tests declare the program and the statements before the reader, so both are
    // destroyed after it.
    std::unique_ptr<ElfDebugInfoReader> Read(RecordingStatements& statements) const {
        bool little = true;
        const auto sections = ReadElfSections(bytes_, little);
        return std::make_unique<ElfDebugInfoReader>(bytes_.data(), bytes_.size(), path_.filename().string(), little,
                                                    DebugSections(sections), OgCfiNamesPtr(), &translation_,
                                                    TestMemory(), &statements);
    }

    // gdb's answers to the commands, in order.
    std::vector<std::string> Gdb(const std::vector<std::string>& commands) const {
        // One gdb process answers all commands. -nx keeps the user's init files from changing the
        // output, and the echo after each command prints a marker line that ends its answer.
        // Commands sit in single quotes for the shell, so they must not contain one themselves.
        std::string line = "gdb -nx -batch";
        for (const std::string& command : commands) line += " -ex '" + command + "' -ex 'echo @@@\\n'";
        const std::string output = gcc_test::Output(line + " " + path_.string() + " 2>&1");
        std::vector<std::string> answers;
        // Cuts the output at the markers, each four characters long with its newline.
        // "A\n@@@\nB\n@@@\n" gives "A\n" and "B\n": the first marker is found at 2, the search
        // goes on from 6 and finds the next at 8. Text after the last marker is dropped. Because
        // stderr is merged in, an error message becomes part of an answer and shows up in the
        // failed match.
        std::size_t start = 0;
        for (std::size_t at; (at = output.find("@@@\n", start)) != std::string::npos; start = at + 4)
            answers.push_back(output.substr(start, at - start));
        return answers;
    }

private:
    fs::path path_;
    std::string compilerOutput_;
    std::vector<std::uint8_t> bytes_;
    TestTranslation translation_;
};

class DwarfGccTest : public ::testing::Test {
protected:
    // A skip here also keeps the test body from running, so each test can count on a filled
    // folder_ and a compiler that builds the program.
    void SetUp() override {
        if (!gcc_test::Have("gcc")) GTEST_SKIP() << "gcc is not installed";
        folder_ = std::make_unique<gcc_test::GccFolder>("dwarf_gcc", kProgram);
        dir_ = folder_->Path();
        // gcc -m32 needs the 32-bit C development files (Debian: gcc-multilib, libc6-dev-i386).
        GccProgram probe(*folder_, "probe.elf", "-gdwarf-2 -O0");
        if (!probe.Built())
            GTEST_SKIP() << "gcc -m32 cannot build here (install gcc-multilib): " << probe.CompilerOutput();
    }

    // Searches the whole symbol table, passing over empty cells, and answers the first symbol of
    // that name or null. The names asked for should therefore be unique in the program.
    const PaSymbol* FindSymbol(const ElfDebugInfoReader& reader, const std::string& name) {
        for (const auto& [key, cell] : reader.Symbols().Symbols())
            if (*cell && (*cell)->Name() == name) return *cell;
        return nullptr;
    }

    std::unique_ptr<gcc_test::GccFolder> folder_;
    fs::path dir_;
};

// One way to compile the program. Each level has its own output name, so the builds do not
// overwrite one another.
struct Level {
    const char* options;
    const char* name;
};

// Builds the program at each level and holds the reader's lines, addresses and type texts against
// gdb's. gdb is asked once per build, and the three loops that follow take the answers one by one.
TEST_F(DwarfGccTest, ProgramsLoadAndAnswerAsGdbDoes) {
    if (!gcc_test::Have("gdb")) GTEST_SKIP() << "gdb is not installed";
    const Level levels[] = {{"-gdwarf-2 -O0", "o0.elf"}, {"-gdwarf-2 -O2", "o2.elf"}, {"-gdwarf-3 -O2", "o2v3.elf"}};
    const char* const functions[] = {"add", "sum", "_start"};
    const char* const variables[] = {"g_int",   "s_count", "g_point", "g_word", "g_color",
                                     "g_bytes", "g_node",  "g_ptr",   "g_fn",   "g_wide"};
    for (const Level& level : levels) {
        SCOPED_TRACE(level.options);
        GccProgram program(*folder_, level.name, level.options);
        ASSERT_TRUE(program.Built()) << program.CompilerOutput();
        RecordingStatements statements;
        std::unique_ptr<ElfDebugInfoReader> reader;
        ASSERT_NO_THROW(reader = program.Read(statements));

        // The order here must match the loops below, which share the index `next`: with 3
        // functions and 10 variables, answers 0 to 2 are lines, 3 to 12 addresses and 13 to 22
        // types.
        std::vector<std::string> commands;
        for (const char* function : functions) commands.push_back(std::string("info line ") + function);
        for (const char* variable : variables) commands.push_back(std::string("info address ") + variable);
        for (const char* variable : variables) commands.push_back(std::string("ptype ") + variable);
        const std::vector<std::string> answers = program.Gdb(commands);
        // Fatal, because the loops index the answers without checking the range.
        ASSERT_EQ(answers.size(), commands.size());
        std::size_t next = 0;

        for (const char* function : functions) {
            SCOPED_TRACE(function);
            // An inlined copy of the function gets an answer of its own; the one at the function's
            // own address is compared.
            const std::regex lineAnswer(std::string(R"(Line (\d+) of "[^"]*" starts at address 0x([0-9a-f]+) <)") +
                                        function + "> and ends at 0x([0-9a-f]+)");
            std::smatch match;
            // The answer needs a name of its own: the match results point into the searched
            // string.
            const std::string& answer = answers[next++];
            ASSERT_TRUE(std::regex_search(answer, match, lineAnswer)) << answer;
            const auto line = static_cast<std::uint32_t>(std::stoul(match[1]));
            const auto start = static_cast<std::uint32_t>(std::stoul(match[2], nullptr, 16));
            const auto end = static_cast<std::uint32_t>(std::stoul(match[3], nullptr, 16));
            const PaSymbol* symbol = FindSymbol(*reader, function);
            ASSERT_NE(symbol, nullptr);
            // Recorded functions are keyed by their low address, and the offsets of their steps
            // count from it, while gdb's addresses are absolute. Hence the `start - low` below and
            // the `low + lineEnd` at the end.
            const std::uint32_t low = reader->StaticLocation(symbol).Value();
            const auto found = statements.functions.find(low);
            ASSERT_NE(found, statements.functions.end());
            // Compares pointers: the statements must have been given the very symbol object that
            // the table holds, not an equal one.
            EXPECT_EQ(found->second.symbol, symbol);
            // Of the statement steps at the asked address the last is in force and carries gdb's
            // line; the next step of any kind at a later address is where gdb says the line ends.
            const RecordingStatements::Function& info = found->second;
            const RecordingStatements::Step* atStart = nullptr;
            std::uint32_t lineEnd = 0;
            for (const RecordingStatements::Step& step : info.steps) {
                if (step.offset == start - low) {
                    if (step.kind == 1) atStart = &step;
                } else if (atStart && step.offset > start - low) {
                    lineEnd = step.offset;
                    break;
                }
            }
            ASSERT_NE(atStart, nullptr);
            EXPECT_EQ(atStart->line, line);
            EXPECT_EQ(low + lineEnd, end);
        }

        // The listed variables are globals or file-level statics, so gdb should give each a fixed
        // address. A variable that gdb describes in another way fails the match instead of being
        // skipped.
        const std::regex addressAnswer(R"(is static storage at address 0x([0-9a-f]+))");
        for (const char* variable : variables) {
            SCOPED_TRACE(variable);
            std::smatch match;
            const std::string& answer = answers[next++];
            ASSERT_TRUE(std::regex_search(answer, match, addressAnswer)) << answer;
            const PaSymbol* symbol = FindSymbol(*reader, variable);
            ASSERT_NE(symbol, nullptr);
            EXPECT_EQ(reader->StaticLocation(symbol).Value(), std::stoul(match[1], nullptr, 16));
            EXPECT_EQ(reader->StaticLocation(symbol).Index(), 3u);
        }

        for (const char* variable : variables) {
            SCOPED_TRACE(variable);
            std::string answer = answers[next++];
            // Checked before the erase, which cuts seven characters whatever they are; a gdb error
            // message would otherwise be compared as a type.
            ASSERT_EQ(answer.compare(0, 7, "type = "), 0) << answer;
            answer.erase(0, 7);
            const PaSymbol* symbol = FindSymbol(*reader, variable);
            ASSERT_NE(symbol, nullptr);
            // ptype prints the members of a structure (with their typedef names), and any other
            // type with its typedef names replaced.
            const PaType* type = symbol->Type();
            PaTypeDwarf::PrintOptions options;
            options.expandBodies = true;
            // For g_bytes the typedef is replaced, giving `unsigned char [8]`, while g_node keeps
            // `byte tag` among its members.
            options.expandTypedefs = !type->Underlying()->AsStructureType();
            // With expandTypedefs off, a structure reached through a typedef would print as the
            // typedef's name and show no members, so that name is taken off first.
            if (type->Typedef()) type = type->UnderlyingOnce();
            const std::string ours = GdbSpelling(type->Impl()->AsDwarf()->Text(options));
            // gdb lists an enumeration's constants; the kernel's type text names the enumeration.
            if (std::string(variable) == "g_color") answer = answer.substr(0, answer.find(" {"));
            EXPECT_EQ(Squeeze(ours), Squeeze(answer));
        }
    }
}

// Two units that share a structure and a variable: the structure becomes one type, and the
// declaration in one unit joins the definition in the other.
TEST_F(DwarfGccTest, UnitsShareTypesAndSymbols) {
    // The same text opens both sources, so each unit describes the structure and declares the
    // variable on its own; only b.c defines it.
    const char* header = "struct pair { int first; short second; };\nextern struct pair shared;\n";
    std::ofstream(dir_ / "a.c") << header << "int use(void) { return shared.first; }\n";
    std::ofstream(dir_ / "b.c") << header << "struct pair shared = {1, 2};\nint use(void);\n"
                                << "void _start(void) { shared.second = use(); for (;;); }\n";
    const fs::path elf = dir_ / "two.elf";
    // Runs gcc directly because two source files go into one program. A failed build shows as
    // empty bytes below, reported with the compiler's output.
    const std::string output = gcc_test::Output("gcc " + std::string(gcc_test::kFlags) + " -gdwarf-2 -O0 " +
                                                (dir_ / "a.c").string() + " " + (dir_ / "b.c").string() + " -o " +
                                                elf.string() + " 2>&1");
    std::ifstream in(elf, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(bytes.empty()) << output;
    bool little = true;
    TestTranslation translation;
    RecordingStatements statements;
    const auto sections = DebugSections(ReadElfSections(bytes, little));
    ElfDebugInfoReader reader(bytes.data(), bytes.size(), "two.elf", little, sections, OgCfiNamesPtr(), &translation,
                              TestMemory(), &statements);
    EXPECT_EQ(reader.ModuleCount(), 2u);

    int pairs = 0;
    // Each comparison adds 0 or 1, so a structure left unmerged would be counted once per unit and
    // give 2.
    for (const PaType* type : reader.NamedTypes()) pairs += type->AsStructureType()->Tag() == "pair";
    EXPECT_EQ(pairs, 1);

    std::vector<const PaSymbol*> shared;
    for (const auto& [key, cell] : reader.Symbols().Symbols())
        if ((*cell)->Name() == "shared") shared.push_back(*cell);
    // Fatal, since the lines below use shared[0]. Had the declaration not joined the definition,
    // there would be more than one symbol; IsDefinition then checks that the joined one counts as
    // defined.
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_TRUE(shared[0]->IsDefinition());
    // Only the address needs gdb, so without it the merge checks above still run and the test is
    // not skipped.
    if (gcc_test::Have("gdb")) {
        const std::string answer = gcc_test::Output("gdb -nx -batch -ex 'info address shared' " + elf.string() + " 2>&1");
        std::smatch match;
        ASSERT_TRUE(std::regex_search(answer, match, std::regex("at address 0x([0-9a-f]+)"))) << answer;
        EXPECT_EQ(reader.StaticLocation(shared[0]).Value(), std::stoul(match[1], nullptr, 16));
    }
}

// The program itself must build, so that the refusal comes from the reader and not from the
// compiler. An exception of another type is not caught here and fails the test.
TEST_F(DwarfGccTest, RefusesDwarf4) {
    GccProgram program(*folder_, "v4.elf", "-gdwarf-4 -O0");
    ASSERT_TRUE(program.Built()) << program.CompilerOutput();
    RecordingStatements statements;
    try {
        program.Read(statements);
        FAIL() << "DWARF 4 was accepted";
    } catch (const ElfRead::FormatError& error) {
        // The message is compared whole, but what() only in part, because the offset that follows
        // depends on the build. The name in it is the bare file name that Read passes, without its
        // folder.
        EXPECT_EQ(error.Message(), "Unsupported .debug_info format version:4");
        EXPECT_NE(std::string(error.what()).find("In v4.elf around offset 0x"), std::string::npos) << error.what();
    }
}

}  // namespace
