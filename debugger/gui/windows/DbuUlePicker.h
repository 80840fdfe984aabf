#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// What the location picker asks of the debugger: the zones, how a location text reads, and
// the texts of the locations it builds. The kernel's by default.
class DbuUleServices {
public:
    enum Kind { kInvalid, kExpression, kAbsolute, kSource };
    struct Parsed {
        Kind kind = kInvalid;
        std::string zone;
        std::uint64_t address = 0;
        std::string file;
        std::uint32_t line = 0, column = 0;
    };
    virtual ~DbuUleServices() = default;
    // The names of the zones the user may choose, in the kernel's order.
    virtual std::vector<std::string> SelectableZones();
    // The text read as a code location.
    virtual Parsed Parse(const std::string& text);
    // Whether the address lies in the zone, and the text of an absolute location there.
    virtual bool ValidAddress(const std::string& zone, std::uint64_t address);
    virtual std::string AbsoluteText(const std::string& zone, std::uint64_t address);
    virtual std::string SourceText(const std::string& file, std::uint32_t line, std::uint32_t column);
    virtual bool Compiles(const std::string& expression);
    virtual bool FileExists(const std::string& path);
};

// The Enter Location dialog: builds a location text as an expression, an absolute address in a
// zone, or a source position, instead of typing it.
class DbuUlePicker : public QDialog {
    Q_OBJECT
public:
    enum Form { kExpressionForm = 0, kAbsoluteForm = 1, kSourceForm = 2 };

    DbuUlePicker(const std::string& text, std::shared_ptr<DbuUleServices> services = nullptr,
                 QWidget* parent = nullptr);

    int SelectedForm() const { return form_; }
    const std::string& Result() const { return result_; }
    // The message the last refused OK gave (empty when none).
    const std::string& Refusal() const { return refusal_; }
    QLineEdit* Expression() const { return expression_; }
    QLineEdit* Address() const { return address_; }
    QComboBox* Zone() const { return zone_; }
    QLineEdit* File() const { return file_; }
    QLineEdit* Row() const { return row_; }
    QLineEdit* Column() const { return column_; }
    void SelectForm(int form);
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Refuse(const std::string& text, QWidget* focus);
    void Browse();

    std::shared_ptr<DbuUleServices> services_;
    int form_ = -1;
    std::string result_;
    std::string refusal_;
    QRadioButton *expressionRadio_, *absoluteRadio_, *sourceRadio_;
    QLineEdit *expression_, *address_, *file_, *row_, *column_;
    QComboBox* zone_;
    QPushButton* browse_;
    std::vector<QWidget*> forms_[3];
};

// Opens the picker with the text; on OK the text becomes the picker's and the answer is true.
bool DbuEditLocation(std::string& text, QWidget* parent = nullptr);
