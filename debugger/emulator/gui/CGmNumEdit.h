#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include <QLineEdit>

// The emulator dialogs' number field: it accepts only a number text (decimal, octal after a
// leading 0, hexadecimal after 0x) and shows values in the radix it was made with. A key that
// would make the text invalid is taken back with a beep, so the field always holds a text the
// dialog can read.
class CGmNumEdit : public QLineEdit {
public:
    explicit CGmNumEdit(int radix = 10, QWidget* parent = nullptr);

    // Whether the text is a number text; an empty (or blank) one is, but has no value.
    static bool IsValidText(const std::string& text);
    // The value of a number text, built in 64 bits; none for an empty or invalid text.
    static std::optional<std::uint64_t> ValueOf(const std::string& text);
    // "0%lo", "%ld" or "0x%lX" with a lower-case x, by radix.
    static std::string Format(std::uint64_t value, int radix);

    std::optional<std::uint64_t> Value() const { return ValueOf(text().toStdString()); }
    // Shows the value in the field's own radix.
    void SetValue(std::uint64_t value);
    int Radix() const { return radix_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int radix_;
};
