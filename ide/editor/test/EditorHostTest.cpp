// The editor in a test host: a C file opened in an editor window, edited by keys and commands,
// saved, changed on disk, split and printed, offscreen.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPageLayout>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <memory>
#include <QClipboard>
#include <QDir>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "common/resources/ResString.h"
#include "ide/editor/EdArgVarExpander.h"
#include "ide/editor/EdMfcView.h"
#include "ide/editor/EdPackage.h"
#include "ide/editor/EdPrompt.h"
#include "ide/editor/EdResources.h"
#include "ide/editor/EdSplitterWnd.h"
#include "ide/editor/core/EdFileIO.h"
#include "ide/framework/gui/IfDocManager.h"
#include "ide/framework/gui/IfGuiModule.h"
#include "ide/framework/gui/IfGuiResources.h"
#include "ide/framework/gui/IfHelpLauncher.h"
#include "ide/framework/gui/IfMessageBox.h"

namespace {

// The application lives from the first test to the last and goes before the statics do.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "scribepad_host_test";
        static char* argv[] = {name, nullptr};
        // The module keeps its settings in the user's option storage: a scratch one here.
        static char config[] = "/tmp/edconfigXXXXXX";
        ::setenv("XDG_CONFIG_HOME", ::mkdtemp(config), 1);
        app_ = std::make_unique<QApplication>(argc, argv);
        DbuCheckFrameworkVersion(EdRes::EnglishTexts());
        EdRes::RegisterMenus(DbuGetResourceInstance());
        // No box ever blocks a test: questions nobody scripted answer their first button.
        EdPrompt::SetAsk([](const std::string&, uint32_t) -> int { return IF_IDOK; });
    }
    void TearDown() override
    {
        IfGuiResources::RemoveModule(DbuGetResourceInstance());
        app_.reset();
        std::system((std::string("rm -rf ") + std::getenv("XDG_CONFIG_HOME")).c_str());
    }

