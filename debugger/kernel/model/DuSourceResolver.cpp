/*
 * Translates between the source names in the debug information and the files on disk, in both
 * directions. Each match is kept as a record reachable from either name, and later lookups use
 * these records to guess where files of the same tree lie. Names are tried from the cheapest
 * source to the most expensive: known records, the path itself, places derived from earlier
 * matches, and last the alias client. The free functions at the end share a single resolver.
 */
#include "debugger/kernel/model/DuSourceResolver.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "debugger/kernel/model/DuDebugInfo.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuTargetTables.h"
#include "platform/Paths.h"

namespace {

struct PathParts {
    std::string drive;
    std::vector<std::string> directories;
    std::string fileName;
};

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Cuts a path at either kind of separator and drops empty components, so "C:\a\\b.c" gives "C:",
// {"a"} and "b.c". A path that ends in a separator has an empty file name.
PathParts Parse(const std::string& path) {
    PathParts parts;
    std::size_t start = 0;
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
        parts.drive = path.substr(0, 2);
        start = 2;
    }
    std::string component;
    for (std::size_t i = start; i < path.size(); ++i) {
        if (IsSeparator(path[i])) {
            if (!component.empty()) parts.directories.push_back(component);
            component.clear();
        } else {
            component += path[i];
        }
    }
    parts.fileName = component;
    return parts;
}

// Compares without regard to case, character by character.
bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string Tail(const std::vector<std::string>& directories, std::size_t from, const std::string& fileName) {
    std::string tail;
    for (std::size_t i = from; i < directories.size(); ++i) tail += directories[i] + "\\";
    return tail + fileName;
}

bool ProbeFileSystem(const std::string& applicationDirectory, const std::string& path, std::string& fullPath) {
    std::error_code error;
    const std::string resolved = platform::ResolvePath(applicationDirectory, path);
    // The error_code form makes a file system error count as a missing file instead of throwing.
    if (!std::filesystem::is_regular_file(resolved, error)) return false;
    fullPath = resolved;
    return true;
}

bool AskAliasClient(const std::string& debugName, std::string& located) {
    char buffer[DuPathBufferSize] = {};
    if (!DuKernel().ResolveAlias(debugName.c_str(), buffer)) return false;
    // Forces an end into the buffer, so the string built from it cannot run past the array
    // whatever the client wrote.
    buffer[DuPathBufferSize - 1] = '\0';
    located = buffer;
    return true;
}

bool ModelKnows(const std::string& name, std::string& spelled) { return DuCurrentModel().FindSourceFile(name, spelled); }

}  // namespace

// The directory keeps its last separator, so directory and file name joined give the path again.
// With a drive but no separator, the cut falls after the colon: "C:x.c" gives "C:" and "x.c".
void SplitPath(const std::string& path, std::string& directory, std::string& fileName) {
    std::size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos) cut = path.size() >= 2 && path[1] == ':' ? 1 : std::string::npos;
    if (cut == std::string::npos) {
        directory.clear();
        fileName = path;
    } else {
        directory = path.substr(0, cut + 1);
        fileName = path.substr(cut + 1);
    }
}

bool IsDebuggerFile(const std::string& path) { return Parse(path).fileName.rfind("__dbg_", 0) == 0; }

// Strips the leading directories both paths share: "C:\src\lib\x.c" and "C:\src\app\y.c" leave
// "lib\x.c" and "app\y.c". Paths on different drives share nothing and come back whole.
void RelativeTails(const std::string& a, const std::string& b, std::string& tailA, std::string& tailB) {
    const PathParts x = Parse(a);
    const PathParts y = Parse(b);
    if (!SameText(x.drive, y.drive)) {
        tailA = a;
        tailB = b;
        return;
    }
    std::size_t shared = 0;
    while (shared < x.directories.size() && shared < y.directories.size() &&
           SameText(x.directories[shared], y.directories[shared]))
        ++shared;
    tailA = Tail(x.directories, shared, x.fileName);
    tailB = Tail(y.directories, shared, y.fileName);
}

// Removes the tail's directories from the end of the disk path while they match: "D:\work\app\y.c"
// with "app\y.c" leaves "D:\work\". If the file names differ, the disk file's own directory is the
// root.
std::string RootFor(const std::string& diskPath, const std::string& tail) {
    const PathParts p = Parse(diskPath);
    const PathParts t = Parse(tail);
    if (!SameText(p.fileName, t.fileName)) {
        std::string directory, fileName;
        SplitPath(diskPath, directory, fileName);
        return directory;
    }
    std::size_t keep = p.directories.size();
    std::size_t tailLeft = t.directories.size();
    while (keep > 0 && tailLeft > 0 && SameText(p.directories[keep - 1], t.directories[tailLeft - 1])) {
        --keep;
        --tailLeft;
    }
    std::string root = p.drive + "\\";
    for (std::size_t i = 0; i < keep; ++i) root += p.directories[i] + "\\";
    return root;
}

DuSourceResolver::DuSourceResolver(FileProbe probe, AliasClient alias) : probe_(std::move(probe)), alias_(std::move(alias)) {}

void DuSourceResolver::SetApplicationDirectory(const std::string& fileName) {
    std::string directory, name;
    SplitPath(fileName, directory, name);
    applicationDirectory_ = directory.substr(0, DuPathBufferSize - 1);
}

bool DuSourceResolver::ExistsFrom(const std::string& path, std::string* fullPath) const {
    std::string full;
    if (!probe_(applicationDirectory_, path, full)) return false;
    if (fullPath) *fullPath = full.substr(0, DuPathBufferSize - 1);
    return true;
}

