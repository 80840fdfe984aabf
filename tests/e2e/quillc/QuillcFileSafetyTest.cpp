// No run of quillc loses a file it reads or leaves a partial output: every output is refused
// when it is the source, an include file, the pre-include file or an option file, however it is
// spelt; write errors fail the run and leave the old outputs; an interrupted run leaves nothing
// of its own; and what is not a regular file is not read.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include "QuillcRun.h"
#include "tests/e2e/FileSafety.h"

namespace {

using e2e_files::RunIn;
using e2e_files::Snapshot;
namespace fs = std::filesystem;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// ZT_DIST_DIR in the environment, read at run time, wins over the macro of the same name set at
// build time. The tests that start the compiler through RunIn need this path; the others go
// through box.Run.
std::string Quillc() {
    const char* dist = std::getenv("ZT_DIST_DIR");
    return std::string(dist != nullptr ? dist : ZT_DIST_DIR) + "/sam8/bin/quillc";
}

// x.c reaches inc.h through its #include, so inc.h becomes an input only once the source is being
// read, while pre.h and opts.xcl are inputs only when an option names them. That decides which of
// the two refusal messages a case expects.
void WriteInputs(const QuillcSandbox& box) {
    box.Write("x.c", "#include \"inc.h\"\nint x = V;\n");
    box.Write("inc.h", "#define V 1\n");
    box.Write("pre.h", "#define P 2\n");
    box.Write("opts.xcl", "--preinclude pre.h\n");
    // The two aliases test different things: a symbolic link resolves to the path of inc.h, but a
    // hard link is a second name with no path to follow, so only the file's identity can match it.
    fs::create_symlink("inc.h", box.Path("soft.h"));
    fs::create_hard_link(box.Path("inc.h"), box.Path("hard.h"));
    // The folder stays empty; it has to exist because "sub/../pre.h" is looked up through it.
    fs::create_directories(box.Path("sub"));
}

// "@" stands for the absolute path of the case's folder.
std::vector<std::string> Expand(const QuillcSandbox& box, const std::vector<std::string>& words) {
    // Wrapping is off because the tests look for each message as one unbroken piece of text, which
    // a long folder path could otherwise split.
    std::vector<std::string> out{"--no_wrap_diagnostics"};
    for (const std::string& w : words) {
        const size_t at = w.find('@');
        // Only the first "@" is replaced, wherever it stands in the word:
        // "--diagnostics_tables=@/opts.xcl" keeps its option name and gets the folder in front of
        // "/opts.xcl".
        out.push_back(at == std::string::npos ? w : w.substr(0, at) + box.Dir() + w.substr(at + 1));
    }
    return out;
}

TEST(QuillcFileSafety, AnOutputThatIsAnInputIsRefusedAndNothingChanges) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::string setup = "Command line error: The output file \"";
    const std::string late = "Error[Su004]: Could not write the file \"";
    const Case cases[] = {
        // Known at set-up: the source, the pre-include file, option files.
        {{"-o", "./x.c", "x.c"}, setup + "./x.c\" is an input"},
        {{"-l", "@/x.c", "x.c"}, setup + "@/x.c\" is an input"},
        {{"--preinclude", "pre.h", "-o", "pre.h", "x.c"}, setup + "pre.h\" is an input"},
        {{"--preinclude", "pre.h", "--preprocess=n", "sub/../pre.h", "x.c"}, setup + "sub/../pre.h\" is an input"},
        {{"-f", "opts", "--dependencies", "./opts.xcl", "x.c"}, setup + "./opts.xcl\" is an input"},
        {{"--diagnostics_tables=@/opts.xcl", "-f", "opts", "x.c"}, setup + "@/opts.xcl\" is an input"},
        // Known when the source has been read: its include files, under any name.
        {{"--preprocess=n", "inc.h", "x.c"}, late + "inc.h\": it is the same file as 'inc.h', which this run reads"},
        {{"--preprocess=n", "soft.h", "x.c"}, late + "soft.h\": it is the same file as 'inc.h'"},
        {{"--preprocess=n", "hard.h", "x.c"}, late + "hard.h\": it is the same file as 'inc.h'"},
        {{"--preprocess=n", "@/inc.h", "x.c"}, late + "@/inc.h\": it is the same file as 'inc.h'"},
        {{"--preprocess=n", "out.i", "--dependencies", "./inc.h", "x.c"}, late + "./inc.h\": it is the same file"},
        {{"-l", "inc.h", "x.c"}, late + "inc.h\": it is the same file as 'inc.h'"},
        {{"-o", "soft.h", "x.c"}, late + "soft.h\": it is the same file as 'inc.h'"},
        {{"--diagnostics_tables=hard.h", "x.c"}, late + "hard.h\": it is the same file as 'inc.h'"},
    };
    for (const Case& c : cases) {
        QuillcSandbox box;
        WriteInputs(box);
        // One case names out.i as a good output beside a refused dependency file. With old text in
        // place, the snapshot shows whether the refused run left out.i alone.
        box.Write("out.i", "old output");
        const auto before = Snapshot(box.Dir());
        const std::vector<std::string> args = Expand(box, c.args);
        const QuillcResult r = box.Run(args);
        std::string message = c.message;
        // The message quotes the output as it was spelt, so its "@" is expanded as Expand does for
        // the arguments; one replacement is enough, as no message holds two.
        if (message.find('@') != std::string::npos) message.replace(message.find('@'), 1, box.Dir());
        SCOPED_TRACE(message);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_TRUE(Has(r.err, message)) << r.err;
        EXPECT_EQ(Snapshot(box.Dir()), before);
    }
}

