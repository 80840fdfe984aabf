/*
 * Generates an assembler source that declares and calls each routine, then runs the kit's
 * assembler and linker on it inside a folder box and hands back the raw binary they leave there.
 * The tests index into that image, so the CALLs keep the caller's order and nothing stands before
 * them.
 */
#include "tests/e2e/toolkit/RoutineCalls.h"

#include "tests/e2e/ToolRun.h"

namespace e2e {

std::vector<std::uint8_t> LinkRoutineCalls(const std::string& folder, const std::vector<std::string>& routines,
                                           std::string& failure) {
    const Folder box(folder);
    std::string driver = "        NAME    driver\n";
    for (const std::string& name : routines) driver += "        EXTERN  " + name + "\n";
    driver += "        RSEG    CSTART:CODE\n";
    for (const std::string& name : routines) driver += "        CALL    " + name + "\n";
    driver += "        END\n";
    box.Write("driver.msa", driver);
    const std::string kit = DistDir() + "/sam8/";
    const RunResult assembled =
        Run({.argv = {ToolPath("quilla"), "driver.msa", "-v3", "-o", "driver.r18"}, .dir = box.Dir()});
    const RunResult linked = Run({.argv = {ToolPath("joinex"), "driver.r18", kit + "lib/clsam8xriss.r18", "-f",
                                           kit + "config/lnksam8.xcl", "-Fraw-binary", "-o", "p.bin"},
                                  .dir = box.Dir()});
    // The linker has run by now even if assembling failed, so the failure text joins both tools'
    // output, the assembler's first.
    if (assembled.code != 0 || linked.code != 0) {
        failure = assembled.out + linked.out;
        return {};
    }
    const std::string bytes = box.Read("p.bin");
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace e2e
