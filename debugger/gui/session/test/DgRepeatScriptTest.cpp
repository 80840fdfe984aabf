/*
 * Checks the shell script that repeats a debugging session. Quoting and the script's path are
 * tested on their own; the long test then assembles and links an example, writes the script from a
 * filled-in session, replaces its placeholder and lets sh run it, judging by the output. Its build
 * steps depend on one another, so a failed one ends the test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "debugger/gui/session/DgRepeatScript.h"
#include "tests/e2e/ToolRun.h"

namespace {

// sh itself is the oracle of the quoting: what it reads back is the text.
TEST(DgRepeatScript, EveryTextReachesTheShellUnchanged) {
    const std::vector<std::string> texts = {
        "plain",
        "",
        "it's",
        "a \"quoted\" word",
        "$HOME and $(id) and `id`",
        "%1 %PATH%",
        "a & b; c | d > e",
        "two  blanks\tand a tab",
        "back\\slash",
        "line\nend",
        "'''",
        "*.c ?",
        "!history",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // The text is an argument of the '%s' format, not the format itself, so its percent signs
        // and backslashes print as they are. No line end is added, which lets the output be
        // compared exactly.
        const auto r = e2e::Run({.argv = {"sh", "-c", "printf '%s' " + DgShellQuote(text)}, .splitErr = true});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, text);
    }
}

// Only the last extension of the file name gives way: app.v2.dni keeps its .v2. A dot in a folder
// name does not count, so /p.d/app merely gets the ending appended.
TEST(DgRepeatScript, TheScriptLiesBesideTheSettingsFile) {
    const std::pair<const char*, const char*> cases[] = {
        {"/p/app.dni", "/p/app.probix.sh"},
        {"/p/app.v2.dni", "/p/app.v2.probix.sh"},
        {"/p.d/app", "/p.d/app.probix.sh"},
        {"C:\\p\\app.dni", "C:\\p\\app.probix.sh"},
    };
    for (const auto& [settings, script] : cases) EXPECT_EQ(DgRepeatScriptPath(settings), script) << settings;
}

// The script of a session, its placeholder replaced as its remark says, run by sh: probixbat runs
// the program in the simulator and prints what it printed, from a folder whose name holds every
// character the shell would take for its own.
TEST(DgRepeatScript, TheScriptRepeatsTheSessionThroughTheBatchDebugger) {
    e2e::Folder box{"repeat-script"};
    const std::string odd = box.Path("it's \"$HOME\" %1% & `id`; a b");
    std::filesystem::create_directory(odd);
    const std::string kit = e2e::DistDir() + "/sam8/";
    std::filesystem::copy_file(std::string(ZT_SOURCE_DIR) + "/examples/hello/hello.msa", odd + "/hello.msa");
    std::filesystem::copy_file(kit + "config/iosam8.ddf", odd + "/iosam8.ddf");
    auto r = e2e::Run({.argv = {e2e::ToolPath("quilla"), "hello.msa", "-r"}, .dir = odd, .unset = {"ZEDOZE8"}});
    ASSERT_EQ(r.code, 0) << r.out;
    r = e2e::Run({.argv = {e2e::ToolPath("joinex"), "hello.r18", "clsam8ss.r18", "-I" + kit + "lib/", "-f",
                           kit + "config/lnksam8.xcl", "-s", "__program_start", "-rt", "-o", "hello.d18"},
                  .dir = odd,
                  .unset = {"ZEDOZE8"}});
    ASSERT_EQ(r.code, 0) << r.out;
    box.Write("start.mac", "execUserSetup() { __message \"set up\"; }\n");

    DgRepeatSession session;
    session.installDir = e2e::DistDir();
    session.toolkitDir = e2e::DistDir() + "/sam8";
    session.processor = e2e::ToolPath("coredesc.so");
    session.driver = e2e::ToolPath("mimicdrv.so");
    session.setupMacros = {"", box.Path("start.mac")};
    session.backend = {"--core", "sam8", "-d", "sim", "-p", odd + "/iosam8.ddf"};
    // The second name holds a line end: written out raw, its rest would stand on a line of its own
    // and be run as a command.
    session.plugins = {e2e::DistDir() + "/common/bin/mimicbatch.so", "evil\nrm -rf /"};
    std::string reason;
    const std::string settings = odd + "/project.dni";
    ASSERT_TRUE(DgWriteRepeatScript(settings, session, reason)) << reason;
    const std::string script = odd + "/project.probix.sh";
    struct stat st {};
    ASSERT_EQ(::stat(script.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);

    std::ifstream in(script);
    std::string text(std::istreambuf_iterator<char>(in), {});
    // A line end in a remark stays in the remark.
    EXPECT_NE(text.find("#    evil rm -rf /\n"), std::string::npos) << text;
    const std::string placeholder = "<libsupport_plugin>";
    text.replace(text.find(placeholder), placeholder.size(), "../../common/bin/mimicbatch.so");
    // The temporary stream is closed at the end of this statement, so the whole text is on disk
    // before sh reads it.
    std::ofstream(script) << text;

    // Started from another folder than the script's own, so the script cannot rely on the current
    // folder being its own.
    r = e2e::Run({.argv = {"sh", script, odd + "/hello.d18"}, .dir = box.Dir(), .splitErr = true});
    EXPECT_EQ(r.code, 0) << r.err << text;
    EXPECT_NE(r.out.find("Hi!\n"), std::string::npos) << r.out << r.err;
    EXPECT_NE(r.err.find("set up\n"), std::string::npos) << r.err;
    // Matches both "Error" and "error".
    EXPECT_EQ(r.err.find("rror"), std::string::npos) << r.err;
}

TEST(DgRepeatScript, AScriptThatCannotBeWrittenIsReported) {
    e2e::Folder box{"repeat-script"};
    std::string reason;
    EXPECT_FALSE(DgWriteRepeatScript(box.Path("no/such/folder/project.dni"), DgRepeatSession{}, reason));
    EXPECT_FALSE(reason.empty());
}

}  // namespace