TEST(QuillcFileSafety, AWriteErrorFailsTheRunAndKeepsTheOldOutputs) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--preprocess=n", "full.i", "x.c"}, "Could not write the file \"full.i\": No space left on device"},
        // The dependency file is written after a good run; its failure fails the run.
        {{"--preprocess=n", "out.i", "--dependencies", "full.d", "x.c"},
         "Could not write the file \"full.d\": No space left on device"},
        {{"--diagnostics_tables=full.txt", "x.c"}, "Could not write the file \"full.txt\": No space left on device"},
        // A device named without an extension is written as that file: no "full.r18" or "full.s18".
        {{"-o", "full", "ok.c"}, "Fatal error[Og003]: Problem writing to file \"full\""},
        {{"-o", "out.r18", "-la", "full", "ok.c"}, "Fatal error[Og003]: Problem writing to file \"full\""},
    };
    for (const Case& c : cases) {
        QuillcSandbox box;
        WriteInputs(box);
        box.Write("out.i", "old output");
        box.Write("ok.c", "int main(void) { return 0; }\n");
        // Opening /dev/full succeeds and each write to it fails with ENOSPC, so the error comes at
        // the write and not at the open. The snapshot follows the links because they belong to the
        // old state that must survive.
        for (const char* name : {"full.i", "full.d", "full.txt", "full"}) fs::create_symlink("/dev/full", box.Path(name));
        const auto before = Snapshot(box.Dir());
        const QuillcResult r = box.Run(Expand(box, c.args));
        SCOPED_TRACE(c.message);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_TRUE(Has(r.err, c.message)) << r.err;
        EXPECT_EQ(Snapshot(box.Dir()), before);
    }

    // A closed pipe: the preprocessing output on standard output, which nobody reads.
    QuillcSandbox box;
    WriteInputs(box);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The read end is closed before the run starts. Left open, the pipe's buffer would take this
    // small output and the run could succeed; closed, a write raises SIGPIPE or fails with EPIPE.
    close(fds[0]);
    const auto before = Snapshot(box.Dir());
    EXPECT_NE(RunIn(box.Dir(), {Quillc(), "--preprocess=n", "-", "x.c"}, fds[1]), 0);
    close(fds[1]);
    EXPECT_EQ(Snapshot(box.Dir()), before);
}

TEST(QuillcFileSafety, AnInterruptedRunLeavesTheOldOutputs) {
    std::string big = "#define F(a) a + a + a + a\n";
    // Nested calls multiply the work: F(F(7)) makes 7 + 7 + 7 + 7 and repeats that four times, 16
    // operands a line and 1.6 million in all, so that preprocessing outlasts the pause before the
    // signal.
    for (int i = 0; i < 100000; ++i) big += "int v" + std::to_string(i) + " = F(F(" + std::to_string(i) + "));\n";
    for (int sig : {SIGINT, SIGTERM}) {
        QuillcSandbox box;
        WriteInputs(box);
        box.Write("big.c", big);
        box.Write("big.i", "old output");
        box.Write("big.d", "old dependencies");
        const auto before = Snapshot(box.Dir());
        const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
        pid_t pid = 0;
        // With a pid to fill in, a result of 0 means the run has been started, not finished;
        // signalling and reaping it is then this test's job.
        ASSERT_EQ(RunIn(box.Dir(), {Quillc(), "--preprocess=n", "big.i", "--dependencies", "big.d", "big.c"}, devNull,
                        nullptr, "/dev/null", &pid),
                  0);
        close(devNull);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
        SCOPED_TRACE(sig);
        // WIFSIGNALED holds only for a process that died of a signal. A compiler that caught it,
        // cleaned up and then called exit would fail here too, whatever its exit code.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before the signal: make the source longer";
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(Snapshot(box.Dir()), before);
    }
}

