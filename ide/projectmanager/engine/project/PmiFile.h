#pragma once
#include <string>

#include "ide/projectmanager/engine/project/PmiNode.h"

// A file of a project: a member of the tree, or a file the project knows only from a build (a
// generated file, an included file). The dependency index is scratch space of the dependency
// database's writer.
class PLANENGINE_API PmiFile : public PmiNode {
public:
    explicit PmiFile(const std::wstring& path);

    // The file name with its extension.
    std::wstring Name() const override { return fileName_; }
    PmiFile* AsFile() override { return this; }
    const PmiFile* AsFile() const override { return this; }
    virtual bool IsIncluded(PmiConfiguration& configuration) const;

    const std::wstring& Path() const { return path_; }
    const std::wstring& FileName() const { return fileName_; }
    const std::wstring& BaseName() const { return baseName_; }
    // With its leading dot; empty when the name has none.
    const std::wstring& Extension() const { return extension_; }
    unsigned DependencyIndex() const { return dependencyIndex_; }
    void SetDependencyIndex(unsigned index) { dependencyIndex_ = index; }

    // Starts a build of this one file in the configuration on a thread of its own.
    void Compile(PmiConfiguration& configuration);

private:
    std::wstring path_;
    std::wstring fileName_;
    std::wstring baseName_;
    std::wstring extension_;
    unsigned dependencyIndex_ = 0;
};
