// The output files of a run are deleted during the set-up, and never an input.
#include <gtest/gtest.h>

#include <cstdlib>

#include "QuillcRun.h"

TEST(QuillcOutputFiles, StaleObjectAndListFilesAreDeletedEvenWhenTheCompilationFails) {
    QuillcSandbox box;
    // The syntax error keeps the compiler from writing a new object file, so a missing main.r18
    // later can only mean that the stale one was deleted.
    box.Write("main.c", "int x = ;\n");
    ASSERT_EQ(std::system(("mkdir " + box.Path("lists")).c_str()), 0);
    // The first run's outputs are main.r18, listing.lst and lists/main.s18. obj.r18 becomes an
    // output only in the second run, and keep.txt in neither.
    for (const char* stale : {"main.r18", "listing.lst", "lists/main.s18", "obj.r18", "keep.txt"})
        box.Write(stale, "stale");

    const QuillcResult defaults = box.Run({"-l", "listing", "-lA", "lists", "main.c"});
    EXPECT_EQ(defaults.exitCode, 2);
    EXPECT_FALSE(box.Exists("main.r18"));
    // The compiler list file is written after errors too: it shows them.
    EXPECT_NE(box.Read("listing.lst").find("Error[Pe"), std::string::npos);
    EXPECT_FALSE(box.Exists("lists/main.s18"));
    EXPECT_TRUE(box.Exists("obj.r18"));

    // "obj" gets the extension .r18, so the deletion must work on the completed name.
    box.Run({"-o", "obj", "main.c"});
    EXPECT_FALSE(box.Exists("obj.r18"));
    EXPECT_TRUE(box.Exists("keep.txt"));
    EXPECT_EQ(box.Read("main.c"), "int x = ;\n");
}

TEST(QuillcOutputFiles, PreprocessorOutputsGoAndPreprocessOnlyKeepsTheObjectFile) {
    QuillcSandbox box;
    box.Write("main.c", "int x = ;\n");
    for (const char* stale : {"main.r18", "main.i", "deps.d", "other.d"})
        box.Write(stale, "stale");

    box.Run({"--preprocess=n", "", "main.c"});
    // main.i held "stale" before, so this text was written by the run. Preprocessing does not
    // parse the declaration, so its syntax error does not matter here.
    EXPECT_EQ(box.Read("main.i"), "int x = ;\n");
    EXPECT_TRUE(box.Exists("main.r18"));

    // With "=c" the compilation goes on after preprocessing, which makes main.r18 an output again.
    // It is deleted, and the syntax error prevents a new one. "deps" is completed to deps.d, while
    // other.d stays because files go by name and not by extension.
    box.Run({"--dependencies=m", "deps", "--preprocess=c", "main.i", "main.c"});
    EXPECT_FALSE(box.Exists("deps.d"));
    EXPECT_FALSE(box.Exists("main.r18"));
    EXPECT_TRUE(box.Exists("other.d"));
}

TEST(QuillcOutputFiles, AnOutputThatIsAnInputIsRefusedAndNothingIsDeleted) {
    QuillcSandbox box;
    box.Write("x.c", "int x;\n");
    box.Write("y.c", "int y;\n");
    box.Write("opts.xcl", "-r\n");
    box.Write("x.r18", "stale");
    // output and input are the two names as the message spells them: the output as typed, the
    // input as it was found.
    struct Case {
        std::vector<std::string> arguments;
        std::string output;
        std::string input;
    };
    // The second case shows that files are compared and not spellings: "./x.c" and the source "x",
    // completed to x.c, are the same file. Option files count as inputs too and are reported with
    // their full path, even when "-f" comes after the output option.
    const Case cases[] = {
        {{"-o", "x.c", "x.c"}, "x.c", "x.c"},
        {{"-o", "./x.c", "x"}, "./x.c", "x.c"},
        {{"-l", "y.c", "y.c"}, "y.c", "y.c"},
        {{"-f", "opts", "-o", "opts.xcl", "y.c"}, "opts.xcl", box.Path("opts.xcl")},
        {{"--diagnostics_tables=y.c", "y.c"}, "y.c", "y.c"},
        {{"--preprocess=n", "x.c", "x.c"}, "x.c", "x.c"},
        {{"--dependencies", "opts.xcl", "-f", "opts", "x.c"}, "opts.xcl", box.Path("opts.xcl")},
    };
    for (const Case& c : cases) {
        // Without this option a long sandbox path would wrap the message and the exact comparison
        // would fail.
        std::vector<std::string> arguments{"--no_wrap_diagnostics"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const QuillcResult r = box.Run(arguments);
        SCOPED_TRACE(c.output);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "\nCommand line error: The output file \"" + c.output + "\" is an input of this compilation (\"" +
                             c.input + "\"); nothing was deleted\n");
    }
    EXPECT_EQ(box.Read("x.c"), "int x;\n");
    EXPECT_EQ(box.Read("y.c"), "int y;\n");
    EXPECT_EQ(box.Read("opts.xcl"), "-r\n");
    // x.r18 is the default object file in the last case, where the dependency output is the one
    // refused. That it survives shows that all outputs are checked before the first deletion.
    EXPECT_EQ(box.Read("x.r18"), "stale");
}

TEST(QuillcOutputFiles, TheObjectFileIsNeverWrittenToTheStandardOutput) {
    QuillcSandbox box;
    box.Write("x.c", "int x;\n");
    const QuillcResult result = box.Run({"-o", "-", "x.c"});
    EXPECT_EQ(result.exitCode, 2);
    // A zero byte in the output would be a sign of binary object data among the text.
    EXPECT_EQ(result.out.find('\0'), std::string::npos);
    EXPECT_NE((result.out + result.err).find("The object file cannot go to the standard output"),
              std::string::npos)
        << result.out << result.err;
    EXPECT_FALSE(box.Exists("-"));
}

// Project files hand their tools names written with backslashes: quillc reads and writes them
// as the folders they name, for the source, the include folders, a file read first and every
// output.
TEST(QuillcOutputFiles, NamesWrittenWithBackslashesNameFolders) {
    QuillcSandbox box;
    // "inc" has to come before "inc/sub", because mkdir does not create missing parent folders.
    for (const char* folder : {"src", "inc", "inc/sub", "obj", "lists", "deps"})
        ASSERT_EQ(std::system(("mkdir " + box.Path(folder)).c_str()), 0);
    // V comes from the folder given with -I and W from the file read first, so the compilation
    // succeeds only if both names are resolved. There is no top-level "sub" folder: sub\first.h
    // has to be found through inc.
    box.Write("src/p.c", "#include \"v.h\"\nint f(void) { return V + W; }\n");
    box.Write("inc/v.h", "#define V 3\n");
    box.Write("inc/sub/first.h", "#define W 4\n");

    const QuillcResult run = box.Run({"src\\p.c", "-o", "obj\\", "-I", "inc\\", "--preinclude", "sub\\first.h",
                                      "-la", "lists\\", "--dependencies=m", "deps\\"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    // A name that ends in a backslash is a folder, and the file name in it is made from the
    // source: p.c gives obj/p.r18.
    EXPECT_TRUE(box.Exists("obj/p.r18"));
    EXPECT_TRUE(box.Exists("lists/p.s18"));
    ASSERT_TRUE(box.Exists("deps/p.d"));
    EXPECT_NE(box.Read("deps/p.d").find("v.h"), std::string::npos) << box.Read("deps/p.d");
}
