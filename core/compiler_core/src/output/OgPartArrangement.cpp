#include "core/compiler_core/src/output/OgPartArrangement.h"

#include <algorithm>
#include <map>
#include <queue>
#include <string>

#include "ToolUtil/general/DiSourceRange.h"
#include "core/compiler_core/src/output/OgSegmentPart.h"

namespace {

struct Entry {
    OgSegmentPart* part = nullptr;
    std::size_t index = 0;
    DiSourceRange range;
    std::string sortName;
    bool hasStatements = false;

    // Code is placed by where it starts; data without statements by where it ends.
    DiSourcePosition Key() const { return hasStatements ? range.Start() : range.End(); }
};

struct Chunk {
    std::vector<Entry> entries;
    DiSourcePosition position;
};

struct Group {
    std::vector<Chunk> chunks;
    bool lastGlued = false;
    DiSourceRange lastRange;  // of the group's last part with a source position
};

// The next entry of a group to merge: chunk and entry within it.
struct Cursor {
    Group* group;
    std::size_t chunk;
    std::size_t entry;

    const Entry& Current() const { return group->chunks[chunk].entries[entry]; }
};

// True when a comes after b: the queue yields the smallest first.
bool After(const Entry& a, const Entry& b) {
    if ((a.part != nullptr) != (b.part != nullptr)) return a.part == nullptr;
    const DiSourcePosition keyA = a.Key();
    const DiSourcePosition keyB = b.Key();
    if (keyA < keyB) return false;
    if (keyB < keyA) return true;
    if (a.sortName != b.sortName) return b.sortName < a.sortName;
    return b.index < a.index;
}

}  // namespace

void OgPartArrangement::Arrange(std::vector<OgSegmentPart*>& parts, OgModuleLabels& labels, bool firstPass) {
    std::map<std::string, Group> groups;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        OgSegmentPart* part = parts[i];
        Entry entry{part, i, part->SourceRange(labels), part->FirstLabelName(labels), part->HasStatements()};
        const bool glued = firstPass && !part->IsFreestanding();
        auto [found, created] = groups.try_emplace(part->Name());
        Group& group = found->second;
        // A part without a source position (code that factoring made for several functions)
        // goes where the part made before it goes: a position of none compares with no other.
        if (entry.range.Start().IsNone() && !group.lastRange.IsNone()) entry.range = group.lastRange;
        if (!entry.range.Start().IsNone()) group.lastRange = entry.range;
        const DiSourcePosition start = entry.range.Start();
        if (created || !group.lastGlued) {
            group.chunks.push_back(Chunk{{}, start});
        } else {
            Chunk& chunk = group.chunks.back();
            if (start < chunk.position)
                chunk.position = start;
            else if (start.IsNone())
                entry.range = DiSourceRange(chunk.position, chunk.position);
        }
        group.chunks.back().entries.push_back(std::move(entry));
        group.lastGlued = glued;
    }
    for (auto& [name, group] : groups) {
        std::stable_sort(group.chunks.begin(), group.chunks.end(),
                         [](const Chunk& a, const Chunk& b) { return a.position < b.position; });
        for (Chunk& chunk : group.chunks) {
            DiSourceRange running;
            for (Entry& entry : chunk.entries) {
                if (entry.range.Start().IsNone()) entry.range = running;
                running = entry.range;
            }
        }
    }
    auto after = [](const Cursor& a, const Cursor& b) { return After(a.Current(), b.Current()); };
    std::priority_queue<Cursor, std::vector<Cursor>, decltype(after)> queue(after);
    for (auto& [name, group] : groups) queue.push(Cursor{&group, 0, 0});
    parts.clear();
    while (!queue.empty()) {
        Cursor cursor = queue.top();
        queue.pop();
        parts.push_back(cursor.Current().part);
        if (++cursor.entry == cursor.group->chunks[cursor.chunk].entries.size()) {
            cursor.entry = 0;
            if (++cursor.chunk == cursor.group->chunks.size()) continue;
        }
        queue.push(cursor);
    }
}
