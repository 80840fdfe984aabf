#include "QuillcRun.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

QuillcResult QuillcSandbox::Run(const std::vector<std::string>& arguments,
                                const std::map<std::string, std::string>& environment) const {
    const std::string program = e2e::ToolPath("quillc");
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const e2e::RunResult run =
        e2e::Run({.argv = argv, .dir = Dir(), .unset = {"ZEDOZE8"}, .set = environment, .splitErr = true});
    if (run.code < 0) throw std::runtime_error("cannot start " + program);
    return QuillcResult{run.code, run.out, run.err};
}

e2e::RunResult QuillcSandbox::Tool(const std::string& name, std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), e2e::ToolPath(name));
    return e2e::Run({.argv = arguments, .dir = Dir(), .unset = {"ZEDOZE8"}});
}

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
    if (build.code != 0) return build;
    return e2e::Run({.argv = {box.Path("host")}, .dir = box.Dir()});
}

TargetRun LinkAndRun(const QuillcSandbox& box, const std::string& object, const std::string& core,
                     const std::string& library, const std::string& cycles) {
    const std::string kit = e2e::DistDir() + "/sam8/";
    const std::string bin = e2e::DistDir() + "/common/bin/";
    TargetRun result;
    // Stack sizes are hexadecimal.
    result.link = e2e::Run({.argv = {e2e::ToolPath("joinex"), object, library, "-I" + kit + "lib/", "-f",
                                     kit + "config/lnksam8.xcl", "-D_CSTACKN_SIZE=0", "-D_CSTACK2_SIZE=40",
                                     "-D_CSTACK_SIZE=0", "-s", "__program_start", "-rt", "-o", "p.d18"},
                            .dir = box.Dir(),
                            .unset = {"ZEDOZE8"}});
    if (result.link.code != 0) return result;
    result.run = e2e::Run({.argv = {bin + "probixbat", e2e::ToolPath("coredesc.so"), e2e::ToolPath("mimicdrv.so"),
                                    box.Path("p.d18"), "--plugin", bin + "mimicbatch.so", "--silent", "--cycles", cycles,
                                    "--backend", "--core", core, "-d", "sim", "-p",
                                    kit + "config/io" + core + ".ddf"},
                           .dir = box.Dir(),
                           .splitErr = true});
    return result;
}

std::string NumberPrinter() {
    std::string text =
        "int putchar(int c);\n"
        "void showbit(long v, long b) { if (v & b) putchar(49); else putchar(48); }\n"
        "void number(long v) {\n";
    for (int k = 0; k < 32; ++k) {
        char line[40];
        std::snprintf(line, sizeof line, "    showbit(v, 0x%lxL);\n", 1ul << k);
        text += line;
    }
    return text + "    putchar(10);\n}\n";
}
