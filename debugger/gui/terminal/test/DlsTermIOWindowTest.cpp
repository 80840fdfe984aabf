// The Terminal I/O window and its input provider over the real handler, offscreen: output the
// target writes on the kernel's thread shows in the window; a read that finds no input prompts,
// and a line typed into the input field reaches the target.
#include <gtest/gtest.h>

#include <QTest>

#include <filesystem>
#include <fstream>
#include <thread>

#include "debugger/gui/terminal/DlsTermIOInputProvider.h"
#include "debugger/gui/terminal/DlsTermIOMfcView.h"
#include "debugger/gui/windows/test/QtTestApp.h"
#include "debugger/plugins/libsupport/DlsTarget.h"
#include "ide/framework/gui/IfIdleChore.h"

namespace fs = std::filesystem;

namespace {

struct Target : DlsTarget {
    bool Init(DlsGeneric&) override { return true; }
    void Shutdown() override {}
    void DeliverInput(const char* bytes, std::size_t count) override { delivered.append(bytes, count); }
    std::string delivered;
};

struct Terminal {
    Terminal() {
        auto t = std::make_unique<Target>();
        target = t.get();
        handler.SetTarget(std::move(t));
        view = std::make_unique<DlsTermIOMfcView>(handler, settings, keeper);
        DlsTermIOInputProviderImpl::Window window;
        window.exists = [this] { return view != nullptr; };
        window.open = [this] { view->show(); };
        window.prompt = [this](bool needed) { view->Prompt(needed); };
        window.takeFirstCharacter = [this] { return view->TakeFirstCharacter(); };
        window.showFileInput = [this](const std::string& bytes) {
            view->Input()->setText(QString::fromStdString(bytes));
        };
        window.message = [this](const std::string& text) { messages.push_back(text); };
        provider = std::make_unique<DlsTermIOInputProviderImpl>(handler, settings, keeper, window);
        view->SetProvider(provider.get());
        view->resize(400, 300);
        view->show();
    }
    DlsTermIOHandler handler;
    DlsTermIOSettings settings;
    DlsInputKeeper keeper;
    Target* target = nullptr;
    std::unique_ptr<DlsTermIOMfcView> view;
    std::unique_ptr<DlsTermIOInputProviderImpl> provider;
    std::vector<std::string> messages;
};

TEST(DlsTermIOWindow, ShowsTheOutputAndHandsATypedLineToTheWaitingRead) {
    QtTestApp::App();
    Terminal t;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(t.view.get()));
    std::thread kernel([&] { t.handler.WriteOutput("Hi!\n", 4); });
    kernel.join();
    EXPECT_EQ(t.view->Output()->toPlainText(), "");  // shown by the timer, on the GUI thread
    t.view->ShowPending();
    EXPECT_EQ(t.view->Output()->toPlainText(), "Hi!\n");

    // The target reads a line on the kernel thread and waits; the user types one.
    char buffer[8] = {};
    std::atomic<bool> read{false};
    std::thread reader([&] {
        if (t.handler.ReadInput(buffer, 1)) return;
        read = t.handler.WaitForInput();
    });
    while (!t.provider->InputNeeded()) std::this_thread::yield();
    IfIdleChore::IdleTime(0);  // the prompt
    EXPECT_EQ(t.view->Title(), DlsTermIOMfcView::kInputNeededTitle);
    QTest::keyClicks(t.view->Input(), "abc");
    QTest::keyClick(t.view->Input(), Qt::Key_Return);
    EXPECT_EQ(t.view->Input()->text(), "");
    EXPECT_EQ(t.view->Title(), DlsTermIOMfcView::kTitle);
    IfIdleChore::IdleTime(0);  // the typed line goes to the handler, which delivers it
    reader.join();
    EXPECT_TRUE(read);
    EXPECT_EQ(t.target->delivered, "abc\n");
    EXPECT_FALSE(t.provider->InputNeeded());

    fs::path dir = fs::path(ZT_DIST_DIR).parent_path() / "screens";
    fs::create_directories(dir);
    t.view->ShowPending();
    EXPECT_TRUE(t.view->grab().save(QString::fromStdString((dir / "debug-terminal-io.png").string())));
}

TEST(DlsTermIOWindow, FileInputSkipsEmptyLinesAndFallsBackToTheKeyboard) {
    QtTestApp::App();
    Terminal t;
    fs::path dir = fs::path(ZT_TEST_BINARY_DIR) / "termio";
    fs::create_directories(dir);
    fs::path file = dir / "input.txt";
    std::ofstream(file) << "one\n\n\ntwo\n";
    t.settings.SetInputSource(DlsTermIOSettings::kFile);
    t.settings.SetFilename(file.string());
    char buffer[8] = {};
    // A read served at once from the file: one non-empty line per request.
    ASSERT_TRUE(t.handler.ReadInput(buffer, 4));
    EXPECT_EQ(std::string(buffer, 4), "one\n");
    ASSERT_TRUE(t.handler.ReadInput(buffer, 4));
    EXPECT_EQ(std::string(buffer, 4), "two\n");
    // The end of the file: the source becomes the keyboard and the user is told.
    EXPECT_FALSE(t.handler.ReadInput(buffer, 1));
    IfIdleChore::IdleTime(0);
    ASSERT_EQ(t.messages.size(), 1u);
    EXPECT_EQ(t.messages[0], "Terminal I/O : Reached the end of input file.\nChanging input mode to keyboard.");
    EXPECT_EQ(t.settings.InputSource(), DlsTermIOSettings::kKeyboard);

    // A file that cannot be opened says so with its name.
    t.settings.SetInputSource(DlsTermIOSettings::kFile);
    t.settings.SetFilename((dir / "missing.txt").string());
    EXPECT_FALSE(t.handler.ReadInput(buffer, 1));
    IfIdleChore::IdleTime(0);
    ASSERT_EQ(t.messages.size(), 2u);
    EXPECT_NE(t.messages[1].find("Can't open file " + (dir / "missing.txt").string()), std::string::npos);
}

