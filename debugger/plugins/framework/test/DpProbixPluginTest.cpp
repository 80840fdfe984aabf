// The plug-in framework's two deliveries of a kernel notification: at once on the GUI thread,
// queued from any other thread and handed over by the idle chore, a run of one code once; the
// handler runs with the queue unlocked.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "debugger/kit/DkNotify.h"
#include "debugger/plugins/framework/DpProbixPlugin.h"
#include "debugger/plugins/framework/DpWindowFactoryBase.h"

// This test is the plug-in library; the host's entries never ask it for its object.
DpPlugin* DpGetPluginInstance() { return nullptr; }

namespace {

class Recorder : public DpProbixPlugin {
public:
    void OnNotifyGui(std::uint32_t code) override {
        gui.push_back(code);
        if (code == 17) {
            // Waits for another thread's notification, as a handler that waits for the kernel's
            // thread does: with the queue locked this would never end.
            std::thread other([] { DkDispatchNotification(18); });
            other.join();
        }
    }
    void OnIdle() override { ++idles; }

    std::vector<std::uint32_t> gui;
    int idles = 0;
};

void FromOtherThread(std::initializer_list<std::uint32_t> codes) {
    std::thread thread([codes] {
        for (std::uint32_t code : codes) DkDispatchNotification(code);
    });
    thread.join();
}

TEST(DpProbixPlugin, NotificationsOnTheGuiThreadGoAtOnceOthersThroughTheIdleChore) {
    Recorder plugin;
    DkDispatchNotification(3);
    EXPECT_EQ(plugin.gui, (std::vector<std::uint32_t>{3}));
    EXPECT_FALSE(plugin.DoIdleWork());  // nothing was queued
    EXPECT_EQ(plugin.idles, 1);

    plugin.gui.clear();
    FromOtherThread({4, 4, 4, 9});
    EXPECT_TRUE(plugin.gui.empty());
    EXPECT_TRUE(plugin.DoIdleWork());
    EXPECT_EQ(plugin.gui, (std::vector<std::uint32_t>{4}));
    EXPECT_FALSE(plugin.DoIdleWork());
    EXPECT_EQ(plugin.gui, (std::vector<std::uint32_t>{4, 9}));

    plugin.gui.clear();
    FromOtherThread({4, 9, 4, 0, 8});
    while (plugin.DoIdleWork()) {
    }
    EXPECT_EQ(plugin.gui, (std::vector<std::uint32_t>{4, 9, 4, 0, 8}));
}

TEST(DpProbixPlugin, AHandlerMayWaitForAnotherThreadsNotification) {
    Recorder plugin;
    FromOtherThread({17});
    EXPECT_TRUE(plugin.DoIdleWork());  // 18 arrived while 17 was handled
    EXPECT_FALSE(plugin.DoIdleWork());
    EXPECT_EQ(plugin.gui, (std::vector<std::uint32_t>{17, 18}));
}

TEST(DpProbixPlugin, WindowFactoriesAreDeletedInOrder) {
    static std::vector<int> deleted;
    struct Factory : DpWindowFactoryBase {
        explicit Factory(int n) : n(n) {}
        ~Factory() override { deleted.push_back(n); }
        int n;
    };
    Recorder plugin;
    plugin.DeleteWindowFactories();  // an empty list
    plugin.AddWindowFactory(new Factory(1));
    plugin.AddWindowFactory(new Factory(2));
    EXPECT_EQ(plugin.WindowFactoryCount(), 2u);
    plugin.DeleteWindowFactories();
    EXPECT_EQ(deleted, (std::vector<int>{1, 2}));
    EXPECT_EQ(plugin.WindowFactoryCount(), 0u);
}

}  // namespace