TEST(QuillcFileSafety, OptionFileRecursionIsAnErrorUnderAnyName) {
    QuillcSandbox box;
    WriteInputs(box);
    // a.xcl names link, which is a.xcl again. The names differ, so a check that compared spellings
    // would miss the loop on the first way round.
    box.Write("a.xcl", "-f link\n");
    fs::create_symlink("a.xcl", box.Path("link"));
    const auto before = Snapshot(box.Dir());
    const QuillcResult r = box.Run({"-f", "a", "x.c"});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_TRUE(Has(r.err, "Command file recursion")) << r.err;
    EXPECT_EQ(Snapshot(box.Dir()), before);
}

TEST(QuillcFileSafety, WhatIsNotARegularFileIsNotRead) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Reading these by mistake would hang more often than fail: opening a FIFO without a writer
    // blocks, and /dev/zero has no end. In the include cases the message names the included file,
    // not the source on the command line.
    const Case cases[] = {
        {{"dir.c"}, "could not open source file \"dir.c\""},
        {{"fifo.c"}, "could not open source file \"fifo.c\""},
        {{"zero.c"}, "could not open source file \"zero.c\""},
        {{"incdir.c"}, "could not open source file \"dir.c\""},
        {{"incfifo.c"}, "could not open source file \"fifo.c\""},
        {{"inczero.c"}, "could not open source file \"/dev/zero\""},
        {{"--preinclude", "fifo.c", "x.c"}, "could not open source file \"fifo.c\""},
        {{"--preinclude", "dir.c", "x.c"}, "could not open source file \"dir.c\""},
        {{"-f", "dir", "x.c"}, "Unable to open the command file \"dir\"\n          Is a directory"},
        {{"-f", "fifo", "x.c"}, "Unable to open the command file \"fifo\"\n          not a regular file (a FIFO)"},
        {{"-f", "zero", "x.c"}, "Unable to open the command file \"zero\"\n          not a regular file (a device)"},
    };
    for (const Case& c : cases) {
        QuillcSandbox box;
        WriteInputs(box);
        fs::create_directories(box.Path("dir.c"));
        fs::create_directories(box.Path("dir.xcl"));
        // Mode 0600 lets the owner read it, so a refusal comes from the kind of file and not from
        // its permissions.
        ASSERT_EQ(mkfifo(box.Path("fifo.c").c_str(), 0600), 0);
        ASSERT_EQ(mkfifo(box.Path("fifo.xcl").c_str(), 0600), 0);
        fs::create_symlink("/dev/zero", box.Path("zero.c"));
        fs::create_symlink("/dev/zero", box.Path("zero.xcl"));
        box.Write("incdir.c", "#include \"dir.c\"\n");
        box.Write("incfifo.c", "#include \"fifo.c\"\n");
        box.Write("inczero.c", "#include \"/dev/zero\"\n");
        const auto before = Snapshot(box.Dir());
        // out.i does not exist beforehand, so the snapshot also catches a failed run that creates
        // it.
        std::vector<std::string> args{"--no_wrap_diagnostics", "--preprocess=n", "out.i"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const QuillcResult r = box.Run(args);
        SCOPED_TRACE(c.message);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_TRUE(Has(r.err, c.message)) << r.err;
        EXPECT_EQ(Snapshot(box.Dir()), before);
    }
    // Standard input stays a source.
    QuillcSandbox box;
    box.Write("in.c", "int s;\n");
    std::string out;
    // "-" as the source reads standard input, here in.c. The output must be the bare text, with no
    // line directives added.
    EXPECT_EQ(RunIn(box.Dir(), {Quillc(), "--preprocess=n", "s.i", "-"}, -1, &out, box.Path("in.c")), 0) << out;
    EXPECT_EQ(box.Read("s.i"), "int s;\n");
}

}  // namespace
