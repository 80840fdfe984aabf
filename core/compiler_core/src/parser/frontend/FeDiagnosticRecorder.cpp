/*
 * Turns each delivered diagnostic into a finished Entry and keeps the entries in arrival order.
 * Deliver resolves the position through the optional describe_ callback, then has Format expand
 * the message text, handing it a lambda that prints a second position as file:line. Text later
 * renders what was kept. The callback has to be set before the first delivery that needs it,
 * because stored entries are not resolved again.
 */
#include "core/compiler_core/src/parser/frontend/FeDiagnosticRecorder.h"

#include <cstdio>
#include <cstring>

namespace fe {

namespace {

std::string FileName(const FileRecord* record) {
    // A null record becomes the command line's name; a record without a full name falls back to
    // its short one.
    if (record == nullptr) return "<Command Line>";
    return record->fullName.empty() ? record->name : record->fullName;
}

}  // namespace

FeDiagnosticRecorder::FeDiagnosticRecorder(std::function<SequenceInfo(std::uint32_t)> describe)
    : describe_(std::move(describe)) {}

std::string FeDiagnosticRecorder::Format(const char* text, const DiagnosticPart& part,
                                         const std::function<std::string(Position)>& place) {
    std::string out;
    if (text == nullptr) return out;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        const char* q = p + 1;
        const auto starts = [&](const char* word) { return std::strncmp(q, word, std::strlen(word)) == 0; };
        std::string argument;
        std::size_t length;
        // Longer words are tested before their prefixes, or "%sq" would be taken as "%s" and leave
        // a stray q. A digit then picks the string: "%sq2" quotes string2 and has length 3.
        if (starts("sq") || starts("s")) {
            const bool quoted = starts("sq");
            length = quoted ? 2 : 1;
            const char* value = part.string1;
            if (q[length] == '1' || q[length] == '2') {
                value = q[length] == '2' ? part.string2 : part.string1;
                ++length;
            }
            argument = value == nullptr ? "" : value;
            if (quoted) argument = "\"" + argument + "\"";
        } else if (starts("nfd") || starts("nd") || starts("n") || starts("t")) {
            length = starts("nfd") ? 3 : starts("nd") ? 2 : 1;
            argument = "<entity>";
        } else if (starts("p")) {
            length = 1;
            argument = place(part.position2);
        } else {
            // An unknown placeholder keeps its percent sign; the following rounds copy its letters
            // as ordinary text.
            out += '%';
            continue;
        }
        out += argument;
        // Lands on the placeholder's last character, and the loop's own increment steps past it.
        p += length;
    }
    return out;
}

void FeDiagnosticRecorder::Deliver(const DiagnosticPart& part) {
    const auto describe = [this](Position position) {
        return describe_ && position.sequence != 0 ? describe_(position.sequence) : SequenceInfo();
    };
    const auto place = [&](Position position) {
        const SequenceInfo info = describe(position);
        return FileName(info.file) + ":" + std::to_string(info.line);
    };
    Entry entry;
    entry.number = part.number;
    entry.severity = part.severity;
    const SequenceInfo info = describe(part.position);
    // Sequence 0 means no position, so the file stays empty instead of reading "<Command Line>".
    if (part.position.sequence != 0) entry.file = FileName(info.file);
    entry.line = info.line;
    entry.column = part.position.column;
    entry.text = Format(MessageText(part.number), part, place);
    // Failures and failed internal checks carry their text in string 1.
    const bool textInString1 = part.severity == Severity::Failure || part.severity == Severity::InternalCheck;
    if (textInString1 && part.string1 != nullptr) entry.text += part.string1;
    // Relies on the order of the Severity values: whatever sorts at or above Error is counted.
    if (part.severity >= Severity::Error) ++errors_;
    entries_.push_back(std::move(entry));
}

std::string FeDiagnosticRecorder::Text() const {
    std::string text;
    for (const Entry& entry : entries_) {
        char number[16];
        std::snprintf(number, sizeof number, "Pe%03u", static_cast<unsigned>(entry.number));
        text += entry.file + ":" + std::to_string(entry.line) + ":" + std::to_string(entry.column) + ": " + number +
                ": " + entry.text + "\n";
    }
    return text;
}

}  // namespace fe
