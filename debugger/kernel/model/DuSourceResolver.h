#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

// Maps the file names of the debug information (debug names, as the compiler saw them) to files
// on disk (disk names) and back, and finds moved source trees by relocating directory trees it
// has matched before. A name that could not be resolved is remembered, so the search is not
// repeated. Both maps compare names byte for byte; only the path arithmetic ignores case.
//
// The file system is reached through one function (does this path name a file, and where is it),
// so that the logic is tested without files; the kernel's resolver uses the real file system.
class DuSourceResolver {
public:
    // Given a path relative to the application directory (or absolute), answers whether it names
    // an existing file and, when it does, its absolute path.
    using FileProbe = std::function<bool(const std::string& applicationDirectory, const std::string& path,
                                         std::string& fullPath)>;
    // Asks the alias-resolver client for a file; false without a client.
    using AliasClient = std::function<bool(const std::string& debugName, std::string& located)>;

    DuSourceResolver(FileProbe probe, AliasClient alias);

    void SetApplicationDirectory(const std::string& fileName);
    const std::string& ApplicationDirectory() const { return applicationDirectory_; }
    bool ResolveDebugName(const std::string& debugName, std::string& diskName);
    bool ResolveDiskName(const std::string& diskName, std::string& debugName);
    void Clear();

    bool ExistsFrom(const std::string& path, std::string* fullPath) const;

private:
    struct Record {
        std::string debugName;
        std::string diskName;
        bool found = false;
    };

    bool AddMapping(const std::string& debugName, const std::string& diskName);
    void RecordMiss(const std::string& debugName);

    FileProbe probe_;
    AliasClient alias_;
    std::string applicationDirectory_;
    std::map<std::string, std::unique_ptr<Record>> forward_;
    std::map<std::string, Record*> reverse_;
};

// Path routines of the resolver: a path splits into drive and directory ("C:\src\") and file
// name with extension; directories split at "\" and "/".
void SplitPath(const std::string& path, std::string& directory, std::string& fileName);
// Files the debugger generates itself ("__dbg_" names) are never sent to the alias client.
bool IsDebuggerFile(const std::string& path);
// The parts of A and B below the leading directories they share (case-insensitive); each path
// whole when their drives differ.
void RelativeTails(const std::string& a, const std::string& b, std::string& tailA, std::string& tailB);
// The directory under which disk path P holds the tree that debug tail T describes: P's
// directory without the trailing components it shares with T.
std::string RootFor(const std::string& diskPath, const std::string& tail);

// The kernel-wide resolver, over the real file system and the kernel's alias-resolver client.
DuSourceResolver& DuKernelSourceResolver();
void SetApplicationDirectory(const std::string& fileName);
bool ResolveDebugName(const std::string& debugName, std::string& diskName);
bool ResolveDiskName(const std::string& diskName, std::string& debugName);
void ClearResolver();