private:
    std::unique_ptr<QApplication> app_;
};
[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

constexpr const char* kSource =
    "/* blink.c: toggles a port pin */\n"
    "#include <ioSAM8.h>\n"
    "\n"
    "static int counter = 0x10;\n"
    "\n"
    "int main(void)\n"
    "{\n"
    "  while (1) {\n"
    "    P0 ^= 1;       // toggle\n"
    "    counter++;\n"
    "  }\n"
    "  return 0;\n"
    "}\n";

struct Host : ::testing::Test {
    Host()
    {
            EdGetEditorSettings().SetDefaults();
        EdEditorSettings& s = EdGetEditorSettings();
        s.Set(EdEditorSettings::ShowLineNumbers, 1);
        s.Set(EdEditorSettings::LineBreakUsage, 2);  // keep the line ends a file was read with
        s.Set(EdEditorSettings::BodyIndent, 2);
        char folder[] = "/tmp/edhostXXXXXX";
        dir = ::mkdtemp(folder);
        path = dir + "/blink.c";
        WriteAll(path, kSource);
        auto document = std::make_unique<EdMfcDocument>();
        std::string error;
        EXPECT_TRUE(document->OnOpenDocument(path, error)) << error;
        window = std::make_unique<EdSplitterWnd>(std::move(document));
        window->resize(640, 360);
        window->show();
        view = window->View(0);
        view->setFocus();
        QApplication::processEvents();
    }
    ~Host() override
    {
        window.reset();
        EdGetEditorSettings().SetDefaults();
        std::system(("rm -rf " + dir).c_str());
    }
    EdTextBufferW& Buffer() { return window->Document().Buffer(); }
    // What the screen shows of the view once pending repaints are done, and a drawing of the
    // whole view made afresh: equal when every repaint covered what changed.
    QImage Shown()
    {
        QApplication::processEvents();
        const QPoint at = view->viewport()->mapTo(window.get(), QPoint(0, 0));
        return QGuiApplication::primaryScreen()
            ->grabWindow(window->winId(), at.x(), at.y(), view->viewport()->width(), view->viewport()->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    QImage Fresh() { return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    static int Differences(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size())
            return -1;
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    }
    std::string dir, path;
    std::unique_ptr<EdSplitterWnd> window;
    EdMfcView* view = nullptr;
};

TEST_F(Host, ColoursNumbersBookmarksAndAScreenshot)
{
    EXPECT_EQ(Buffer().LanguageKind(), 1);
    EXPECT_GT(view->MarginsWidth(), 5 * view->CharWidth());
    std::vector<EdLineRun> runs;
    EdString display;
    ASSERT_TRUE(view->Logic().BuildLineRuns(5, {}, runs, display));
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs[0].style, kEdTokKeyword);  // "int"
    ASSERT_TRUE(view->Logic().BuildLineRuns(0, {}, runs, display));
    EXPECT_EQ(runs[0].style, kEdTokBlockComment);
    view->Logic().MoveCaretTo(8, 0, false);
    view->ToggleBookmark();
    EXPECT_EQ(window->Document().BookmarkLines(), std::vector<unsigned>{8});
    view->Logic().MoveCaretTo(0, 0, false);
    ASSERT_TRUE(view->NextBookmark());
    EXPECT_EQ(view->Logic().Caret().line, 8u);
    QDir().mkpath(ZT_TEST_SCREENS);
    const QImage shot = window->grab().toImage();
    EXPECT_TRUE(shot.save(QString(ZT_TEST_SCREENS) + "/editor.png"));
    // Some pixels carry a style colour (blue directive, green number): the text is coloured.
    bool coloured = false;
    for (int y = 0; y < shot.height() && !coloured; ++y)
        for (int x = view->MarginsWidth(); x < shot.width() && !coloured; ++x) {
            const QColor c = shot.pixelColor(x, y);
            coloured = c.blue() > 150 && c.red() < 100;
        }
    EXPECT_TRUE(coloured);
}

TEST_F(Host, ScrollingMovesWhatIsDrawnAndPaintsOnlyWhatItUncovers)
{
    // What the window shows after typing past the right edge and scrolling down (pixels moved,
    // strips painted, bars set when idle) is what a fresh drawing of the view gives.
    for (int i = 0; i < 30; ++i)
        Buffer().Replace(Buffer().Length(), 0, L"int filler_" + std::to_wstring(i) + L" = 0;\r");
    view->Logic().SetCaretToOffset(Buffer().LineStart(3) + Buffer().LineLength(3), false);
    QApplication::processEvents();
    auto shown = [&] { return Shown(); };
    auto fresh = [&] { return Fresh(); };
    const int columns = view->viewport()->width() / view->CharWidth();
    for (int i = 0; i < columns; ++i)
        QTest::keyClick(view, static_cast<char>('a' + i % 26));
    EXPECT_EQ(Differences(shown(), fresh()), 0);
    const int textColumns = (view->viewport()->width() - view->MarginsWidth()) / view->CharWidth();
    EXPECT_EQ(view->horizontalScrollBar()->value(), static_cast<int>(view->Logic().Caret().column) - textColumns + 2);
    // The text keeps to its grid over a long run: ink in the last typed character's cell left
    // of the caret, none in the two cells right of it.
    const QImage drawn = fresh();
    const int caretX = view->MarginsWidth() + (textColumns - 2) * view->CharWidth();
    auto ink = [&](int x0, int x1) {
        for (int y = 3 * view->LineHeight(); y < 4 * view->LineHeight(); ++y)
            for (int x = x0; x < x1; ++x)
                if (qGray(drawn.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    EXPECT_TRUE(ink(caretX - view->CharWidth(), caretX));
    EXPECT_FALSE(ink(caretX + 2, caretX + 2 * view->CharWidth()));
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Differences(shown(), fresh()), 0);
    EXPECT_EQ(view->verticalScrollBar()->value(), 5);
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(Differences(shown(), fresh()), 0);
    EXPECT_EQ(view->horizontalScrollBar()->value(), 0);
}

TEST_F(Host, TheViewPaintsEachOfItsPixels)
{
    // The viewport is opaque to the window system: whatever it leaves unpainted shows stale
    // memory. Drawn over two different grounds, the two drawings must not differ anywhere:
    // margins with their separators, text, shaded area right of the margin column, rows past
    // the last line.
    auto drawnOver = [&](QColor ground) {
        QImage image(view->viewport()->size(), QImage::Format_RGB32);
        image.fill(ground);
        view->viewport()->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image;
    };
    EdEditorSettings& s = EdGetEditorSettings();
    for (const int rightMargin : {0, 1}) {
        s.Set(EdEditorSettings::ShowRightMargin, rightMargin);
        s.Set(EdEditorSettings::RightMarginPos, 20);
        const QImage magenta = drawnOver(Qt::magenta), green = drawnOver(Qt::green);
        EXPECT_EQ(Differences(magenta, green), 0) << "right margin shown: " << rightMargin;
    }
}

TEST_F(Host, AnEditRepaintsOnlyTheRowsItChanged)
{
    // Records what the window is asked to paint.
    struct Recorder : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } recorder;
    view->viewport()->installEventFilter(&recorder);
    const int rowHeight = view->LineHeight(), width = view->viewport()->width();
    auto rows = [&](int first, int last) { return QRegion(0, first * rowHeight, width, (last - first + 1) * rowHeight) & view->viewport()->rect(); };
    auto lastLine = [&] { return static_cast<int>(Buffer().LineCount()) - 1; };
    auto edit = [&](auto&& action) {
        QApplication::processEvents();
        recorder.painted = QRegion();
        action();
        const QImage shown = Shown();
        const QRegion painted = recorder.painted;  // before the fresh drawing paints it all
        EXPECT_EQ(Differences(shown, Fresh()), 0);
        return painted;
    };
    // A character typed inside "static int counter = 0x10;": its row, margins included.
    view->Logic().SetCaretToOffset(Buffer().LineStart(3) + 10, false);
    EXPECT_EQ(edit([&] { QTest::keyClick(view, 'x'); }), rows(3, 3));
    EXPECT_EQ(edit([&] { QTest::keyClick(view, Qt::Key_Backspace); }), rows(3, 3));
    // A new line moves every line below it, and their numbers: to the last line, and on undo
    // to the row the last line leaves.
    const QRegion split = edit([&] { QTest::keyClick(view, Qt::Key_Return); });
    EXPECT_EQ(split, rows(3, lastLine()));
    const QRegion joined = edit([&] { view->Undo(); });
    EXPECT_EQ(joined, rows(3, lastLine() + 1));
    // Opening a comment recolours the lines it swallows; closing it again restores them.
    view->Logic().SetCaretToOffset(Buffer().LineStart(5), false);
    EXPECT_EQ(edit([&] { QTest::keyClicks(view, "/*"); }), rows(5, lastLine()));
    EXPECT_EQ(edit([&] { view->Undo(); }), rows(5, lastLine()));
    view->viewport()->removeEventFilter(&recorder);
}

TEST_F(Host, TypingIndentsAndUndoReachesTheSavedState)
{
    // Typed at the end of "  while (1) {": the new line is indented, the brace aligned.
    view->Logic().SetCaretToOffset(Buffer().LineStart(7) + Buffer().LineLength(7), false);
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, "wait();");
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, "}");
    EXPECT_EQ(Buffer().LineText(8), L"    wait();");
    EXPECT_EQ(Buffer().LineText(9), L"  }");
    EXPECT_TRUE(window->Document().IsModified());
    EXPECT_EQ(window->Document().Title(), "blink.c *");
    for (int i = 0; i < 20 && window->Document().IsModified(); ++i)
        view->Undo();
    EXPECT_FALSE(window->Document().IsModified());
    EXPECT_EQ(window->Document().Title(), "blink.c");
    std::string original = kSource;
    std::replace(original.begin(), original.end(), '\n', '\r');
    EXPECT_EQ(EdEncodeUtf8(Buffer().Text()), original);
    view->Redo();
    EXPECT_TRUE(window->Document().IsModified());
}

TEST_F(Host, BlockCommentReplaceAllAndSaveKeepTheLineEnds)
{
    view->Logic().SetCaretToOffset(Buffer().LineStart(8), false);
    view->Logic().SetCaretToOffset(Buffer().LineStart(10), true);
    ASSERT_TRUE(view->CommentBlock(true));
    EXPECT_EQ(Buffer().LineText(8), L"//    P0 ^= 1;       // toggle");
    EXPECT_EQ(Buffer().LineText(9), L"//    counter++;");
    ASSERT_TRUE(view->ReplaceAll("counter", "ticks"));
    EXPECT_EQ(Buffer().LineText(3), L"static int ticks = 0x10;");
    std::string error;
    ASSERT_TRUE(window->Document().OnSaveDocument("", error)) << error;
    const std::string saved = ReadAll(path);
    EXPECT_EQ(saved.find('\r'), std::string::npos);  // read with line feeds, written with line feeds
    EXPECT_NE(saved.find("static int ticks = 0x10;\n"), std::string::npos);
    EXPECT_FALSE(window->Document().IsModified());
    // A failed "save as" leaves the document where it was, its bookmark where it was, and an
    // existing file it was to replace untouched.
    window->Document().ToggleBookmark(9);
    Buffer().Replace(0, 0, L"// edited\r");
    EXPECT_FALSE(window->Document().OnSaveDocument(dir + "/missing/b.c", error));
    EXPECT_EQ(window->Document().PathName(), path);
    EXPECT_EQ(window->Document().BookmarkLines(), std::vector<unsigned>{10});
    const std::string other = dir + "/other.c";
    WriteAll(other, "keep me\n");
    ::chmod(dir.c_str(), 0500);
    if (::geteuid() != 0) {
        EXPECT_FALSE(window->Document().OnSaveDocument(other, error));
        EXPECT_EQ(ReadAll(other), "keep me\n");
    }
    ::chmod(dir.c_str(), 0700);
}

TEST_F(Host, AnOutsideChangeReloadsAnUnmodifiedDocument)
{
    WriteAll(path, "int x;\rint y;\r");  // old Mac line ends
    struct timespec later[2] = {{0, UTIME_NOW}, {time(nullptr) + 5, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), later, 0);
    window->Document().CheckFile();
    EXPECT_EQ(Buffer().LineCount(), 3u);
    EXPECT_EQ(Buffer().LineText(1), L"int y;");
    EXPECT_FALSE(window->Document().IsModified());
    std::string error;
    ASSERT_TRUE(window->Document().OnSaveDocument("", error));
    EXPECT_EQ(ReadAll(path), "int x;\rint y;\r");
}

TEST_F(Host, SplitViewsShowOneDocument)
{
    ASSERT_TRUE(window->Split());
    EXPECT_FALSE(window->Split());
    EdMfcView* second = window->View(1);
    second->setFocus();
    second->Logic().SetCaretToOffset(0, false);
    QTest::keyClicks(second, "// top\r");
    EXPECT_EQ(Buffer().LineText(0), L"// top");
    // The first view's caret followed the insertion above it.
    EXPECT_EQ(view->Logic().CaretOffset(), 0u);
    view->Logic().SetCaretToOffset(Buffer().Length(), false);
    EXPECT_EQ(view->Logic().OffsetToDisplay(view->Logic().CaretOffset()).line, Buffer().LineCount() - 1);
}

TEST_F(Host, ClipboardAndPrinting)
{
    view->Logic().SetCaretToOffset(Buffer().LineStart(3), false);
    view->Logic().SetCaretToOffset(Buffer().LineStart(4), true);
    ASSERT_TRUE(view->Copy());
    EXPECT_EQ(QApplication::clipboard()->text(), "static int counter = 0x10;\n");
    view->Logic().SetCaretToOffset(0, false);
    ASSERT_TRUE(view->Paste());
    EXPECT_EQ(Buffer().LineText(0), L"static int counter = 0x10;");
    for (int i = 0; i < 11; ++i) {
        view->Logic().SetCaretToOffset(0, false);
        view->Logic().SetCaretToOffset(static_cast<EdOffset>(i + 1), true);
        view->Copy();
    }
    ASSERT_EQ(EdMfcView::ClipboardHistory().size(), 10u);
    EXPECT_EQ(EdMfcView::ClipboardHistory().back().size(), 11u);
    const std::string pdf = dir + "/blink.pdf";
    ASSERT_TRUE(view->PrintToPdf(pdf));
    EXPECT_EQ(ReadAll(pdf).substr(0, 5), "%PDF-");
}

TEST(EdPrintLayoutTest, RatiosRoundHalfDownAndPagesHoldTheLineEnds)
{
    struct Case {
        int printerDpi, screenDpi, ratio;
    };
    const Case cases[] = {{1200, 96, 12}, {600, 96, 6}, {144, 96, 1}, {150, 96, 2}, {96, 96, 1}, {72, 96, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(EdPrintLayout::Compute({9600, 9600}, c.printerDpi, c.printerDpi, c.screenDpi, c.screenDpi, 16, 0, true, true).hRatio, c.ratio)
            << c.printerDpi;
    // 1000 screen pixels high: 1000 - 100 margins - 2 lines of header - 2 of footer = 836, 52 lines.
    const EdPrintLayout layout = EdPrintLayout::Compute({12000, 12000}, 1200, 1200, 96, 96, 16, 103, true, true);
    EXPECT_EQ(layout.printableWidth, 1000);
    EXPECT_EQ(layout.printableHeight, 836);
    EXPECT_EQ(layout.linesPerPage, 52);
    EXPECT_EQ(layout.pages, 2);  // 104 lines
    EXPECT_EQ(EdPrintLayout::Compute({12000, 12000}, 1200, 1200, 96, 96, 16, 104, true, true).pages, 3);
    EXPECT_EQ(EdPrintLayout::Compute({12000, 12000}, 1200, 1200, 96, 96, 16, 0, true, true).pages, 1);
}

TEST_F(Host, PrintedPagesAreTheOnesThePreviewShows)
{
    for (int i = 0; i < 150; ++i)
        Buffer().Replace(Buffer().Length(), 0, L"int filler_" + std::to_wstring(i) + L" = 0;\r");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFileName(QString::fromStdString(dir + "/layout.pdf"));
    const QRect paint = printer.pageLayout().paintRectPixels(printer.resolution());
    const EdPrintLayout layout = EdPrintLayout::Compute(paint.size(), printer.resolution(), printer.resolution(), view->logicalDpiX(),
                                                        view->logicalDpiY(), view->LineHeight(), Buffer().LineCount() - 1, true, true);
    ASSERT_GT(layout.pages, 1);
    bool selectionOnly = false;
    QPrintPreviewWidget preview(&printer);
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [&](QPrinter* p) { EXPECT_TRUE(view->Print(*p, selectionOnly)); });
    preview.updatePreview();
    EXPECT_EQ(preview.pageCount(), layout.pages);
    // A selection of a few lines fits on one page.
    view->Logic().SetCaretToOffset(Buffer().LineStart(3) + 4, false);
    view->Logic().SetCaretToOffset(Buffer().LineStart(12) + 2, true);
    selectionOnly = true;
    preview.updatePreview();
    EXPECT_EQ(preview.pageCount(), 1);
    // The same pages reach a PDF file.
    ASSERT_TRUE(view->Print(printer, false));
    const std::string pdf = ReadAll(dir + "/layout.pdf");
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_NE(pdf.find("/Count " + std::to_string(layout.pages)), std::string::npos);
}

TEST_F(Host, TheMarginsAreComponentsSideBySide)
{
    const int numbers = 5 * view->CharWidth() + 6;
    ASSERT_EQ(view->MarginsWidth(), 16 + 1 + numbers);  // marker margin, separator, line numbers
    EXPECT_EQ(view->PrintedMarginsWidth(), numbers);     // the marker margin is not printed
    const EdBarCompList& bars = view->Margins();
    EdBarComp* marker = bars.At(0);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(bars.At(15), marker);
    EXPECT_NE(bars.At(16), marker);
    EXPECT_EQ(bars.At(16 + numbers), bars.At(16));
    EXPECT_EQ(bars.At(17 + numbers), nullptr);
    auto cursorAt = [&](int x) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 5), view->viewport()->mapToGlobal(QPointF(x, 5)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        return view->viewport()->cursor().shape();
    };
    EXPECT_EQ(cursorAt(5), Qt::ArrowCursor);
    EXPECT_EQ(cursorAt(view->MarginsWidth() + 20), Qt::IBeamCursor);
    // Over selected text the arrow, since a press there drags the selection; right of it, and
    // once the selection is gone, the I-beam again.
    view->Logic().MoveCaretTo(0, 3, false);
    view->Logic().MoveCaretTo(0, 9, true);
    EXPECT_EQ(cursorAt(view->MarginsWidth() + 5 * view->CharWidth()), Qt::ArrowCursor);
    EXPECT_EQ(cursorAt(view->MarginsWidth() + 12 * view->CharWidth()), Qt::IBeamCursor);
    EXPECT_EQ(cursorAt(5), Qt::ArrowCursor);
    view->Logic().MoveCaretTo(0, 3, false);
    EXPECT_EQ(cursorAt(view->MarginsWidth() + 5 * view->CharWidth()), Qt::IBeamCursor);
    EdGetEditorSettings().Set(EdEditorSettings::ShowBookmarks, 0);
    EdEditorSettings::NotifyChanged();
    EXPECT_EQ(view->MarginsWidth(), numbers);  // no separator for a single component
    EdGetEditorSettings().Set(EdEditorSettings::ShowLineNumbers, 0);
    EdEditorSettings::NotifyChanged();
    EXPECT_EQ(view->MarginsWidth(), 0);
    EXPECT_EQ(view->Margins().At(0), nullptr);
}

TEST_F(Host, F1AsksForHelpAtTheWordOrForTheTopic)
{
    struct Files : IfContextHelpFileDB {
        int GetHelpFiles(const std::string&, std::list<std::string>& files) override
        {
            files.push_back("editor.chm");
            return 1;
        }
        void GetAllHelpFiles(std::list<std::string>& files) override { files.push_back("editor.chm"); }
    } files;
    struct Viewer : IfHelpViewer {
        std::vector<std::string>* asked = nullptr;
        bool ShowKeyword(const std::string&, const std::string& keyword) override
        {
            asked->push_back("keyword " + keyword);
            return true;
        }
        bool ShowTopic(const std::string&, const std::string& topic) override
        {
            asked->push_back("topic " + topic);
            return true;
        }
    };
    std::vector<std::string> asked;
    auto viewer = std::make_unique<Viewer>();
    viewer->asked = &asked;
    IfHelpLauncher::Instance().SetViewer(std::move(viewer));
    const EdOffset line3 = Buffer().LineStart(3);  // "static int counter = 0x10;"
    auto help = [&](EdOffset anchor, EdOffset caret) {
        view->Logic().SetCaretToOffset(anchor, false);
        view->Logic().SetCaretToOffset(caret, true);
        QTest::keyClick(view, Qt::Key_F1);
    };
    help(line3 + 13, line3 + 13);                         // inside a word
    help(line3 + 18, line3 + 18);                         // right after it
    help(line3, line3 + 6);                               // a selection
    help(Buffer().LineStart(8) + 1, Buffer().LineStart(8) + 1);  // between two blanks
    EdDialogRunner::Set([](QDialog& dialog) {
        QTest::keyClick(&dialog, Qt::Key_F1);
        return static_cast<int>(QDialog::Rejected);
    });
    view->OnCmdMsg(EdRes::kCmdFind);
    EdDialogRunner::Set(nullptr);
    IfHelpLauncher::Uninitialize();
    EXPECT_EQ(asked, (std::vector<std::string>{"keyword counter", "keyword counter", "keyword static", "topic ED_WND_VIEW_EDITOR",
                                               "topic ED_DLG_FIND"}));
}

TEST_F(Host, TheModuleAddsItsTemplateWhileItRuns)
{
    const size_t before = IfDocManager::Instance().Templates().size();
    IfGuiModuleHandle module = IfLoadGuiModule(ZT_DIST_DIR "/common/bin/scribepad.so");
    ASSERT_NE(module, nullptr);
    ASSERT_EQ(IfDocManager::Instance().Templates().size(), before + 1);
    std::unique_ptr<QWidget> opened(IfDocManager::Instance().Templates().back()->OpenDocumentFile(path));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->metaObject()->className(), std::string("EdSplitterWnd"));
    opened.reset();
    IfFreeGuiModule(module);
    EXPECT_EQ(IfDocManager::Instance().Templates().size(), before);
}

