#pragma once
#include <string>
#include <string_view>

#include "ide/projectmanager/engine/project/PmiNode.h"

// A file of a project: a member of the tree, or a file the project knows only from a build (a
// generated file, an included file). The dependency index is scratch space of the dependency
// database's writer.
class PLANENGINE_API PmiFile : public PmiNode {
public:
    explicit PmiFile(const std::wstring& path);

    // The file name with its extension.
    std::wstring Name() const override { return std::wstring(FileName()); }
    PmiFile* AsFile() override { return this; }
    const PmiFile* AsFile() const override { return this; }
    virtual bool IsIncluded(PmiConfiguration& configuration) const;

    const std::wstring& Path() const { return path_; }
    // Parts of the path, valid while the file lives.
    std::wstring_view FileName() const { return std::wstring_view(path_).substr(nameStart_); }
    std::wstring_view BaseName() const { return std::wstring_view(path_).substr(nameStart_, extensionStart_ - nameStart_); }
    // With its leading dot; empty when the name has none.
    std::wstring_view Extension() const { return std::wstring_view(path_).substr(extensionStart_); }
    unsigned DependencyIndex() const { return dependencyIndex_; }
    void SetDependencyIndex(unsigned index) { dependencyIndex_ = index; }

    // Starts a build of this one file in the configuration on a thread of its own.
    void Compile(PmiConfiguration& configuration);

private:
    // A project names thousands of files: each keeps its path once and the parts as offsets.
    std::wstring path_;
    size_t nameStart_ = 0;
    size_t extensionStart_ = 0;
    unsigned dependencyIndex_ = 0;
};
