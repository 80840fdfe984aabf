#pragma once
#include <QLineEdit>
#include <cstdint>
#include <string>

// The hex views' fixed-radix number box: a number in binary, decimal or hexadecimal with a
// fixed number of digits. Keystrokes are filtered by the radix (a refused one beeps); in
// bit-toggle mode a double click on a binary digit flips that bit.
class CNumEdit : public QLineEdit {
public:
    explicit CNumEdit(std::uint8_t radix = 16, QWidget* parent = nullptr);

    void SetDigitCount(std::uint8_t digits) { digits_ = digits; }
    void SetBitToggleMode(bool on) { bitToggle_ = on; }
    virtual void SetValue(unsigned long value);
    virtual void ToggleBit(int index);
    unsigned long GetValue() const;

    // The text forms by themselves: radix 2 exactly `digits` binary digits; radix 10 "%03d",
    // "%05d" or "%010d" (and "%05d" for other counts); radix 16 "%02lX" to "%08lX" for 2, 4, 6 or
    // 8 digits. Other combinations have no text (empty) and read as 0.
    static std::string Format(unsigned long value, std::uint8_t radix, std::uint8_t digits);
    static unsigned long Parse(const std::string& text, std::uint8_t radix, std::uint8_t digits);
    // Whether the filter lets the character through to the control.
    static bool Accepts(char ch, std::uint8_t radix);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::uint8_t radix_;
    std::uint8_t digits_ = 8;
    bool bitToggle_ = false;
};

// Cuts the text so that it begins at the count-th line feed from its end (that line feed
// included); with fewer line feeds it stays as it is.
void KeepLastLines(std::string& text, int count);
