// Option files named with "-f" and the words of the environment variable.
#include <gtest/gtest.h>

#include "QuillcRun.h"

// Each file holds a different bad word, so the word in the error text tells which file was read.
// "opts" does not exist as written and resolves to opts.xcl. "both" does exist, so it wins and the
// --bad3 of both.xcl never shows up.
TEST(QuillcOptionFiles, FileIsFoundAsWrittenOrWithXcl) {
    QuillcSandbox box;
    box.Write("opts.xcl", "--bad1\n");
    box.Write("both", "--bad2\n");
    box.Write("both.xcl", "--bad3\n");

    const QuillcResult withXcl = box.Run({"-f", "opts", "-x", "a.c"});
    EXPECT_EQ(withXcl.exitCode, 2);
    EXPECT_NE(withXcl.err.find("--bad1 (at line 1 of \"" + box.Path("opts.xcl") + "\")"), std::string::npos)
        << withXcl.err;

    // The name may also be joined to the option: "-fboth" means the same as "-f both".
    const QuillcResult asWritten = box.Run({"-fboth", "-x", "a.c"});
    EXPECT_NE(asWritten.err.find("--bad2 (at line 1 of \"" + box.Path("both") + "\")"), std::string::npos)
        << asWritten.err;
}

TEST(QuillcOptionFiles, MissingFileIsSu007) {
    QuillcSandbox box;
    // One name has no extension and one has; both are reported exactly as typed, without an added
    // ".xcl".
    for (const char* name : {"nothere", "nothere.txt"}) {
        const QuillcResult r = box.Run({"-f", name, "a.c"});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, std::string("\nCommand line error: Unable to open the command file \"") + name +
                             "\"\n          No such file or directory\n");
    }
    // With an extension, ".xcl" is not tried.
    box.Write("x.txt.xcl", "");
    EXPECT_EQ(box.Run({"-f", "x.txt", "a.c"}).exitCode, 2);
}

TEST(QuillcOptionFiles, AFileThatExistsButCannotBeReadIsAnError) {
    QuillcSandbox box;
    // A regular file whose reading fails (also for root).
    const QuillcResult r = box.Run({"-f", "/proc/self/mem", "a.c"});
    EXPECT_EQ(r.exitCode, 2);
    // The reason printed is that of the failed read (EIO), not the "No such file or directory" of
    // a missing file. On Linux, /proc/self/mem opens, but reading it at offset 0 fails because
    // nothing is mapped there.
    EXPECT_EQ(r.err,
              "\nCommand line error: Unable to open the command file \"/proc/self/mem\"\n          Input/output error\n");
}

TEST(QuillcOptionFiles, CommentsQuotesAndNesting) {
    QuillcSandbox box;
    box.Write("outer.xcl",
              "// a line comment --not1\n"
              "/* a block\n comment --not2 */ --w1\n"
              "\"--w 2\" \"--w\"\"3\" \"--w\\\"4\"\n"
              "-f inner\n"
              "--w5\n");
    // No blank follows the comment's end, yet --v2 must still come out as a word of its own.
    box.Write("inner.xcl", "--v1 /* x */--v2\n");
    const QuillcResult r = box.Run({"-f", "outer.xcl", "--last", "a.c"});
    EXPECT_EQ(r.exitCode, 2);
    const std::string outer = box.Path("outer.xcl"), inner = box.Path("inner.xcl");
    EXPECT_EQ(r.err, "\nCommand line error: Unexpected command line arguments:\n"
                     "          --w1 (at line 3 of \"" + outer + "\")\n"
                     "          --w 2 (at line 4 of \"" + outer + "\")\n"
                     "          --w\"3 (at line 4 of \"" + outer + "\")\n"
                     "          --w\"4 (at line 4 of \"" + outer + "\")\n"
                     "          --v1 (at line 1 of \"" + inner + "\")\n"
                     "          --v2 (at line 1 of \"" + inner + "\")\n"
                     "          --w5 (at line 6 of \"" + outer + "\")\n"
                     "          --last\n");
}

