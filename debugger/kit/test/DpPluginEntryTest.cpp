/*
 * Drives a framework-built plug-in against a fake kernel module, from load through notifications
 * to unload. The test opens both libraries itself besides letting the kit load them, so the
 * counters and the record it reads are the ones the kit's calls change. The second case loads a
 * plug-in without a kernel side and expects a refusal.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "debugger/kit/DkKit.h"
#include "debugger/kit/test/FakeKernel.h"
#include "platform/DynamicLibrary.h"

namespace {

std::string Fake(const std::string& name) { return std::string(ZT_KIT_FAKES_DIR) + "/" + name + ".so"; }

// Returned by value across the library boundary, so fields and order must match the struct of this
// name in the plug-in.
struct FakeFrameworkCounts {
    int instances, inits, exits, guiStarts, runsStarted, runsStopped, loads, others;
};

class PluginEntry : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        kernel_ = platform::DynamicLibrary::Load(Fake("fake_kernel_2_5"), error);
        ASSERT_TRUE(kernel_);
        // Resetting must precede DkInit: afterwards it would wipe the client list that DkInit
        // fills.
        kernel_->EntryAs<void()>("FakeKernelReset", error)();
        record = kernel_->EntryAs<FakeKernelRecord*()>("FakeKernelRecordOf", error)();
        ASSERT_EQ(DkInit(Fake("fake_kernel_2_5").c_str()), 0);
    }
    void TearDown() override {
        DkExit();
        kernel_.reset();
        DkUnloadKernel();
    }
    FakeFrameworkCounts Counts(platform::DynamicLibrary& plugin) {
        std::string error;
        return plugin.EntryAs<FakeFrameworkCounts()>("FakeFrameworkCountsOf", error)();
    }
    FakeKernelRecord* record = nullptr;

private:
    std::unique_ptr<platform::DynamicLibrary> kernel_;
};

TEST_F(PluginEntry, TableInitNotificationsAndExit) {
    const std::string path = Fake("fake_framework_plugin");
    std::string error;
    auto plugin = platform::DynamicLibrary::Load(path, error);
    ASSERT_TRUE(plugin) << error;
    auto entry = plugin->EntryAs<const DkPluginFunctions_1*()>("PluginApi_3", error);
    ASSERT_EQ(entry(), entry());
    EXPECT_EQ(entry()->GetApiMajorVersion(), 0);
    EXPECT_EQ(entry()->GetApiMinorVersion(), 0);

    // The GUI start comes first here: it makes the object, which Init then reuses, and answers 1
    // whatever the GUI part says.
    EXPECT_EQ(plugin->EntryAs<int()>("IfStartGuiModule", error)(), 1);
    ASSERT_EQ(DkLoadPlugin(path.c_str()), 0);
    FakeFrameworkCounts counts = Counts(*plugin);
    EXPECT_EQ(counts.instances, 1);
    EXPECT_EQ(counts.inits, 1);
    EXPECT_EQ(counts.guiStarts, 1);
    std::vector<DkClientIdentity> identities;
    ASSERT_EQ(DkGetClientIdentities(identities, 4), 2u);
    EXPECT_STREQ(identities[1].name, "DpKernelPlugin");

    // Slot 0 was taken before the plug-in loaded, so its client is in slot 1. Notify is called
    // directly, bypassing the kernel's Broadcast, and four codes should leave four counters at
    // one.
    for (std::uint32_t code : {1u, 0u, 7u, 14u}) record->clients[1]->Notify(code);
    counts = Counts(*plugin);
    EXPECT_EQ(counts.runsStarted, 1);
    EXPECT_EQ(counts.runsStopped, 1);
    EXPECT_EQ(counts.loads, 1);
    EXPECT_EQ(counts.others, 1);

    // The test's own handle keeps the library loaded, so the exit count can still be read after
    // the kit lets go.
    ASSERT_EQ(DkUnloadPlugin(path.c_str()), 0);
    EXPECT_EQ(Counts(*plugin).exits, 1);
    EXPECT_EQ(record->clients[1], nullptr);
}

TEST_F(PluginEntry, AnObjectWithoutKernelPartIsRefused) {
    EXPECT_EQ(DkLoadPlugin(Fake("fake_framework_plugin_nokernel").c_str()), 0xfffe);
    // Two slots with the second null show that the client was registered first and then withdrawn.
    ASSERT_EQ(record->clients.size(), 2u);
    EXPECT_EQ(record->clients[1], nullptr);  // its client does not outlive the refused start
}

}  // namespace
