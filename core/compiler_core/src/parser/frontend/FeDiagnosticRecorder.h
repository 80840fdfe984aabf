#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/compiler_core/src/parser/frontend/FeContract.h"

namespace fe {

// The plain diagnostic sink of the front end's tests and tools: formats every diagnostic
// with the message table's text and keeps it, with its number, file, line and column.
class FeDiagnosticRecorder : public DiagnosticSink {
public:
    struct Entry {
        std::uint32_t number = 0;
        Severity severity = Severity::Error;
        std::string file;
        std::uint32_t line = 0;
        std::uint32_t column = 0;
        std::string text;
    };

    // `describe` turns sequence numbers into files and lines (a preprocessor's sources).
    explicit FeDiagnosticRecorder(std::function<SequenceInfo(std::uint32_t)> describe = nullptr);
    void SetDescriber(std::function<SequenceInfo(std::uint32_t)> describe) { describe_ = std::move(describe); }
    void Deliver(const DiagnosticPart& part) override;

    const std::vector<Entry>& Entries() const { return entries_; }
    // "file:line:column: Pe031: text", one line per diagnostic.
    std::string Text() const;
    std::uint32_t Errors() const { return errors_; }

    // Expands the placeholders of a message text with the part's arguments.
    static std::string Format(const char* text, const DiagnosticPart& part,
                              const std::function<std::string(Position)>& place);

private:
    std::function<SequenceInfo(std::uint32_t)> describe_;
    std::vector<Entry> entries_;
    std::uint32_t errors_ = 0;
};

}  // namespace fe