bool DuSourceResolver::AddMapping(const std::string& debugName, const std::string& diskName) {
    // A remembered miss gives way: the user has just named the disk file of that debug name.
    const auto known = forward_.find(debugName);
    // Keeps the mapping one to one: a debug name already found, or a disk name already in use, is
    // refused and nothing changes.
    if ((known != forward_.end() && known->second->found) || reverse_.count(diskName)) return false;
    auto record = std::make_unique<Record>(Record{debugName, diskName, true});
    // `forward_` owns the record and `reverse_` only points to it; moving the unique_ptr leaves
    // the record's address unchanged. A miss replaced here was never entered in `reverse_`, so no
    // pointer is left dangling.
    reverse_[diskName] = record.get();
    forward_[debugName] = std::move(record);
    return true;
}

void DuSourceResolver::RecordMiss(const std::string& debugName) {
    if (!forward_.count(debugName)) forward_[debugName] = std::make_unique<Record>(Record{debugName, "", false});
}

bool DuSourceResolver::ResolveDebugName(const std::string& debugName, std::string& diskName) {
    if (const auto known = forward_.find(debugName); known != forward_.end()) {
        // A remembered miss fails without probing again, until AddMapping replaces it or Clear
        // drops it.
        if (!known->second->found) return false;
        diskName = known->second->diskName;
        return true;
    }
    auto map = [&](const std::string& found) {
        // If the disk file already belongs to another debug name, the lookup fails, but no miss is
        // recorded.
        if (!AddMapping(debugName, found)) return false;
        diskName = found;
        return true;
    };
    std::string full;
    if (ExistsFrom(debugName, &full)) return map(full);

    std::string directory, fileName;
    SplitPath(debugName, directory, fileName);
    // Relocation: a tree matched once holds its siblings at the same relative places.
    std::vector<const Record*> found;
    for (const auto& [name, record] : forward_)
        if (record->found) found.push_back(record.get());
    for (const Record* record : found) {
        std::string tailDebug, tailRecord;
        RelativeTails(debugName, record->debugName, tailDebug, tailRecord);
        // Say "C:\src\app\y.c" was found as "D:\work\app\y.c". For "C:\src\lib\x.c" the tails are
        // "lib\x.c" and "app\y.c", the root is "D:\work\", and "D:\work\lib\x.c" is probed.
        if (ExistsFrom(RootFor(record->diskName, tailRecord) + tailDebug, &full)) return map(full);
        std::string diskDirectory, diskFile;
        SplitPath(record->diskName, diskDirectory, diskFile);
        // The second guess is the same file name right beside the matched disk file, here
        // "D:\work\app\x.c".
        if (ExistsFrom(diskDirectory + fileName, &full)) return map(full);
    }

    // The debugger's own files, marked by their name prefix, are never put to the alias client;
    // they go straight to a recorded miss.
    if (!IsDebuggerFile(debugName)) {
        std::string located;
        if (alias_ && alias_(debugName, located)) return map(located);
    }
    RecordMiss(debugName);
    return false;
}

bool DuSourceResolver::ResolveDiskName(const std::string& diskName, std::string& debugName) {
    if (const auto known = reverse_.find(diskName); known != reverse_.end()) {
        debugName = known->second->debugName;
        return true;
    }
    std::string spelled, resolved;
    // This nested lookup can itself add a mapping or record a miss for the model's spelling.
    if (ModelKnows(diskName, spelled) && ResolveDebugName(spelled, resolved)) {
        debugName = spelled;
        return true;
    }
    if (!ExistsFrom(diskName, nullptr)) return false;
    std::string directory, fileName;
    SplitPath(diskName, directory, fileName);
    std::vector<const Record*> records;
    for (const auto& [name, record] : reverse_) records.push_back(record);
    for (const Record* record : records) {
        std::string tailDisk, tailRecord;
        RelativeTails(diskName, record->diskName, tailDisk, tailRecord);
        std::string debugDirectory, debugFile;
        SplitPath(record->debugName, debugDirectory, debugFile);
        // The relocation run backwards. With the same earlier match, "D:\work\lib\x.c" is looked
        // up as "C:\src\lib\x.c", then "C:\src\app\x.c", then plain "x.c"; the first name the
        // model knows is taken.
        for (const std::string& candidate :
             {RootFor(record->debugName, tailRecord) + tailDisk, debugDirectory + fileName, fileName}) {
            if (!ModelKnows(candidate, spelled)) continue;
            // A refusal means that this debug name already has another disk file; the search ends
            // there without trying further candidates.
            if (!AddMapping(spelled, diskName)) return false;
            debugName = spelled;
            return true;
        }
    }
    return false;
}

void DuSourceResolver::Clear() {
    // The pointers go before the records they point to. The application directory is kept.
    reverse_.clear();
    forward_.clear();
}

DuSourceResolver& DuKernelSourceResolver() {
    // Built on the first call and then shared, so mappings last until ClearResolver.
    static DuSourceResolver resolver(&ProbeFileSystem, &AskAliasClient);
    return resolver;
}

void SetApplicationDirectory(const std::string& fileName) { DuKernelSourceResolver().SetApplicationDirectory(fileName); }
bool ResolveDebugName(const std::string& debugName, std::string& diskName) {
    return DuKernelSourceResolver().ResolveDebugName(debugName, diskName);
}
bool ResolveDiskName(const std::string& diskName, std::string& debugName) {
    return DuKernelSourceResolver().ResolveDiskName(diskName, debugName);
}
void ClearResolver() { DuKernelSourceResolver().Clear(); }