TEST_F(Host, ArgumentVariablesOfTheActiveWindow)
{
    struct Case {
        const char* name;
        std::string value;
    };
    EdArgVarExpander expander;
    view->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(EdMfcView::ActiveView(), view);
    view->Logic().SetCaretToOffset(Buffer().LineStart(6), false);  // a selection made upwards
    view->Logic().SetCaretToOffset(Buffer().LineStart(4), true);
    const Case cases[] = {{"$FILE_PATH$", path}, {"$FILE_FNAME$", "blink.c"}, {"$FILE_DIR$", dir}, {"$CUR_LINE$", "7"}};
    for (const Case& c : cases) {
        std::string text = c.name;
        EXPECT_TRUE(expander.Expand(text)) << c.name;
        EXPECT_EQ(text, c.value);
    }
    std::string other = "$PROJ_DIR$";
    EXPECT_FALSE(expander.Expand(other));
    EdArgVarExpander::Active root{"/a.c", 0}, untitled{"", 0};
    std::string folder = "$FILE_DIR$";
    EXPECT_TRUE(EdArgVarExpander::ExpandFor(&root, folder));
    EXPECT_EQ(folder, "/");
    EXPECT_FALSE(EdArgVarExpander::ExpandFor(&untitled, folder));
}

TEST_F(Host, MarginDragsSelectWholeLines)
{
    const int x = 4;
    auto rowY = [&](int line) { return (line - view->FirstLine()) * view->LineHeight() + view->LineHeight() / 2; };
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(x, rowY(9)));
    QMouseEvent move(QEvent::MouseMove, QPointF(x, rowY(4)), QPointF(x, rowY(4)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(x, rowY(4)));
    // From line 9 up to line 4: lines 4 to 9, the caret at the start of line 4.
    EXPECT_EQ(view->Logic().CaretOffset(), Buffer().LineStart(4));
    EXPECT_EQ(view->Logic().AnchorOffset(), Buffer().LineStart(10));
    // Shift+click below the selection extends it to the start of that line.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(x, rowY(11)));
    EXPECT_EQ(view->Logic().AnchorOffset(), Buffer().LineStart(4));
    EXPECT_EQ(view->Logic().CaretOffset(), Buffer().LineStart(11));
}

TEST_F(Host, OverwriteModeReplacesCharacters)
{
    view->Logic().SetCaretToOffset(Buffer().LineStart(3), false);
    QTest::keyClick(view, Qt::Key_Insert);
    QTest::keyClicks(view, "extern");
    QTest::keyClick(view, Qt::Key_Insert);
    EXPECT_EQ(Buffer().LineText(3), L"extern int counter = 0x10;");
    EXPECT_FALSE(EdMfcView::OverwriteMode());
}

}  // namespace
