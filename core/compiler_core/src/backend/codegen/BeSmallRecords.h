#pragma once
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <vector>

// Small records that other parts of the compiler fill and read, kept with the back end: the
// translation's four-word record, the built-in assembler's text list, the compiler listing's
// texts with their hanging indent, the object writer's entry list and two records of the
// instruction-graph optimizer. Each does exactly what its users rely on and nothing more.

struct Il2cvmRecord {
    const void* pointer = nullptr;
    const void* data = nullptr;
    std::intptr_t first = 0;
    std::intptr_t second = 0;

    Il2cvmRecord& Init(const void* p, const void* d, std::intptr_t a, std::intptr_t b);
};

// The texts the built-in assembler is handed, each with a value and a datum.
class AsmTextList {
public:
    struct Entry {
        const void* data;
        std::intptr_t value;
        const char* text;
    };
    // A text that starts with byte 2 carries a two-byte prefix that is not part of it (one
    // byte when the second is 0). A zero value with no text is not an entry: the text is
    // answered back unchanged; otherwise the answer is the new entry count, as a number.
    std::intptr_t Append(std::intptr_t value, const void* data, const char* text);
    std::size_t Count() const { return entries_.size(); }
    const std::list<Entry>& Entries() const { return entries_; }

private:
    std::list<Entry> entries_;
};

// Texts of the compiler listing; a text of several lines prints its later lines under the
// first word after its first blank (a hanging indent), or 11 columns in.
class ListingText {
public:
    using LineSink = std::function<void(const std::string& line, void* context)>;
    void Add(std::string text) { texts_.push_back(std::move(text)); }
    void PrintIndented(const LineSink& sink, void* context) const;

private:
    std::vector<std::string> texts_;
};

class WriterEntryList {
public:
    using Sink = std::function<void(std::intptr_t value, std::int64_t number)>;
    explicit WriterEntryList(std::intptr_t allocator) : allocator_(allocator) {}
    void Add(std::intptr_t value, std::int32_t number) { entries_.push_back({value, number}); }
    std::size_t Count() const { return entries_.size(); }
    std::intptr_t Allocator() const { return allocator_; }
    // Hands every entry to the stream in list order, the number sign-extended.
    void WriteAll(const Sink& stream) const;

private:
    struct Entry {
        std::intptr_t value;
        std::int32_t number;
    };
    std::intptr_t allocator_;
    std::vector<Entry> entries_;
};

struct EbkMatchRecord {
    std::intptr_t words[6] = {};
    EbkMatchRecord& Init(const void* pointer, std::intptr_t data);
};

struct CrossJumpRecord {
    std::intptr_t words[6] = {};
    void Clear();
};
