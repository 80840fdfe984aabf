/*
 * Maps the front end's sequence numbers to the entries that DiSourcePosition carries and back: an
 * entry is the sequence number minus the base, and 0 means no position. Queries about an entry go
 * through Describe, which adds the base again and asks the front end. DiFile objects come from a
 * cache shared by the lookups and by Walk, which replays the tree of file records into a Builder.
 */
#include "core/compiler_core/src/ir/PaSourceLineSequenceEDG.h"

#include <map>
#include <utility>

namespace {

struct CachedFile {
    // Owning reference that keeps the raw pointers handed out by FileOf valid until Reset clears
    // the cache.
    GeRcPtr<DiFile> file;
    // The lastSequence at the latest line count; -1 matches no 32-bit sequence number, so the
    // first lookup counts.
    std::int64_t countedUpTo = -1;
};

std::map<std::pair<std::string, std::uint32_t>, CachedFile>& Cache() {
    static std::map<std::pair<std::string, std::uint32_t>, CachedFile> cache;
    return cache;
}

std::string NameOf(const fe::FileRecord* record) {
    if (record == nullptr)
        return "<Command Line>";
    if (!record->fullName.empty())
        return record->fullName;
    return !record->name.empty() ? record->name : "<Unknown>";
}

}  // namespace

PaSourceLineSequenceEDG& PaSourceLineSequenceEDG::Instance() {
    static PaSourceLineSequenceEDG sequence;
    return sequence;
}

void PaSourceLineSequenceEDG::Reset() {
    base_ = 0;
    Cache().clear();
}

// Entry 0 must be caught here, since base_ + 0 would describe a sequence number outside this
// numbering.
fe::SequenceInfo PaSourceLineSequenceEDG::Describe(std::uint32_t entry) const {
    if (entry == 0)
        return fe::SequenceInfo();
    return fe::SourceFileForSeq(base_ + entry);
}

std::uint32_t PaSourceLineSequenceEDG::Line(std::uint32_t entry) const { return Describe(entry).line; }

bool PaSourceLineSequenceEDG::HasNoSource(std::uint32_t entry) const {
    return entry != 0 && Describe(entry).atEndOfSource;
}

bool PaSourceLineSequenceEDG::IsDashFile(std::uint32_t entry) const {
    const fe::SequenceInfo info = Describe(entry);
    return info.file != nullptr && info.file->name == "-";
}

std::uint32_t PaSourceLineSequenceEDG::Depth(std::uint32_t entry) const { return Describe(entry).includeDepth; }

DiFile* PaSourceLineSequenceEDG::FileOf(const fe::FileRecord* record) const {
    const std::string name = NameOf(record);
    CachedFile& cached = Cache()[{name, record != nullptr ? record->identity : 0}];
    if (!cached.file)
        cached.file = GeRcPtr<DiFile>(new DiFile(name, record != nullptr ? record->identity : 0, 0));
    // The line count of a file is the line of its last sequence number that still lies in it.
    if (record != nullptr && record->lastSequence >= record->firstSequence &&
        static_cast<std::int64_t>(record->lastSequence) != cached.countedUpTo) {
        // Scans backwards because the last numbers may resolve to another file: with a range of 10
        // to 20 where 19 and 20 lie elsewhere, 18 supplies the count. The test for 0 stops the
        // unsigned counter from wrapping when firstSequence is 0.
        for (std::uint32_t sequence = record->lastSequence; sequence >= record->firstSequence && sequence > 0;
             --sequence) {
            const fe::SequenceInfo info = fe::SourceFileForSeq(sequence);
            if (NameOf(info.file) == name) {
                cached.file->SetLineCount(static_cast<std::int32_t>(info.line));
                break;
            }
        }
        // Set even when no number matched, so the scan repeats only after lastSequence changes.
        cached.countedUpTo = record->lastSequence;
    }
    return cached.file.Get();
}

DiFile* PaSourceLineSequenceEDG::File(std::uint32_t entry) const {
    if (entry == 0)
        return nullptr;
    return FileOf(Describe(entry).file);
}

