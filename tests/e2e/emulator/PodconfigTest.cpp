/*
 * Runs podconfig twice against a stub of the vendor's library, once with the stub only in places
 * that must be ignored and once with it beside the program. The stub's calls show in the file
 * named by PODCONFIG_CALLS.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/ToolRun.h"

namespace {

namespace fs = std::filesystem;

TEST(Podconfig, TheVendorsDialogIsCalledOnlyFromTheInstallationFolder) {
    e2e::Folder box("podconfig");
    const std::string calls = box.Path("calls.txt");
    // Planted in the working folder and on the library path: never loaded.
    fs::copy_file(VENDOR_STUB, box.Path("RODUdirURO.so"));
    fs::copy_file(VENDOR_STUB, box.Path("RODUdirURO.DLL"));
    auto r = e2e::Run({.argv = {e2e::ToolPath("podconfig")},
                       .dir = box.Dir(),
                       .set = {{"LD_LIBRARY_PATH", box.Dir()}, {"PODCONFIG_CALLS", calls}},
                       .splitErr = true});
    // A missing dialog is reported on the error stream only; the exit code remains 0.
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.err.find("not available"), std::string::npos) << r.err;
    EXPECT_FALSE(box.Exists("calls.txt"));

    // Installed beside the program: called once, whatever the arguments.
    fs::create_directory(box.Path("bin"));
    // The program itself is copied too, since its own folder decides where the library is looked
    // for.
    fs::copy_file(e2e::ToolPath("podconfig"), box.Path("bin/podconfig"));
    fs::copy_file(VENDOR_STUB, box.Path("bin/RODUdirURO.so"));
    r = e2e::Run({.argv = {box.Path("bin/podconfig"), "-x", "anything"},
                  .dir = box.Dir(),
                  .set = {{"PODCONFIG_CALLS", calls}},
                  .splitErr = true});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(box.Read("calls.txt"), "called\n");
}

}  // namespace
