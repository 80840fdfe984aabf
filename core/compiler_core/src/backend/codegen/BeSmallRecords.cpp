/*
 * Implements the few operations of the small record types that need more than an inline body. They
 * share no state: some fill or clear a fixed record, the others append to a list or hand its
 * entries to a callback in order.
 */
#include "core/compiler_core/src/backend/codegen/BeSmallRecords.h"

#include <cstring>

Il2cvmRecord& Il2cvmRecord::Init(const void* p, const void* d, std::intptr_t a, std::intptr_t b) {
    pointer = p;
    data = d;
    first = a;
    second = b;
    return *this;
}

std::intptr_t AsmTextList::Append(std::intptr_t value, const void* data, const char* text) {
    // Tested before the prefix is removed, so a text consisting of just a prefix still becomes an
    // entry.
    if (value == 0 && (!text || !*text)) return reinterpret_cast<std::intptr_t>(text);
    if (text && text[0] == 2) text += text[1] != 0 ? 2 : 1;
    // Stores the pointer and not the characters, so the text must outlive the list.
    entries_.push_back(Entry{data, value, text});
    return static_cast<std::intptr_t>(entries_.size());
}

void ListingText::PrintIndented(const LineSink& sink, void* context) const {
    for (const std::string& text : texts_) {
        std::size_t start = 0;
        bool indentKnown = false;
        std::size_t indent = 11;
        for (;;) {
            const std::size_t feed = text.find('\n', start);
            const std::string line = text.substr(start, feed == std::string::npos ? std::string::npos : feed - start);
            if (start == 0) {
                sink(line, context);
            } else {
                if (!indentKnown) {
                    indentKnown = true;
                    const std::size_t blank = text.find(' ');
                    const std::size_t word = blank == std::string::npos ? std::string::npos : text.find_first_not_of(' ', blank);
                    // For "MOV  A,B" with a second line, the first blank is at 3 and the next word
                    // at 5, so the later line is indented by 5.
                    indent = word == std::string::npos ? 11 : word;
                }
                sink(std::string(indent, ' ') + line, context);
            }
            // Checked after printing, so an empty text gives one empty line and a trailing newline
            // gives a last line of blanks only.
            if (feed == std::string::npos) break;
            start = feed + 1;
        }
    }
}

void WriterEntryList::WriteAll(const Sink& stream) const {
    for (const Entry& entry : entries_) stream(entry.value, static_cast<std::int64_t>(entry.number));
}

EbkMatchRecord& EbkMatchRecord::Init(const void* pointer, std::intptr_t data) {
    // Words other than 1 and 3 stay 0, whatever an earlier use left in them.
    std::memset(words, 0, sizeof words);
    words[1] = reinterpret_cast<std::intptr_t>(pointer);
    words[3] = data;
    return *this;
}

void CrossJumpRecord::Clear() { std::memset(words, 0, sizeof words); }
