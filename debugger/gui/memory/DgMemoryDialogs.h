#pragma once
#include <QDialog>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "debugger/gui/memory/DgMemoryTransfer.h"

class DgMemoryBuffer;
class QButtonGroup;
class QComboBox;
class QLineEdit;

// A number typed into the memory dialogs: "0x" and hex digits, or decimal digits.
std::optional<std::uint64_t> DgParseNumber(const std::string& text);
// The form the dialogs show addresses in: "0x" and upper-case hex digits of the low 32 bits.
std::string DgFormatNumber(std::uint64_t value);

// The Memory window's Fill dialog: fills a range of a zone with a byte pattern, or combines
// the range with it by AND, XOR or OR, through the window's memory buffer.
class DgMemoryFillDlg : public QDialog {
public:
    DgMemoryFillDlg(DgMemoryBuffer* buffer, int zone, std::uint64_t start, std::uint64_t length,
                    QWidget* parent = nullptr);
    void accept() override;

private:
    DgMemoryBuffer* buffer_;
    QComboBox* zones_;
    QLineEdit* start_;
    QLineEdit* length_;
    QLineEdit* value_;
    QButtonGroup* operation_;
};

// The Memory window's Save and Restore dialogs: a range of a zone to a memory image file in
// one of the kernel's formats, or a file back into a zone. The last successful transfer's file
// and format are proposed by the next dialog of any Memory window.
class DgMemoryFileTransferDlg : public QDialog {
public:
    DgMemoryFileTransferDlg(bool restore, const std::vector<std::string>& zoneNames, int zone, std::uint64_t start,
                            std::uint64_t end, QWidget* parent = nullptr);
    void accept() override;

private:
    bool restore_;
    std::vector<DgMemoryImageFormat> formats_;
    QComboBox* zones_;
    QLineEdit* start_;
    QLineEdit* end_;
    QComboBox* format_;
    QLineEdit* file_;
};

// The dialogs' messages, by their string ids.
namespace DgMemoryText {
inline constexpr const char* kNotANumber = "The value must be a hex number such as 0x5A.";                   // 1
inline constexpr const char* kNoHexPrefix = "The value must be written in hex, beginning with 0x.";          // 2
inline constexpr const char* kOddDigits = "The value must have an even number of hex digits.";               // 3
inline constexpr const char* kRestoreFormat = "As in the file";                                              // 19545
inline constexpr const char* kStartTooLow = "The start address must be a number not below %1%.";             // 19546
inline constexpr const char* kEndTooHigh = "The end address must be a number not above %1%.";                // 19547
inline constexpr const char* kStartAboveEnd = "The start address must not be above the end address.";        // 19548
inline constexpr const char* kSaving = "Saving";                                                             // 19549
inline constexpr const char* kSaveFailed = "Failed to save memory to file. See Log window for details.";     // 19550
inline constexpr const char* kFilter = "Memory image files (*.hex *.s19 *.s28 *.s37 *.mot);;All files (*)";  // 19551
inline constexpr const char* kBadStart = "The start address must be a number.";                              // 19553
inline constexpr const char* kBadLength = "The length must be a number.";                                    // 19554
inline constexpr const char* kRestoreFailed = "Failed to restore memory from file. See Log window for details.";
}  // namespace DgMemoryText
