/*
 * Checks the registry that finds components by name and the position history with its back and
 * forward steps. Both are lookups by name in process-wide tables: components are entered and
 * removed by explicit calls, while a history enters itself when constructed and leaves when
 * destroyed. The tests therefore end with the name unknown again.
 */
#include <gtest/gtest.h>

#include "ide/framework/gui/IfComponentRegistry.h"
#include "ide/framework/gui/IfPositionHistory.h"

namespace {

struct Component : IfUnknown {
    void* QueryInterface(const IfGuid& iid) override { return iid == IfEditorViewCLSID() ? this : nullptr; }
    // The count is fixed because the test's components live on the stack and must not be deleted
    // by a release.
    unsigned long AddRef() override { return 1; }
    unsigned long Release() override { return 1; }
};

TEST(IfComponentRegistry, RegisterLookupUnregister)
{
    Component first, second;
    EXPECT_EQ(IfComponentRegistry::Lookup("Debugger"), nullptr);
    IfComponentRegistry::Unregister("Debugger");
    IfComponentRegistry::Register("Debugger", &first);
    IfComponentRegistry::Register("Debugger", &second);
    EXPECT_EQ(IfComponentRegistry::Lookup("Debugger"), &second);
    // Registering null is ignored and does not remove the entry; that takes Unregister.
    // Registering a second component, as above, replaces the first.
    IfComponentRegistry::Register("Debugger", nullptr);
    EXPECT_EQ(IfComponentRegistry::Lookup("Debugger"), &second);
    EXPECT_EQ(IfComponentRegistry::Lookup("debugger"), nullptr);
    IfComponentRegistry::Unregister("Debugger");
    EXPECT_EQ(IfComponentRegistry::Lookup("Debugger"), nullptr);
}

TEST(IfComponentRegistry, EditorClassIds)
{
    EXPECT_EQ(IfScribepadCLSID().data1, 0xA33CFF51u);
    EXPECT_EQ(IfEditorViewCLSID().data4[7], 0x2Bu);
    EXPECT_EQ(IfScribepadPlugInCLSID().data2, 0x7AD3u);
    EXPECT_EQ(IfEditorViewPlugInCLSID().data3, 0x4C89u);
    EXPECT_FALSE(IfScribepadCLSID() == IfEditorViewCLSID());
}

// A history over line numbers; 0 is no position.
struct LineHistory : IfPositionHistoryTempl<int> {
    LineHistory() : IfPositionHistoryTempl<int>("Lines") {}
    Handle CapturePosition() override { return std::make_shared<int>(line); }
    void GoToPosition(const Handle& h) override { line = *h; }
    int line = 0;
};

TEST(IfPositionHistory, BackForwardAndNewPositionDropsForward)
{
    EXPECT_EQ(IfPositionHistoryDB::Instance().GetHistory("Lines"), nullptr);
    {
        LineHistory h;
        EXPECT_EQ(IfPositionHistoryDB::Instance().GetHistory("Lines"), &h);
        h.line = 0;
        h.AddPosition();  // no position: nothing recorded
        EXPECT_FALSE(h.CanGoBack());
        for (int line : {10, 20, 30}) {
            h.line = line;
            h.AddPosition();
        }
        h.line = 40;
        h.GoBack();
        EXPECT_EQ(h.line, 30);
        h.GoBack();
        EXPECT_EQ(h.line, 20);
        EXPECT_TRUE(h.CanGoForward());
        h.GoForward();
        EXPECT_EQ(h.line, 30);
        // Recording at a place reached by stepping back and forward cuts off whatever lay ahead.
        h.AddPosition();
        EXPECT_FALSE(h.CanGoForward());
        h.Clear();
        EXPECT_FALSE(h.CanGoBack());
    }
    EXPECT_EQ(IfPositionHistoryDB::Instance().GetHistory("Lines"), nullptr);
}

}  // namespace
