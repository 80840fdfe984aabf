/*
 * Builds two dialogs whose controls carry numeric object names by which they can be found. The
 * options dialog copies the settings into its check boxes when built and writes them back only on
 * acceptance, so Cancel leaves them untouched. The properties dialog copies its texts into
 * read-only fields and keeps no link to the cell.
 */
#include "debugger/plugins/rtosview/OrtiDialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ide/framework/gui/IfHelpLauncher.h"

// The dialog keeps a reference to the settings, not a copy, so they must outlive it.
OrtiDlgOptions::OrtiDlgOptions(OrtiSettings& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
    setObjectName("27155");
    setWindowTitle("ORTI Options");
    auto* layout = new QVBoxLayout(this);
    logWarning_ = new QCheckBox("Log a warning for every value that cannot be evaluated", this);
    logWarning_->setObjectName("53504");
    logWarning_->setChecked(settings.logWarning);
    askFile_ = new QCheckBox("Ask for the ORTI file at every application load", this);
    askFile_->setObjectName("53505");
    askFile_->setChecked(settings.askFile);
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [] { IfHelpLauncher::Instance().ContextHelpLookup("HelpTag_Orti_Plugin_DlgOptions"); });
    layout->addWidget(logWarning_);
    layout->addWidget(askFile_);
    layout->addWidget(buttons);
}

// The OK button arrives here through the accepted signal, since accept is virtual. The settings
// are written before the base class closes the dialog, so they are already current when the
// accepted result is seen.
void OrtiDlgOptions::accept() {
    settings_.logWarning = logWarning_->isChecked();
    settings_.askFile = askFile_->isChecked();
    QDialog::accept();
}

OrtiDlgProperties::OrtiDlgProperties(const OrtiCellProperties& p, QWidget* parent) : QDialog(parent) {
    setObjectName("27156");
    setWindowTitle("ORTI Properties");
    auto* form = new QFormLayout(this);
    struct Field {
        const char* label;
        int id;
        // Refers to the caller's string without copying. That holds because the table is used only
        // inside this constructor, and each line edit takes its own copy.
        const std::string& text;
    };
    const Field fields[] = {
        {"Type", 53512, p.typeName},
        {"Type description", 53511, p.typeDescription},
        {"Object", 53513, p.objectName},
        {"Attribute", 53510, p.attributeName},
        {"Description", 53507, p.attributeDescription},
        {"Kind", 53508, p.kind},
        {"C type", 53506, p.ctype},
        {"Expression", 53509, p.expression},
        {"Value", 53514, p.value},
    };
    for (const Field& field : fields) {
        auto* text = new QLineEdit(QString::fromStdString(field.text), this);
        text->setObjectName(QString::number(field.id));
        text->setReadOnly(true);
        form->addRow(field.label, text);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // A Close button has the reject role, so its click arrives as rejected and never as accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}