// Returns the first later entry that lies in another file or at the end of source, or one past the
// last entry. With base 100, entry 5 and a count of 107, all in one file, the result is 8.
std::uint32_t PaSourceLineSequenceEDG::NextRowStart(std::uint32_t entry) const {
    if (entry == 0)
        return 0;
    const fe::SequenceInfo first = Describe(entry);
    std::uint32_t next = entry + 1;
    const std::uint32_t limit = fe::CurrentSequenceCount();
    while (base_ + next <= limit) {
        const fe::SequenceInfo info = Describe(next);
        if (info.atEndOfSource || info.file != first.file)
            break;
        ++next;
    }
    return next;
}

void PaSourceLineSequenceEDG::Walk(Builder& builder) const {
    struct Walker {
        const PaSourceLineSequenceEDG& sequence;
        Builder& builder;
        void Visit(const fe::FileRecord* record) {
            if (record == nullptr || record->notListed)
                return;
            DiFile* file = nullptr;
            if (record->lastSequence < record->firstSequence) {
                file = sequence.FileOf(record);
            } else {
                // Steps over unlisted or directive-only children that sit back to back at the
                // start: from 10, children 10-12 and 13-13 move first to 14.
                std::uint32_t first = record->firstSequence;
                for (const fe::FileRecord* child : record->children) {
                    if (!(child->notListed || child->directiveOnly) || child->firstSequence != first)
                        break;
                    first = child->lastSequence + 1;
                }
                // At or below the base the subtraction would give 0 or wrap, so the record itself
                // names the file.
                file = first > sequence.base_ ? sequence.File(first - sequence.base_) : sequence.FileOf(record);
            }
            // Line of the sequence number just before this record, or 0 when that number has no
            // entry.
            const std::uint32_t before = record->firstSequence > sequence.base_ + 1
                                             ? sequence.Line(record->firstSequence - 1 - sequence.base_)
                                             : 0;
            const GeRcPtr<DiFile> shared(file);
            const bool real = !record->fullName.empty();
            // Only records with a full name open a level, so LeaveFile below must stay under the
            // same condition.
            if (real)
                builder.EnterFile(before, 0, shared);
            else
                builder.ChangeFile(before, shared, record->lineValue);
            for (const fe::FileRecord* child : record->children)
                Visit(child);
            if (real)
                builder.LeaveFile();
        }
    };
    Walker{*this, builder}.Visit(fe::PrimaryFileRecord());
}

// Sequence numbers up to the base have no entry and become None; with base 100, 105 becomes entry
// 5.
DiSourcePosition PaPosition(const fe::Position& position) {
    PaSourceLineSequenceEDG& sequence = PaSourceLineSequenceEDG::Instance();
    if (position.sequence == 0 || position.sequence <= sequence.Base())
        return DiSourcePosition::None();
    return DiSourcePosition(position.sequence - sequence.Base(), position.column, &sequence);
}

fe::Position PaFrontEndPosition(const DiSourcePosition& position) {
    fe::Position result;
    // For no position or an end position, the sequence keeps its default and only the column is
    // carried over.
    if (position.Entry() != 0 && !position.IsEnd())
        result.sequence = position.Entry() + PaSourceLineSequenceEDG::Instance().Base();
    result.column = static_cast<std::uint16_t>(position.Column());
    return result;
}

// A missing bound takes the other's value, and an end that maps to None collapses the range onto
// its start.
DiSourceRange PaRange(const fe::Position* start, const fe::Position* end) {
    if (start == nullptr)
        start = end;
    if (end == nullptr)
        end = start;
    if (start == nullptr)
        return DiSourceRange();
    const DiSourcePosition first = PaPosition(*start);
    const DiSourcePosition last = PaPosition(*end);
    return DiSourceRange(first, last.IsNone() ? first : last);
}

bool PaIsSystemFilePosition(const DiSourcePosition& position) {
    // Entries of another sequence object count from a different origin, so adding this base to
    // them would be meaningless.
    if (position.Sequence() != &PaSourceLineSequenceEDG::Instance() || position.Entry() == 0 || position.IsEnd())
        return false;
    const fe::SequenceInfo info = fe::SourceFileForSeq(position.Entry() + PaSourceLineSequenceEDG::Instance().Base());
    return info.file != nullptr && info.file->isSystem;
}
