// The breakpoint dialog's Trigger page offscreen, over the trigger descriptors: the type it
// shows, the descriptor typing makes, changes and drops, and the refusal of a location outside
// the code zone.
#include "debugger/emulator/TriggerBreakpointPage.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "debugger/emulator/TriggerBreakpoints.h"
#include "debugger/gui/windows/test/QtTestApp.h"
#include "ide/framework/gui/IfReporter.h"

namespace {

// The dialog's side, recording the page's reports.
struct Server : BfDialogServer {
    void SetDescriptor(std::int32_t change, BfUserBreakpointDescr* d) override {
        changes.push_back(change);
        if (change == kCreated) {
            owned.reset(d);
            given = d;
        }
    }
    BfUserBreakpointDescr* GetDescriptor() override { return given; }
    std::vector<std::int32_t> changes;
    BfUserBreakpointDescr* given = nullptr;
    std::unique_ptr<BfUserBreakpointDescr> owned;
};

struct Prompts : platform::Reporter {
    Prompts() : previous(IfInstallReporter(this)) {}
    ~Prompts() override { IfInstallReporter(previous); }
    Answer Ask(const Prompt& prompt) override {
        seen.push_back(prompt);
        return Answer::Ok;
    }
    std::vector<Prompt> seen;
    platform::Reporter* previous;
};

TEST(TriggerBreakpointPage, ShowsTheKindAndMakesChangesAndDropsTheDescriptor) {
    QtTestApp::App();
    TriggerBreakpointPage stopPage(false);
    Server server;
    stopPage.SetServer(&server);
    stopPage.OnSetActive();
    EXPECT_EQ(stopPage.Caption(), "Trigger");
    EXPECT_EQ(stopPage.findChild<QLineEdit*>("14011")->text().toStdString(), "TriggerStop");
    EXPECT_TRUE(stopPage.findChild<QLineEdit*>("14011")->isReadOnly());
    ASSERT_NE(stopPage.findChild<QPushButton*>("14001"), nullptr);

    // The first character makes a stop descriptor; more characters change it.
    QTest::keyClicks(stopPage.Location(), "main");
    ASSERT_FALSE(server.changes.empty());
    EXPECT_EQ(server.changes.front(), BfDialogServer::kCreated);
    EXPECT_EQ(server.changes.back(), BfDialogServer::kChanged);
    auto* made = dynamic_cast<TriggerBreakpointDescr*>(server.given);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->role, TriggerBreakpoint::kStop);
    EXPECT_EQ(made->locationText, "main");
    EXPECT_EQ(made->GetText(), "TriggerStop @ main");
    EXPECT_EQ(stopPage.GetDescriptor(), made);

    // Emptied: the descriptor is given back and forgotten.
    stopPage.Location()->selectAll();
    QTest::keyClick(stopPage.Location(), Qt::Key_Delete);
    EXPECT_EQ(server.changes.back(), BfDialogServer::kReleased);
    EXPECT_EQ(stopPage.GetDescriptor(), nullptr);

    // An existing breakpoint's descriptor shows its own kind, whatever page shows it.
    TriggerBreakpointDescr existing(TriggerBreakpoint::kStart, "Code:0x0110");
    existing.SetModified(false);
    Server holding;
    holding.given = &existing;
    stopPage.SetServer(&holding);
    stopPage.OnSetActive();
    EXPECT_EQ(stopPage.TypeField()->text().toStdString(), "TriggerStart");
    EXPECT_EQ(stopPage.Location()->text().toStdString(), "Code:0x0110");
    EXPECT_TRUE(stopPage.IsStartPage());
    // Unchanged, it passes without a check.
    Prompts prompts;
    EXPECT_TRUE(stopPage.OnApply());
    EXPECT_TRUE(prompts.seen.empty());
}

TEST(TriggerBreakpointPage, RefusesALocationOutsideTheCodeZone) {
    QtTestApp::App();
    Prompts prompts;
    TriggerBreakpointPage page(true);
    Server server;
    page.SetServer(&server);
    page.OnSetActive();
    page.editLocation = [](std::string& location) {
        EXPECT_EQ(location, "");
        location = "Bank0:0x20";
        return true;
    };
    page.findChild<QPushButton*>("14001")->click();
    EXPECT_EQ(page.Location()->text().toStdString(), "Bank0:0x20");
    ASSERT_NE(page.GetDescriptor(), nullptr);
    EXPECT_FALSE(page.OnApply());
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.seen[0].text, "Cannot set a trigger breakpoint in Bank0 zone. Only code zone is allowed.");
    EXPECT_EQ(prompts.seen[0].caption, "Invalid breakpoint");
    EXPECT_EQ(prompts.seen[0].icon, platform::Reporter::Icon::Information);
    EXPECT_NE(page.GetDescriptor(), nullptr) << "the page stays on it";
}

}  // namespace
