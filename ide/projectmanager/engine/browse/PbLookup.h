#pragma once
#include <deque>
#include <string>

#include "ToolUtil/general/GeRcObjectShare.h"
#include "ide/projectmanager/engine/browse/PbRef.h"

// Turns the file name of an include directive into the path of an existing file: a name in
// angle brackets is searched along the include directories, a name in double quotes first
// beside the including file. Only regular files are found: a folder of that name is passed
// over like a missing file.
class PbLookup : public GeRcObjectShare {
public:
    enum Kind : int { kHeader = 1, kLocal = 2 };
    PbLookup(const std::string& includingPath, std::deque<std::string> directories);
    // The path of the include file, or the empty string when none is found.
    std::string Locate(const std::string& name) const { return DoLocate(name); }

protected:
    ~PbLookup() override = default;
    virtual std::string DoLocate(const std::string& name) const;
    static std::string Candidate(const std::string& directory, const std::string& name);
    static bool Exists(const std::string& path);

    std::deque<std::string> directories_;
    std::string base_;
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

PbRef<PbLookup> MakeLookup(int kind, const std::string& includingPath, const std::deque<std::string>& directories);

// The path of `file` in `directory`, and the drive and directory part of a path.
std::string JoinPath(const std::string& directory, const std::string& file);
std::string DirectoryOf(const std::string& path);
