#include "core/compiler_core/src/parser/frontend/FeSourceFiles.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sys/stat.h>

namespace fe {

bool DiskFileSystem::Read(const std::string& path, std::string& contents) {
    if (path == "-") {
        // The source name "-" is standard input.
        contents.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return !std::cin.bad();
    }
    struct stat info {};
    // Folders open as streams on Linux; they are not source files.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    std::ifstream stream(path, std::ios::binary);
    if (!stream) return false;
    // One read of the whole file: a character iterator costs as much as the rest of the lexing.
    contents.resize(static_cast<std::size_t>(info.st_size));
    stream.read(contents.data(), static_cast<std::streamsize>(contents.size()));
    contents.resize(static_cast<std::size_t>(stream.gcount()));
    // A file that grew since stat: the rest follows.
    contents.append(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    return !stream.bad();
}

bool FileSystem::Write(const std::string& path, const std::string& contents, std::string& reason) {
    if (path == "-") {
        std::cout << contents;
        std::cout.flush();
        if (!std::cout) reason = "the standard output could not be written";
        return static_cast<bool>(std::cout);
    }
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream << contents;
    stream.close();
    if (!stream) reason = "the file could not be written";
    return static_cast<bool>(stream);
}

const SourceFiles::Buffer* SourceFiles::Load(FileSystem& files, const std::string& path) {
    auto found = byPath_.find(path);
    if (found != byPath_.end()) return found->second;
    std::string text;
    if (!files.Read(path, text)) return nullptr;
    const Buffer* buffer = Adopt(std::move(text));
    byPath_.emplace(path, buffer);
    return buffer;
}

const SourceFiles::Buffer* SourceFiles::Adopt(std::string text) {
    // A zero byte inside the text would end the lexer's scan early; it is taken as a blank.
    std::replace(text.begin(), text.end(), '\0', ' ');
    // A byte-order mark that editors put in front of UTF-8 files is no source text.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    if (text.empty() || text.back() != '\n') text += '\n';
    // Room for the buffer's lines at once: the table of lines is not copied while it grows.
    const std::size_t needed = lines_.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    if (needed > lines_.capacity()) lines_.reserve(std::max(needed, lines_.capacity() * 2));
    buffers_.push_back(Buffer{std::move(text), nextIdentity_++});
    return &buffers_.back();
}

FileRecord* SourceFiles::OpenRecord(FileRecord* parent, std::string name, std::string fullName,
                                    std::uint32_t identity) {
    records_.emplace_back();
    FileRecord* record = &records_.back();
    record->name = std::move(name);
    record->fullName = std::move(fullName);
    record->identity = identity;
    record->firstSequence = count_ + 1;
    record->lastSequence = count_;
    record->parent = parent;
    if (parent != nullptr) parent->children.push_back(record);
    if (parent == nullptr) primary_ = record;
    return record;
}

FileRecord* SourceFiles::OpenLineRecord(FileRecord* file, std::string name, std::uint32_t line) {
    FileRecord* record = OpenRecord(file, std::move(name), std::string(), file->identity);
    record->lineValue = line;
    record->isSystem = file->isSystem;
    return record;
}

std::uint32_t SourceFiles::NextSequence(FileRecord* record, std::uint32_t line, std::string_view text) {
    const std::uint32_t sequence = ++count_;
    if (runs_.empty() || runs_.back().record != record ||
        runs_.back().firstLine + (sequence - runs_.back().firstSequence) != line) {
        runs_.push_back(Run{sequence, record, line});
    }
    record->lastSequence = sequence;
    for (FileRecord* up = record->parent; up != nullptr && up->fullName.empty(); up = up->parent) {
        up->lastSequence = sequence;
    }
    // A #line record's lines belong to its real file as well.
    if (record->fullName.empty() && record->parent != nullptr) record->parent->lastSequence = sequence;
    lines_.push_back(text);
    return sequence;
}

SequenceInfo SourceFiles::Describe(std::uint32_t sequence) const {
    SequenceInfo info;
    if (sequence == 0) return info;
    if (sequence > count_) {
        info.atEndOfSource = true;
        return info;
    }
    auto after = std::upper_bound(runs_.begin(), runs_.end(), sequence,
                                  [](std::uint32_t s, const Run& run) { return s < run.firstSequence; });
    if (after == runs_.begin()) return info;
    const Run& run = *(after - 1);
    info.file = run.record;
    info.line = run.firstLine + (sequence - run.firstSequence);
    info.includeDepth = Depth(run.record);
    return info;
}

std::string_view SourceFiles::PhysicalLine(std::uint32_t sequence) const {
    return sequence < lines_.size() ? lines_[sequence] : std::string_view();
}

std::uint32_t SourceFiles::Depth(const FileRecord* record) {
    std::uint32_t depth = 0;
    for (; record != nullptr; record = record->parent) {
        if (!record->fullName.empty() || record->parent == nullptr) ++depth;
    }
    return depth;
}

}  // namespace fe