// A reader error names the option file and its line, with a marker under the place, as the
// same text in the options environment variable does.
TEST(QuillcOptionFiles, ReaderErrors) {
    QuillcSandbox box;
    box.Write("quote.xcl", "--silent\n-e \"unclosed\n");
    box.Write("comment.xcl", "-e /* unclosed\n");
    // The file names itself without its extension, so the recursion has to be noticed on the file
    // that was found, self.xcl.
    box.Write("self.xcl", "-f self\n");
    // The expected error is put together as echo, then the quoted full path of the option file,
    // then text. The echo holds the faulty line and the marker, which stands under column 4 in
    // each case: the open quote, the start of the comment, or the file name after "-f".
    struct Case {
        const char* file;
        const char* echo;
        const char* text;
    };
    const Case cases[] = {
        {"quote", "\n-e \"unclosed\n   ^\n", ",2  Command line error: Missing closing quote in command file\n"},
        {"comment", "\n-e /* unclosed\n   ^\n", ",1  Command line error: Comment unclosed at end of command file\n"},
        {"self", "\n-f self\n   ^\n", ",1  Command line error: Command file recursion. A request to process \"self\" "
                                    "was found while already processing that file\n"},
    };
    // The console wraps a message at 80 columns, which the folder's name moves.
    const auto unwrapped = [](std::string text) {
        // The pattern is a line break and ten blanks, 11 characters, and becomes one blank. Each
        // pass removes one line break, so the loop ends. The line breaks around the echo are not
        // followed by ten blanks and stay.
        for (std::size_t at; (at = text.find("\n          ")) != std::string::npos;) text.replace(at, 11, " ");
        return text;
    };
    for (const Case& c : cases) {
        const QuillcResult r = box.Run({"-f", c.file, "a.c"});
        EXPECT_EQ(r.exitCode, 2) << c.file;
        EXPECT_EQ(unwrapped(r.err), c.echo + ("\"" + box.Path(std::string(c.file) + ".xcl") + "\"") + c.text);
    }
    // For the variable, the expected text has its name where the path would be, and no echoed line
    // or marker before it.
    const QuillcResult r = box.Run({"a.c"}, {{"ZEDOZE8", "-e \"unclosed"}});
    EXPECT_EQ(r.err, "\n\"ZEDOZE8\",1  Command line error: Missing closing quote in command file\n");
}

TEST(QuillcOptionFiles, TheSameFileTwiceIsReadTwice) {
    QuillcSandbox box;
    box.Write("o.xcl", "-r\n");
    // Reading a file again after it has ended is not recursion. Since -r may occur only once, the
    // error proves that the second "-f o" was really read.
    const QuillcResult r = box.Run({"-f", "o", "-f", "o", "a.c"});
    EXPECT_EQ(r.exitCode, 2);
    // The second occurrence is named, with the line of the file and a marker under the word.
    EXPECT_EQ(r.err, "\n-r\n^\n\"" + box.Path("o.xcl") +
                         "\",1  Command line error: Option can only occur\n          once: --debug/-r\n");
}

TEST(QuillcOptionFiles, EnvironmentWordsComeLastAndMayNameOptionFiles) {
    QuillcSandbox box;
    box.Write("env.xcl", "--from_file\n");
    // The variable's own words are located by its name, and words from a file it names by that
    // file's path. Both follow --first, which has no position.
    const QuillcResult r = box.Run({"--first", "a.c"}, {{"ZEDOZE8", "--from_env -f " + box.Path("env.xcl")}});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "\nCommand line error: Unexpected command line arguments:\n"
                     "          --first\n"
                     "          --from_env (at line 1 of \"ZEDOZE8\")\n"
                     "          --from_file (at line 1 of \"" + box.Path("env.xcl") + "\")\n");
}
