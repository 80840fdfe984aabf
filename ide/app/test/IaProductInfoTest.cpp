// The product information's listing over a tree of its own, and the splash window's life.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>

#include "common/resources/ResString.h"
#include "ide/app/IaProductInfo.h"
#include "ide/app/IaResources.h"

namespace {

namespace fs = std::filesystem;

// Creates the one QApplication that the widgets in both tests need, on the offscreen platform so
// no display is required, then loads the texts and module resources. TearDown destroys it after
// the last test, while the program is still running.
class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Static because QApplication keeps references to argc and argv, which must remain valid
        // for as long as it lives.
        static int argc = 3;
        static char name[] = "benchide_info_test", option[] = "-platform", platform[] = "offscreen";
        static char* argv[] = {name, option, platform, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        DbuCheckFrameworkVersion(IaRes::EnglishTexts());
        DbuInitModuleResources();
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};
// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// object and deletes it, so nothing here does.
[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

// Writes ten bytes, which is where the size "10" expected below comes from, and creates missing
// directories on the way.
void Touch(const fs::path& file, bool executable)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "0123456789";
    if (executable)
        fs::permissions(file, fs::perms::owner_all);
}

TEST(IaProductInfo, ListsProgramsThenLibrariesOverTheWholeTree)
{
    const fs::path root = fs::path(ZT_TEST_BINARY_DIR) / "product-info";
    // Clears what an aborted run may have left, since stray files would turn up in the listing.
    fs::remove_all(root);
    Touch(root / "common/bin/benchide", true);
    Touch(root / "common/bin/libshellkit.so", false);
    Touch(root / "common/bin/readme.txt", false);
    Touch(root / "sam8/bin/quillc", true);
    Touch(root / "sam8/bin/deep/er/still/mimicdrv.so", false);
    Touch(root / "sam8/config/sam8.cdr", false);
    Touch(root / "sam8/config/script.sh", true);  // a script with a name extension is no program
    // A link back to the root: following it would go round in circles or list files twice. The
    // expected list has no path through it.
    fs::create_directory_symlink(root, root / "sam8/loop");
    // Both programs come first, then the libraries together with sam8.cdr, each group in path
    // order. readme.txt and script.sh do not appear.
    const std::vector<std::string> expected = {(root / "common/bin/benchide").string(), (root / "sam8/bin/quillc").string(),
                                               (root / "common/bin/libshellkit.so").string(),
                                               (root / "sam8/bin/deep/er/still/mimicdrv.so").string(),
                                               (root / "sam8/config/sam8.cdr").string()};
    EXPECT_EQ(IaProductInfo::CollectProgramFiles(root.string()), expected);

    // Version lines as the file's texts have them; a file without a version shows the rest.
    IaProductInfo::FileTexts texts{"Compiler", "5.20.1.21", "5.20.1.21", "12/19/26 10:00 AM", "4096"};
    // The product version follows in parentheses, then path, date and size, each line ending in CR
    // LF, with an empty line closing the block.
    EXPECT_EQ(IaProductInfo::FileBlock("/x/quillc", texts), "Compiler\r\n5.20.1.21 (5.20.1.21)\r\n/x/quillc\r\n12/19/26 10:00 AM, 4096 bytes\r\n\r\n");
    texts = {"", "", "1.2.3.4", "", "10"};
    EXPECT_EQ(IaProductInfo::FileBlock("/x/a.so", texts), "(1.2.3.4)\r\n/x/a.so\r\n10 bytes\r\n\r\n");
    const IaProductInfo::FileTexts plain = IaProductInfo::ReadFileTexts((root / "sam8/bin/quillc").string());
    EXPECT_EQ(plain.version, "");
    EXPECT_EQ(plain.size, "10");
    EXPECT_FALSE(plain.date.empty());
    // A file of the build carries its version.
    const std::string framework = std::string(ZT_DIST_DIR) + "/common/bin/libshellkitgui.so";
    EXPECT_FALSE(IaProductInfo::ReadFileTexts(framework).version.empty());

    IaProductInfoDlg dialog(nullptr, root.string());
    dialog.show();
    // Lets pending events run before the dialog's text is read.
    QApplication::processEvents();
    const std::string text = dialog.Text().toStdString();
    EXPECT_EQ(text.rfind("/", 0), 0u) << "no version note in the fixture's files: the path comes first";
    EXPECT_NE(text.find("mimicdrv.so\r\n"), std::string::npos);
    // The list is looked up by its object name, "271", so renaming that widget breaks this line.
    EXPECT_NE(dialog.findChild<QPlainTextEdit*>("271")->toPlainText().toStdString().find("libshellkit.so"), std::string::npos);
    fs::remove_all(root);
}

TEST(IaSplashWnd, ShowsForAMomentOrUntilAKeyIsPressed)
{
    QWidget frame;
    frame.resize(800, 600);
    frame.show();
    IaSplashWnd::SetSplashEnabled(0);
    IaSplashWnd::ShowSplash(&frame);
    EXPECT_EQ(IaSplashWnd::Current(), nullptr) << "started with a file or a switch: no splash";
    // Can be asked without a splash window, as none exists at this point.
    EXPECT_EQ(IaSplashWnd::BitmapFor(8), 264);
    EXPECT_EQ(IaSplashWnd::BitmapFor(24), 263);

    IaSplashWnd::SetSplashEnabled(1);
    IaSplashWnd::ShowSplash(&frame);
    IaSplashWnd* splash = IaSplashWnd::Current();
    ASSERT_NE(splash, nullptr);
    IaSplashWnd::ShowSplash(&frame);
    EXPECT_EQ(IaSplashWnd::Current(), splash) << "one at a time";
    EXPECT_EQ(splash->Bitmap(), 263);
    // A key press closes it and goes no further.
    int reached = 0;
    // Counts the key presses that reach an ordinary widget, to tell a swallowed key from a
    // delivered one.
    struct Counter : QWidget {
        int* reached;
        void keyPressEvent(QKeyEvent*) override { ++*reached; }
    } target;
    target.reached = &reached;
    target.show();
    // The key goes to target, not to the splash, and still closes it. The count stays 0 because
    // that press is swallowed; the second press, with no splash left, arrives.
    QTest::keyClick(&target, Qt::Key_A);
    EXPECT_EQ(IaSplashWnd::Current(), nullptr);
    EXPECT_EQ(reached, 0);
    QTest::keyClick(&target, Qt::Key_A);
    EXPECT_EQ(reached, 1);

    // Left alone it goes after 1.25 s.
    IaSplashWnd::ShowSplash(&frame);
    ASSERT_NE(IaSplashWnd::Current(), nullptr);
    // 600 ms is well short of 1250 ms, so the splash must still be there.
    QTest::qWait(600);
    EXPECT_NE(IaSplashWnd::Current(), nullptr);
    // Polls for up to 200 × 10 ms, about two seconds more. The loop stops as soon as the splash is
    // gone, and a slow machine has time to spare.
    for (int i = 0; i < 200 && IaSplashWnd::Current(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(IaSplashWnd::Current(), nullptr);
}

}  // namespace
