// The KTextEditor side of the editor benchmark (a Qt 5 program of its own): opens the same
// C file to the first paint and types 1,000 keystrokes in its middle with a repaint after
// each. Prints "OPEN_MS P99_MS" for run.sh.
#include <KTextEditor/Document>
#include <KTextEditor/Editor>
#include <KTextEditor/View>
#include <QApplication>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    const auto start = Clock::now();
    KTextEditor::Document* doc = KTextEditor::Editor::instance()->createDocument(nullptr);
    doc->openUrl(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    doc->setHighlightingMode("C");
    KTextEditor::View* view = doc->createView(nullptr);
    view->resize(1000, 700);
    view->show();
    view->repaint();
    QApplication::processEvents();
    const double open = ms(Clock::now() - start);
    view->setCursorPosition(KTextEditor::Cursor(doc->lines() / 2, 4));
    QWidget* target = view->focusProxy() ? view->focusProxy() : view;
    target->setFocus();
    std::vector<double> keys;
    for (int i = 0; i < 1000; ++i) {
        const auto t = Clock::now();
        QTest::keyClick(target, static_cast<char>('a' + i % 26));
        target->repaint();
        keys.push_back(ms(Clock::now() - t));
    }
    std::sort(keys.begin(), keys.end());
    std::printf("%.3f %.3f\n", open, keys[keys.size() * 99 / 100]);
    return 0;
}
