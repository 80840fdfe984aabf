#pragma once
#include <deque>
#include <string>
#include <unordered_map>

#include "ToolUtil/general/GeRcObjectShare.h"
#include "ide/projectmanager/engine/browse/PbRef.h"

// What one browse run has seen of the folders its include directives search: each folder is
// read once per run, so that a name searched along many folders costs no system call per
// folder. Entries of unknown type, links and folders that cannot be read are asked of the
// system each time.
class PbFolderCache {
public:
    bool IsRegularFile(const std::string& posixPath);

private:
    struct Folder {
        bool listed = false;
        std::unordered_map<std::string, unsigned char> entries;
    };
    std::unordered_map<std::string, Folder> folders_;
};

// Turns the file name of an include directive into the path of an existing file: a name in
// angle brackets is searched along the include directories, a name in double quotes first
// beside the including file. Only regular files are found: a folder of that name is passed
// over like a missing file.
class PbLookup : public GeRcObjectShare {
public:
    enum Kind : int { kHeader = 1, kLocal = 2 };
    // The directories are the caller's and outlive the lookup.
    PbLookup(const std::string& includingPath, const std::deque<std::string>& directories,
             PbFolderCache* folders = nullptr);
    // The path of the include file, or the empty string when none is found.
    std::string Locate(const std::string& name) const { return DoLocate(name); }

protected:
    ~PbLookup() override = default;
    virtual std::string DoLocate(const std::string& name) const;
    static std::string Candidate(const std::string& directory, const std::string& name);
    bool Exists(const std::string& path) const;

    const std::deque<std::string>& directories_;
    std::string base_;
    PbFolderCache* folders_;
};

class PbHLookup : public PbLookup {
public:
    using PbLookup::PbLookup;

protected:
    std::string DoLocate(const std::string& name) const override;
};

class PbQLookup : public PbHLookup {
public:
    using PbHLookup::PbHLookup;

protected:
    std::string DoLocate(const std::string& name) const override;
};

PbRef<PbLookup> MakeLookup(int kind, const std::string& includingPath, const std::deque<std::string>& directories,
                           PbFolderCache* folders = nullptr);

// The path of `file` in `directory`, and the drive and directory part of a path.
std::string JoinPath(const std::string& directory, const std::string& file);
std::string DirectoryOf(const std::string& path);
