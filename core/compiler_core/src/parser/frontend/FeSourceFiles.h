#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/compiler_core/src/parser/frontend/FeContract.h"

namespace fe {


// The files of the real disk; the name "-" is standard input.
class DiskFileSystem : public FileSystem {
public:
    bool Read(const std::string& path, std::string& contents) override;
};

// The source text of one compilation: the buffers read, the file-record tree, the mapping of
// sequence numbers to (record, line) and the physical lines by sequence number. Buffers end
// in "\n" (followed by the string's zero) so the lexer may look two characters past any
// character of a line.
class SourceFiles {
public:
    struct Buffer {
        std::string text;
        std::uint32_t identity = 0;
    };

    // The buffer of a file (read once per path); null when it cannot be read.
    const Buffer* Load(FileSystem& files, const std::string& path);
    // A buffer made from memory (built-in text, command-line definitions, fuzz input).
    const Buffer* Adopt(std::string text);

    // Opens a record for a file being entered; parent null for the primary file.
    FileRecord* OpenRecord(FileRecord* parent, std::string name, std::string fullName,
                           std::uint32_t identity);
    // Opens a #line record below the real file `file`, numbering lines from `line`.
    FileRecord* OpenLineRecord(FileRecord* file, std::string name, std::uint32_t line);
    // Gives out the sequence number of the next physical line of `record`, whose line number
    // is `line`, and remembers the line's text.
    std::uint32_t NextSequence(FileRecord* record, std::uint32_t line, std::string_view text);

    SequenceInfo Describe(std::uint32_t sequence) const;
    std::uint32_t Count() const { return count_; }
    std::string_view PhysicalLine(std::uint32_t sequence) const;
    const FileRecord* Primary() const { return primary_; }
    // The file-record depth of a real file (1 for the primary file).
    static std::uint32_t Depth(const FileRecord* record);

private:
    struct Run {
        std::uint32_t firstSequence;
        FileRecord* record;
        std::uint32_t firstLine;
    };
    std::deque<Buffer> buffers_;
    std::map<std::string, const Buffer*> byPath_;
    std::deque<FileRecord> records_;
    FileRecord* primary_ = nullptr;
    std::vector<Run> runs_;
    std::vector<std::string_view> lines_{std::string_view()};
    std::uint32_t count_ = 0;
    std::uint32_t nextIdentity_ = 1;
};

}  // namespace fe
