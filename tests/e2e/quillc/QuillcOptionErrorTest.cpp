// Command-line errors: their texts on standard error and exit code 2.
#include <gtest/gtest.h>

#include "QuillcRun.h"

// Compares the whole of standard error, so the wrapping and the indentation of the messages are
// fixed here along with their wording.
TEST(QuillcOptionErrors, AreReportedAsCommandLineErrorsWithExitCode2) {
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    };
    // One character more than the 255 allowed, the shortest name that is refused.
    const std::string longName(256, 'm');
    // No a.c is ever written: these errors come before the source is looked for, otherwise its
    // absence would show in the output. Unexpected arguments are gathered into one message, as the
    // pair --bogus and -q shows. The value of --core is echoed in capitals, z80 as Z80, while
    // those of the two model options are echoed as typed.
    const Case cases[] = {
        {{"-z12", "a.c"}, "\nCommand line error: in \"-z12\":\n          Invalid optimization level: 12\n"},
        {{"-z-1", "a.c"}, "\nCommand line error: in \"-z-1\":\n          Invalid optimization level: -1\n"},
        {{"-s3x", "a.c"}, "\nCommand line error: in \"-s3x\":\n          Invalid optimization level: 3x\n"},
        {{"-z3", "-s3", "a.c"}, "\nCommand line error: Illegal combination\n    -z\n  and\n    -s\n"},
        {{"--bogus", "a.c"}, "\nCommand line error: Unexpected command line arguments:\n          --bogus\n"},
        {{"--bogus", "-q", "a.c"},
         "\nCommand line error: Unexpected command line arguments:\n          --bogus\n          -q\n"},
        {{"--no_cse=1", "a.c"}, "\nCommand line error: in \"--no_cse=1\":\n          Illegal characters\n"},
        {{"-r", "--debug", "a.c"}, "\nCommand line error: Option can only occur once: --debug/-r\n"},
        {{"--core=z80", "a.c"}, "\nCommand line error: in \"--core=z80\":\n          Invalid core argument: Illegal value Z80\n"},
        {{"--core=", "a.c"}, "\nCommand line error: in \"--core=\":\n          Invalid core argument: Value omitted\n"},
        {{"--data_model=L", "a.c"},
         "\nCommand line error: in \"--data_model=L\":\n          Invalid data_model argument: Illegal value L\n"},
        {{"--code_model=", "a.c"},
         "\nCommand line error: in \"--code_model=\":\n          Invalid code_model argument: Value omitted\n"},
        // The value may be the next word, so a forgotten one takes the source's name.
        {{"--code_model", "a.c"},
         "\nCommand line error: in \"--code_model a.c\":\n          Invalid code_model argument: Illegal value a.c\n"},
        {{"--ebk=a", "a.c"}, "\nCommand line error: in \"--ebk=a\":\n          Invalid ebk argument: Illegal value\n"},
        {{"--ec++", "a.c"},
         "\nCommand line error: in \"--ec++\":\n          Embedded C++ is not supported by this product\n"},
        {{"--eec++", "a.c"},
         "\nCommand line error: in \"--eec++\":\n          Extended Embedded C++ is not supported by this product\n"},
        {{"--preprocess=x", "out", "a.c"},
         "\nCommand line error: in \"--preprocess=x out\":\n          illegal flag: x\n"},
        {{"-lCQ", "out", "a.c"}, "\nCommand line error: in \"-lCQ out\":\n          illegal flag(s): 'Q'\n"},
        {{"--public_equ", "FOO=bar", "a.c"},
         "\nCommand line error: in \"--public_equ FOO=bar\":\n          Expected an integer: 'bar'\n"},
        // Refused during the parse, before "no_wrap_diagnostics" could apply: the long word wraps.
        {{"--no_wrap_diagnostics", "--module_name", longName, "a.c"},
         "\nCommand line error: in \"--module_name\n          " + longName +
             "\":\n          Parameter cannot have more than 255 characters\n"},
        {{"-o", "-x", "a.c"},
         "\nCommand line error: The parameter to the command line option \"-o\" was \"-x\",\n"
         "          which has an initial \"-\". If that is desired, use an initial \"---\"\n"
         "          instead\n"},
        {{"a.c", "-l"}, "\nCommand line error: Option requires a separate parameter: -l\n"},
        {{"a.c", "--IDE2"}, "\nCommand line error: Unexpected command line arguments:\n          --IDE2\n"},
    };
    // One box serves all cases, since none of them writes a file the next could trip over.
    QuillcSandbox box;
    for (const Case& c : cases) {
        const QuillcResult r = box.Run(c.arguments);
        // Names the failing case by its first argument, so every case needs at least one. Some
        // share it, such as the two that begin with --bogus; the expected text tells those apart.
        SCOPED_TRACE(c.arguments.front());
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, c.err);
        // Nothing goes to standard output, not even a summary.
        EXPECT_EQ(r.out, "");
    }
}

