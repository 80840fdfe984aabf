/*
 * Writes the source-line-sequence record by walking the sequence twice. The first walk only
 * collects the files, which are then numbered by name; the directory and file tables follow in
 * that order, and the second walk writes the include structure with the final numbers. The
 * caller's file map keeps these numbers afterwards, so records that name files by index have to be
 * built after this one.
 */
#include "core/compiler_core/src/output/object/OgTavroSourceLineSequenceWriter.h"

#include <algorithm>
#include <string>

#include "ToolUtil/general/DiFile.h"
#include "ToolUtil/general/DiSourceLineSequence.h"
#include "ToolUtil/tavroformat/TvRecordTags.h"
#include "ToolUtil/tavroformat/TvRecordWriter.h"

namespace {

// The instructions of the record.
constexpr std::uint8_t kEnter = 1;
constexpr std::uint8_t kLeave = 2;
constexpr std::uint8_t kContinue = 3;
constexpr std::uint8_t kEnterAtColumn = 4;

// Both ways into a file are collected, since the second walk looks up the index of each file it
// meets and the lookup throws for one that was not added.
class FileCollector final : public DiSourceLineSequence::Builder {
public:
    explicit FileCollector(OgTavroFileMap& files) : files_(files) {}
    void EnterFile(std::uint32_t, std::uint32_t, const GeRcPtr<DiFile>& file) override { files_.Add(file.Get()); }
    void LeaveFile() override {}
    void ChangeFile(std::uint32_t, const GeRcPtr<DiFile>& file, std::uint32_t) override { files_.Add(file.Get()); }

private:
    OgTavroFileMap& files_;
};

class SeqInstr final : public DiSourceLineSequence::Builder {
public:
    SeqInstr(const OgTavroFileMap& files, TvBuffer& body) : files_(files), body_(body) {}
    void EnterFile(std::uint32_t line, std::uint32_t column, const GeRcPtr<DiFile>& file) override {
        body_.push_back(column == 0 ? kEnter : kEnterAtColumn);
        TvPutULeb(line, body_);
        if (column != 0) TvPutULeb(column, body_);
        TvPutULeb(files_.IndexOf(file.Get()), body_);
    }
    void LeaveFile() override { body_.push_back(kLeave); }
    void ChangeFile(std::uint32_t line, const GeRcPtr<DiFile>& file, std::uint32_t newLine) override {
        body_.push_back(kContinue);
        TvPutULeb(line, body_);
        TvPutULeb(files_.IndexOf(file.Get()), body_);
        TvPutULeb(newLine, body_);
    }

private:
    const OgTavroFileMap& files_;
    TvBuffer& body_;
};

// The directory part keeps its separator; a name without one has none.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
    const std::size_t separator = path.find_last_of("/\\");
    if (separator == std::string::npos) return {std::string(), path};
    return {path.substr(0, separator + 1), path.substr(separator + 1)};
}

}  // namespace

// The index given here is provisional, by order of arrival, and holds only until Number runs.
void OgTavroFileMap::Add(DiFile* file) {
    if (file == nullptr || indices_.count(file) != 0) return;
    indices_.emplace(file, static_cast<std::uint32_t>(files_.size()));
    files_.push_back(file);
}

void OgTavroFileMap::Number() {
    std::stable_sort(files_.begin(), files_.end(),
                     [](const DiFile* a, const DiFile* b) { return a->Name() < b->Name(); });
    // The indices must follow the sorted order again: with z.c added before a.h they were 0 and 1,
    // and now a.h has 0 and z.c has 1.
    for (std::size_t i = 0; i < files_.size(); ++i) indices_[files_[i]] = static_cast<std::uint32_t>(i);
}

void OgTavroSourceLineSequenceWriter::Write(const DiSourceLineSequence& sequence, TvBuffer& buffer,
                                            OgTavroFileMap& files) {
    FileCollector collector(files);
    sequence.Walk(collector);
    files.Number();
    std::map<std::string, std::uint32_t> directories;
    for (const DiFile* file : files.Files()) {
        // The map drops repeated directories and sorts them; the 0 is a placeholder until the
        // numbers are given below.
        const std::string directory = SplitPath(file->Name()).first;
        if (!directory.empty()) directories.emplace(directory, 0);
    }
    TvBuffer body;
    TvPutULeb(directories.size(), body);
    std::uint32_t number = 0;
    for (auto& [directory, index] : directories) {
        // Numbers start at 1 because 0 in a file entry means a name without a directory. With
        // "inc/" and "src/" they are 1 and 2, matching the order in which the strings are written.
        index = ++number;
        TvPutStringLeb(directory, body);
    }
    TvPutULeb(files.Files().size(), body);
    // No index is written with an entry: its position in this list, counted from 0, is the index
    // that the instructions use.
    for (const DiFile* file : files.Files()) {
        const auto [directory, name] = SplitPath(file->Name());
        TvPutULeb(0, body);
        TvPutStringLeb(name, body);
        TvPutULeb(directory.empty() ? 0 : directories.at(directory), body);
        TvPutDateTime(static_cast<std::time_t>(file->ModificationTime()), body);
        // A negative line count is written as 0, since the cast would turn it into a huge number.
        TvPutULeb(static_cast<std::uint32_t>(std::max(file->LineCount(), 0)), body);
    }
    SeqInstr instructions(files, body);
    sequence.Walk(instructions);
    TvPutRecordLeb(tavro::t_source_line_sequence, body, buffer);
}
