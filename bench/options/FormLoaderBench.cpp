// The options dialog's pages as Qt's form loader builds them: the forms and values that
// options_bench wrote, in a dialog of the same shape (the category list, a tab widget per
// category, OK and Cancel), the compiler's pages loaded, their values set and painted first,
// then every other category's. Prints the two times as options_bench does.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QUiLoader>

namespace {

// Reads categories.txt into Category records, then lets the build lambda in main turn one record
// at a time into a tab widget: QUiLoader makes a page from its .ui file, and SetValues fills it
// from the .values file beside it. Values find their widgets by object name, so the two files must
// come from the same options_bench run. The first category is built, shown and grabbed before the
// first time is taken; the rest follow in file order. Both times count from one start, so the
// second contains the first.
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

QString Unescaped(std::string text) {
    // The ampersand has to come last: stored &amp;lt; stands for the literal text &lt;, and with
    // &amp; replaced first a later round would turn it into a bare <.
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
    for (const auto& [entity, plain] : entities) {
        for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::strlen(entity), plain);
    }
    return QString::fromStdString(text);
}

// Sets the values a page showed in the dialog.
void SetValues(QWidget& page, const std::string& path) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string id, kind;
        int enabled = 1;
        fields >> id >> kind >> enabled;
        std::string rest;
        std::getline(fields, rest);
        // Drops just the separator after the enabled field, so a value that itself begins with a
        // space keeps it.
        if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
        QWidget* widget = page.findChild<QWidget*>(QString::fromStdString(id));
        if (!widget) continue;
        widget->setEnabled(enabled != 0);
        if (kind == "edit") {
            static_cast<QLineEdit*>(widget)->setText(Unescaped(rest));
        } else if (kind == "multi") {
            static_cast<QPlainTextEdit*>(widget)->setPlainText(Unescaped(rest).replace("\\n", "\n"));
        } else if (kind == "check") {
            static_cast<QAbstractButton*>(widget)->setChecked(rest == "1");
        } else if (kind == "combo" || kind == "list") {
            // The tab split comes before unescaping. A combo line's first part is its current
            // index, a list line's the check states; the items follow from part 1.
            const QStringList parts = QString::fromStdString(rest).split('\t');
            if (auto* combo = qobject_cast<QComboBox*>(widget)) {
                for (int i = 1; i < parts.size(); ++i) combo->addItem(Unescaped(parts[i].toStdString()));
                // Set after the items are in, since an index is valid only for an item that
                // exists; -1 leaves nothing selected.
                combo->setCurrentIndex(parts[0].toInt());
            } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
                const QString states = parts[0];
                for (int i = 1; i < parts.size(); ++i) {
                    auto* item = new QListWidgetItem(Unescaped(parts[i].toStdString()), list);
                    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
                    // Item i has its state at i - 1: "10", A, B checks A and leaves B unchecked. A
                    // missing state counts as unchecked.
                    item->setCheckState(i - 1 < states.size() && states[i - 1] == '1' ? Qt::Checked : Qt::Unchecked);
                }
            }
        }
    }
}

struct Category {
    std::string name;
    std::vector<std::pair<std::string, std::string>> pages;  // form, caption
    QTabWidget* tabs = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: options_formloader FORMS\n");
        return 2;
    }
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int qtArgc = 3;
    static char name[] = "options_formloader", option[] = "-platform", platform[] = "offscreen";
    static char* qtArgv[] = {name, option, platform, nullptr};
    QApplication app(qtArgc, qtArgv);
    const std::string forms = argv[1];
    std::vector<Category> categories;
    std::ifstream index(forms + "/categories.txt");
    for (std::string line; std::getline(index, line);) {
        std::istringstream words(line);
        Category category;
        words >> category.name;
        for (std::string page; words >> page;) {
            const size_t bar = page.find('|');
            // Splits at the first bar: "QUILLC-0|General" gives form QUILLC-0 and caption General.
            category.pages.emplace_back(page.substr(0, bar), page.substr(bar + 1));
        }
        categories.push_back(std::move(category));
    }
    // An index that is absent or empty ends here, because categories[0] is used below without a
    // check.
    if (categories.empty()) return 1;

    const auto start = std::chrono::steady_clock::now();
    QUiLoader loader;
    QDialog dialog;
    dialog.resize(668, 640);
    auto* list = new QListWidget(&dialog);
    list->setGeometry(8, 36, 150, 360);
    for (const Category& category : categories) list->addItem(QString::fromStdString(category.name));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->setGeometry(dialog.width() - 190, dialog.height() - 40, 180, 30);
    const auto build = [&](Category& category) {
        // The dialog owns the tab widget, and addTab hands the loaded pages to it, so nothing is
        // deleted by hand.
        category.tabs = new QTabWidget(&dialog);
        category.tabs->move(168, 36);
        for (const auto& [form, caption] : category.pages) {
            QFile file(QString::fromStdString(forms + "/" + form + ".ui"));
            file.open(QFile::ReadOnly);
            QWidget* page = loader.load(&file);
            if (!page) continue;
            SetValues(*page, forms + "/" + form + ".values");
            category.tabs->addTab(page, QString::fromStdString(caption));
        }
        category.tabs->adjustSize();
        for (int i = 0; i < category.tabs->count(); ++i) category.tabs->setCurrentIndex(i);
        category.tabs->setCurrentIndex(0);
        // Needed for the later categories: a child created after its parent is visible stays
        // hidden until shown.
        category.tabs->show();
    };
    build(categories[0]);
    list->setCurrentRow(0);
    dialog.show();
    // grab() renders the dialog at once, which puts the painting inside the measured time without
    // running an event loop.
    dialog.grab();
    const double first = Seconds(start);
    for (size_t i = 1; i < categories.size(); ++i) {
        // Earlier categories are hidden, not destroyed, so the dialog keeps growing as the loop
        // runs.
        categories[i - 1].tabs->hide();
        list->setCurrentRow(int(i));
        build(categories[i]);
        dialog.grab();
    }
    std::printf("%.6f %.6f\n", first, Seconds(start));
    return 0;
}