TEST(QuillcOptionErrors, IllegalCombinationsNameBothSides) {
    QuillcSandbox box;
    const QuillcResult strict = box.Run({"--strict_ansi", "-e", "a.c"});
    EXPECT_EQ(strict.exitCode, 2);
    // rfind with position 0 can match only at the very start, so this is a test for a prefix.
    // Together with the search for the ending below, it leaves open which other options are listed
    // between -e and --strict_ansi.
    EXPECT_EQ(strict.err.rfind("\nCommand line error: Illegal combination\n    Any combination of\n       -e\n", 0), 0u)
        << strict.err;
    EXPECT_NE(strict.err.find("\n  and\n    --strict_ansi\n"), std::string::npos);

    const QuillcResult warnings = box.Run({"--no_warnings", "--warnings_are_errors", "a.c"});
    EXPECT_EQ(warnings.exitCode, 2);
    // --remarks is listed although it was not given: the message names the whole group that
    // excludes --no_warnings, not just the member used.
    EXPECT_EQ(warnings.err,
              "\nCommand line error: Illegal combination\n    Any combination of\n       --remarks\n"
              "       --warnings_are_errors\n  and\n    --no_warnings\n");
}

TEST(QuillcOptionErrors, AnOptionInTheEnvironmentAndOnTheCommandLineIsRefused) {
    QuillcSandbox box;
    const QuillcResult r = box.Run({"--core=sam8x", "a.c"}, {{"ZEDOZE8", "--core=sam8"}});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "\n\"ZEDOZE8\",1  Command line error: Option can only occur once: --core\n");
}

TEST(QuillcOptionErrors, ZeroOrTwoSourceFilesAreFatal) {
    QuillcSandbox box;
    // Neither file exists, so the count is checked before any is opened. The second list shows
    // that --silent does not hide a fatal error. The vector type is spelled out because the loop
    // cannot deduce a type from nested braces.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"a.c", "b.c"}, std::vector<std::string>{"--silent"}}) {
        const QuillcResult r = box.Run(arguments);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err,
                  "\nFatal error[Su001]: There must be exactly one source file\nFatal error detected, aborting.\n");
    }
}

TEST(QuillcOptionErrors, AnUnknownDiagnosticTagIsAnErrorThatDoesNotStopTheSetUp) {
    QuillcSandbox box;
    // The source exists here because set-up continues past these errors, unlike in the tests
    // above.
    box.Write("a.c", "int x;\n");
    const QuillcResult r = box.Run({"--diag_error=Xx123,Su999", "--diag_suppress", "Su001", "a.c"});
    EXPECT_EQ(r.exitCode, 2);
    // Both unknown tags are reported, in the order given, and each is dropped by itself. Only the
    // start is compared, so what follows is left open, but the exit code is still 2.
    EXPECT_EQ(r.err.rfind("\nCommand line error: Diagnostic tag \"Xx123\" does not exist, discarded\n"
                          "\nCommand line error: Diagnostic tag \"Su999\" does not exist, discarded\n",
                          0),
              0u)
        << r.err;
}