TEST(DlsTermIOWindow, DirectModeHandsOnOneKeyAndWithoutAModeNothingIsDelivered) {
    QtTestApp::App();
    Terminal t;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(t.view.get()));
    t.settings.SetInputMode(DlsTermIOSettings::kDirectKeyboard);
    char buffer[2];
    EXPECT_FALSE(t.handler.ReadInput(buffer, 1));
    IfIdleChore::IdleTime(0);  // prompt
    IfIdleChore::IdleTime(0);  // the field is empty: a key is awaited
    EXPECT_TRUE(t.keeper.AwaitingKey());
    QTest::keyClick(t.view->Input(), Qt::Key_X);
    EXPECT_EQ(t.target->delivered, "x");
    EXPECT_FALSE(t.keeper.AwaitingKey());

    t.settings.SetInputMode(0);
    EXPECT_FALSE(t.handler.ReadInput(buffer, 1));
    IfIdleChore::IdleTime(0);
    QTest::keyClicks(t.view->Input(), "yz");
    QTest::keyClick(t.view->Input(), Qt::Key_Return);
    IfIdleChore::IdleTime(0);
    EXPECT_EQ(t.target->delivered, "x");
}

// The window keeps at most 16,000 characters: the oldest text goes up to a line end after the
// first 2,000, and a burst longer than that leaves its tail from a line start.
TEST(DlsTermIOWindow, TheOutputControlKeepsItsLimitAtLineStarts) {
    QtTestApp::App();
    Terminal t;
    // Below the handler's own limit, so that the window alone decides what it keeps.
    const std::string line = std::string(99, 'x') + "\n";
    for (int i = 0; i < 118; ++i) t.handler.WriteOutput(line.data(), line.size());
    t.view->ShowPending();
    EXPECT_EQ(t.view->Output()->toPlainText().size(), 11800);
    std::string last;
    for (int i = 0; i < 45; ++i) last += std::string(99, 'y') + "\n";
    t.handler.WriteOutput(last.data(), last.size());
    t.view->ShowPending();
    QString shown = t.view->Output()->toPlainText();
    EXPECT_EQ(shown.size(), 11800 - 2100 + 4500);  // cut after the line end that follows character 2,000
    EXPECT_TRUE(shown.startsWith(QString(99, 'x') + "\n"));
    EXPECT_TRUE(shown.endsWith(QString(99, 'y') + "\n"));

    Terminal burst;
    std::string big;
    for (int i = 0; i < 200; ++i) big += std::string(99, char('a' + i % 26)) + "\n";
    burst.handler.WriteOutput(big.data(), big.size());
    burst.view->ShowPending();
    QString tail = burst.view->Output()->toPlainText();
    EXPECT_LE(tail.size(), DlsTermIOMfcView::kOutputLimit);
    EXPECT_TRUE(tail.endsWith(QString(99, char('a' + 199 % 26)) + "\n"));
    EXPECT_EQ(tail.size() % 100, 0);  // whole lines only

    // A reset with ShowReset on puts the marker on a line of its own.
    burst.settings.SetShowReset(true);
    burst.handler.Reset();
    burst.view->ShowPending();
    EXPECT_TRUE(burst.view->Output()->toPlainText().endsWith("\n<Target Reset>\n"));
}

TEST(DlsTermIOWindow, ControlCodesGoWithTheInputOrToTheAwaitedKey) {
    QtTestApp::App();
    Terminal t;
    std::unique_ptr<QMenu> menu = t.view->BuildControlCodeMenu();
    QAction* etx = menu->findChild<QAction*>("55303");
    ASSERT_NE(etx, nullptr);
    EXPECT_EQ(etx->text(), "(0x03) ETX");
    EXPECT_EQ(menu->findChild<QAction*>("55331")->text(), "(0x1f) US");
    // Buffered: kept with the typed input, handed on with it.
    char buffer[4];
    EXPECT_FALSE(t.handler.ReadInput(buffer, 1));
    etx->trigger();
    IfIdleChore::IdleTime(0);  // prompt
    IfIdleChore::IdleTime(0);  // the kept input goes to the waiting read
    EXPECT_EQ(t.target->delivered, "\x03");
    // Direct: only while a key is awaited; EOF sends 0xFF.
    t.settings.SetInputMode(DlsTermIOSettings::kDirectKeyboard);
    menu->findChild<QAction*>("55332")->trigger();
    EXPECT_EQ(t.target->delivered, "\x03");
    EXPECT_FALSE(t.handler.ReadInput(buffer, 1));
    IfIdleChore::IdleTime(0);
    IfIdleChore::IdleTime(0);
    ASSERT_TRUE(t.keeper.AwaitingKey());
    menu->findChild<QAction*>("55332")->trigger();
    EXPECT_EQ(t.target->delivered, "\x03\xff");
}

}  // namespace
