#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "ToolUtil/tavroformat/TvPut.h"

class DiFile;
class DiSourceLineSequence;

// The files of a module's source-line sequence and their indices, in the order the sequence
// first names them; every record of the module that names a file uses these indices.
class OgTavroFileMap {
public:
    // Adds a file not yet known.
    void Add(DiFile* file);
    // Numbers the files by name (byte order, first-named first among equal names).
    void Number();
    bool Has(const DiFile* file) const { return indices_.count(file) != 0; }
    std::uint32_t IndexOf(const DiFile* file) const { return indices_.at(file); }
    // The files in index order.
    const std::vector<DiFile*>& Files() const { return files_; }

private:
    std::vector<DiFile*> files_;
    std::map<const DiFile*, std::uint32_t> indices_;
};

// Writes the source-line-sequence record of a module (tag 214): the directories and files of the
// translation unit, then the include structure as the sequence replays it (enter, leave, go on
// in another file), from which the debugger rebuilds the sequence and maps every entry of the
// statement records to a file, line and depth. The kernel's reader of the record is
// OgTavroSourceLineSequenceA.
struct OgTavroSourceLineSequenceWriter {
    static void Write(const DiSourceLineSequence& sequence, TvBuffer& buffer, OgTavroFileMap& files);
};
