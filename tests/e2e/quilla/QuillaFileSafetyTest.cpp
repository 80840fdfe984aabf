/*
 * Provokes failing runs of quilla and compares the folder with a Snapshot taken just before, so
 * lost inputs, replaced outputs and leftover temporary files show up in one check. Everything a
 * case needs, including links, FIFOs and old outputs with known text, must therefore be in place
 * before the snapshot. Plain runs go through the Sandbox; RunIn serves the tests that need a
 * shell, a descriptor of their own, a process to signal or a redirected standard input. The tests
 * depend on POSIX signals and on device files such as /dev/full.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include "tests/e2e/FileSafety.h"
#include "tests/e2e/quilla/QuillaRun.h"

// No run of quilla loses a file it reads or leaves a partial output: outputs that are inputs
// are refused, write errors fail the run and leave the old outputs, an interrupted run leaves
// nothing of its own, and what is not a regular file is not read.

namespace quilla_e2e {
namespace {

using e2e_files::RunIn;
using e2e_files::Snapshot;
namespace fs = std::filesystem;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A source that takes the assembler a while, with an include file.
std::string LongSource(int lines = 200000) {
    // The operand is i % 200, from 0 to 199, so it fits a byte and no line causes an error that
    // could end the run early. inc.h has to be there already, which WriteInputs sees to.
    std::string s = "        NAME    big\n#include \"inc.h\"\n        RSEG    CODE\n";
    for (int i = 0; i < lines; ++i) s += "        LD      R0,#" + std::to_string(i % 200) + "\n";
    return s + "        END\n";
}

// x.msa takes V from inc.h, so the include file is a real input. soft.msa and hard.msa are further
// names of x.msa, which a comparison of path strings would miss. The folder sub exists so that
// "sub/../inc.h" can be resolved. Call it once for each sandbox: creating the links a second time
// throws.
void WriteInputs(const Sandbox& box) {
    box.Write("x.msa", "        NAME    x\n#include \"inc.h\"\n        RSEG    CODE\n        LD      R0,#V\n        END\n");
    box.Write("inc.h", "V       EQU     1\n");
    box.Write("opts.xcl", "-r\n");
    fs::create_symlink("x.msa", box.Path("soft.msa"));
    fs::create_hard_link(box.Path("x.msa"), box.Path("hard.msa"));
    fs::create_directories(box.Path("sub"));
}

TEST(QuillaFileSafety, AnOutputThatIsAnInputIsRefusedAndNothingChanges) {
    struct Case {
        std::vector<std::string> args;
        std::string refused;
    };
    // "@" stands for the absolute path of the case's folder.
    const Case cases[] = {
        {{"-o", "./x.msa", "x.msa"}, "./x.msa"},
        {{"x.msa", "-o", "@/x.msa"}, "@/x.msa"},
        {{"x.msa", "-o", "soft.msa"}, "soft.msa"},
        {{"x.msa", "-o", "hard.msa"}, "hard.msa"},
        {{"x.msa", "-l", "x.msa"}, "x.msa"},
        {{"x.msa", "-l", "inc.h"}, "inc.h"},
        {{"x.msa", "-o", "@/inc.h"}, "inc.h"},
        {{"x.msa", "-l", "sub/../inc.h", "-o", "y.r18"}, "inc.h"},
        {{"x.msa", "-o", "./inc.h"}, "inc.h"},
        {{"-f", "opts", "x.msa", "-o", "opts.xcl"}, "opts.xcl"},
        {{"-f", "opts", "x.msa", "-l", "@/opts.xcl"}, "@/opts.xcl"},
    };
    for (const Case& c : cases) {
        Sandbox box;
        WriteInputs(box);
        // x.r18 is the default object name, so the cases that give only -l would replace this file
        // if the run went on.
        box.Write("x.r18", "old object");
        std::vector<std::string> args;
        for (std::string a : c.args) {
            // The sandbox path is known only at run time. The loop variable is a copy, so the
            // table keeps its "@"; "@/x.msa" becomes the folder followed by "/x.msa".
            if (a[0] == '@') a = box.Dir() + a.substr(1);
            args.push_back(a);
        }
        const auto before = Snapshot(box.Dir());
        Result r = box.Run(args);
        const std::string refused = c.refused[0] == '@' ? box.Dir() + c.refused.substr(1) : c.refused;
        // Uses the second and third argument, so every case needs at least three.
        SCOPED_TRACE(c.args[1] + " " + c.args[2]);
        EXPECT_EQ(r.code, 3) << r.out;
        EXPECT_TRUE(Has(r.out, "Try to overwrite file: '")) << r.out;
        // Only the end of the quoted name is compared: an expected "inc.h" also accepts a longer
        // path that ends in it.
        EXPECT_TRUE(Has(r.out, refused + "'\n")) << r.out;
        EXPECT_EQ(Snapshot(box.Dir()), before);
    }
}

TEST(QuillaFileSafety, AWriteErrorFailsTheRunAndKeepsTheOldOutputs) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
        // Selects the run under a file size limit set by the shell instead of a write to
        // /dev/full.
        bool limitFileSize;
    };
    const Case cases[] = {
        // A full disk, on the list file and on the object file.
        {{"x.msa", "-l", "full.lst"}, "Could not write file: 'full.lst': No space left on device\n", false},
        {{"x.msa", "-l", "x.lst", "-o", "full.r18"}, "Could not write file: 'full.r18': No space left on device\n",
         false},
        // A device named without an extension is written as that file: no "full.r18" or "full.lst".
        {{"x.msa", "-o", "full"}, "Could not write file: 'full': No space left on device\n", false},
        {{"x.msa", "-l", "full", "-o", "x.r18"}, "Could not write file: 'full': No space left on device\n", false},
        // A limit on the file size: the temporary file beside x.lst cannot grow.
        {{"big.msa", "-l", "x.lst", "-o", "x.r18"}, "Could not write file: 'x.lst': File too large\n", true},
    };
    for (const Case& c : cases) {
        Sandbox box;
        WriteInputs(box);
        // Each of the 5000 lines has at least 22 bytes, 110,000 in all, so a list that repeats
        // them passes the 64 blocks allowed below, whether the shell counts blocks of 512 or of
        // 1024 bytes.
        if (c.limitFileSize) box.Write("big.msa", LongSource(5000));
        box.Write("x.r18", "old object");
        box.Write("x.lst", "old list");
        // /dev/full can be opened but fails each write with "No space left on device", so the
        // error comes only after the output was opened successfully.
        fs::create_symlink("/dev/full", box.Path("full.lst"));
        fs::create_symlink("/dev/full", box.Path("full.r18"));
        fs::create_symlink("/dev/full", box.Path("full"));
        const auto before = Snapshot(box.Dir());
        Result r;
        if (c.limitFileSize) {
            // exec puts quilla in the shell's place, so the exit code is its own. The arguments
            // are appended without quotes and must not contain spaces or shell characters. Passing
            // the limit also raises SIGXFSZ, whose default action ends a process, while the test
            // expects an ordinary exit with 3.
            std::string command = "ulimit -f 64; exec '" + Quilla() + "'";
            for (const std::string& a : c.args) command += " " + a;
            r.code = RunIn(box.Dir(), {"/bin/sh", "-c", command}, -1, &r.out);
        } else {
            r = box.Run(c.args);
        }
        SCOPED_TRACE(c.message);
        EXPECT_EQ(r.code, 3) << r.out;
        EXPECT_TRUE(Has(r.out, c.message)) << r.out;
        // Outputs stand or fall together: when full.r18 cannot be written, x.lst must still read
        // "old list", although the list itself met no error.
        EXPECT_EQ(Snapshot(box.Dir()), before);
    }
}

TEST(QuillaFileSafety, AClosedPipeIsAWriteError) {
    Sandbox box;
    WriteInputs(box);
    // The list is written through this link to standard output, which is the write end of the pipe
    // below.
    fs::create_symlink("/dev/stdout", box.Path("pipe.lst"));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Has to happen before the run: with a read end still open, the short list would fit into the
    // pipe's buffer and the write would succeed.
    close(fds[0]);  // nobody reads
    const auto before = Snapshot(box.Dir());
    const int code = RunIn(box.Dir(), {Quilla(), "x.msa", "-l", "pipe.lst"}, fds[1]);
    close(fds[1]);
    // Writing to such a pipe raises SIGPIPE, which by default ends a process; the run has to
    // survive it and report the failed write with its own code.
    EXPECT_EQ(code, 3);
    EXPECT_EQ(Snapshot(box.Dir()), before);  // the object of the failed run is not kept
}

TEST(QuillaFileSafety, AnInterruptedRunLeavesNoOutput) {
    for (int sig : {SIGINT, SIGTERM}) {
        Sandbox box;
        WriteInputs(box);
        box.Write("big.msa", LongSource());
        box.Write("big.r18", "old object");
        box.Write("big.lst", "old list");
        const auto before = Snapshot(box.Dir());
        const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
        pid_t pid = 0;
        // With a place for the process id, RunIn returns once the run is started, and the test has
        // to wait for the process itself.
        ASSERT_EQ(RunIn(box.Dir(), {Quilla(), "big.msa", "-l", "big.lst"}, devNull, nullptr, "/dev/null", &pid), 0);
        close(devNull);
        // The outputs are open (as temporary files) from the start of the assembly on.
        const bool started = e2e_files::TemporaryFileAppears(box.Dir());
        // Sent only after the wait for a temporary file, since an earlier signal would find
        // nothing to clean up and the test would prove nothing.
        kill(pid, sig);
        int status = 0;
        // Comes before all the checks: the folder may be compared only when the process is gone,
        // and a failing check must not leave it running.
        waitpid(pid, &status, 0);
        SCOPED_TRACE(sig);
        EXPECT_TRUE(started);
        // The run must die of the signal itself, not exit with a code after its clean-up, so that
        // a calling shell can see that it was interrupted.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before the signal: make the source longer";
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(Snapshot(box.Dir()), before);
    }
}

TEST(QuillaFileSafety, OptionFileRecursionIsAnError) {
    struct Case {
        std::map<std::string, std::string> files;
        std::string message;
    };
    // In the second case b.xcl names the first file as "./a.xcl", so the check has to recognise
    // the file and not its spelling; the message shows the name as written in the inner -f.
    const Case cases[] = {
        {{{"a.xcl", "-f a\n"}}, "Recursive command file: 'a.xcl'"},
        {{{"a.xcl", "-r -f b"}, {"b.xcl", "-f ./a.xcl"}}, "Recursive command file: './a.xcl'"},
    };
    for (const Case& c : cases) {
        Sandbox box;
        WriteInputs(box);
        for (const auto& [name, text] : c.files) box.Write(name, text);
        const auto before = Snapshot(box.Dir());
        Result r = box.Run({"-f", "a", "x.msa"});
        EXPECT_EQ(r.code, 3) << r.out;
        EXPECT_TRUE(Has(r.out, "Error in command line option '-f': " + c.message + "\n")) << r.out;
        EXPECT_EQ(Snapshot(box.Dir()), before);
    }
    // The same file twice, one after the other, is no recursion.
    Sandbox box;
    WriteInputs(box);
    box.Write("define.xcl", "-DW=2\n");
    // The second pass defines W again with the same value, which must be accepted as well.
    Result r = box.Run({"-f", "define", "-f", "define", "x.msa"});
    EXPECT_EQ(r.code, 0) << r.out;
}

TEST(QuillaFileSafety, WhatIsNotARegularFileIsNotRead) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Each kind of file is tried in three places: as the source, as an include file of a regular
    // source, and as an option file. "fifo" and "zero" show that the message gives the name with
    // the default extension added.
    const Case cases[] = {
        {{"dir.msa"}, "Could not open file: 'dir.msa': Is a directory\n"},
        {{"fifo.msa"}, "Could not open file: 'fifo.msa': not a regular file (a FIFO)\n"},
        {{"zero.msa"}, "Could not open file: 'zero.msa': not a regular file (a device)\n"},
        {{"incdir.msa"}, "Could not open file: 'dir.msa': Is a directory\n"},
        {{"incfifo.msa"}, "Could not open file: 'fifo.msa': not a regular file (a FIFO)\n"},
        {{"inczero.msa"}, "Could not open file: '/dev/zero': not a regular file (a device)\n"},
        {{"-f", "dir.xcl", "x.msa"}, "Could not open file: 'dir.xcl': Is a directory\n"},
        {{"-f", "fifo", "x.msa"}, "Could not open file: 'fifo.xcl': not a regular file (a FIFO)\n"},
        {{"-f", "zero", "x.msa"}, "Could not open file: 'zero.xcl': not a regular file (a device)\n"},
    };
    for (const Case& c : cases) {
        Sandbox box;
        WriteInputs(box);
        fs::create_directories(box.Path("dir.msa"));
        fs::create_directories(box.Path("dir.xcl"));
        // Opening a FIFO that has no writer normally blocks, and /dev/zero never ends, so a run
        // that tried to read either would hang instead of failing.
        ASSERT_EQ(mkfifo(box.Path("fifo.msa").c_str(), 0600), 0);
        ASSERT_EQ(mkfifo(box.Path("fifo.xcl").c_str(), 0600), 0);
        fs::create_symlink("/dev/zero", box.Path("zero.msa"));
        fs::create_symlink("/dev/zero", box.Path("zero.xcl"));
        box.Write("incdir.msa", "#include \"dir.msa\"\n        END\n");
        box.Write("incfifo.msa", "#include \"fifo.msa\"\n        END\n");
        box.Write("inczero.msa", "#include \"/dev/zero\"\n        END\n");
        const auto before = Snapshot(box.Dir());
        Result r = box.Run(c.args);
        SCOPED_TRACE(c.message);
        EXPECT_EQ(r.code, 3) << r.out;
        EXPECT_TRUE(Has(r.out, c.message)) << r.out;
        EXPECT_EQ(Snapshot(box.Dir()), before);
    }
    // Standard input stays a source.
    Sandbox box;
    box.Write("in.msa", "        NAME    s\n        RSEG    CODE\n        NOP\n        END\n");
    Result r;
    // Standard input comes from in.msa here. -o names the object because -G gives no source name
    // to form one from.
    r.code = RunIn(box.Dir(), {Quilla(), "-G", "-o", "s.r18"}, -1, &r.out, box.Path("in.msa"));
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(box.Exists("s.r18"));
}

TEST(QuillaFileSafety, ControlBytesOfAFaultyLineAreShownEscaped) {
    Sandbox box;
    // ESC followed by [31m switches a terminal to red and byte 07 rings its bell, so echoing the
    // faulty line unchanged would act on the user's terminal.
    box.Write("e.msa", "        NAME    e\n        RSEG    CODE\n        LD R0,#1\x1b[31m\x07\n        END\n");
    Result r = box.Run({"e.msa"});
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x07'), std::string::npos) << r.out;
    // The doubled backslashes stand for single ones in the output: each control byte becomes
    // visible text with two upper-case hex digits, while the printable "[31m" stays as it is.
    EXPECT_TRUE(Has(r.out, "        LD R0,#1\\x1B[31m\\x07\n")) << r.out;
}

}  // namespace
}  // namespace quilla_e2e
