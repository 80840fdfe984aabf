#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the macro dialog asks of the kernel's macro language: its registered macro files, and the
// functions and variables it knows. The kernel's table in the module, a fake in tests.
class DgMacroKernel {
public:
    struct Function {
        std::int32_t kind;  // 0 macro function, 1 built-in or client function, 2 variable
        std::string name, parameters, file;
    };
    virtual ~DgMacroKernel() = default;
    virtual std::vector<std::string> Files() = 0;
    virtual void UnloadAll() = 0;
    virtual void Load(const std::string& path) = 0;
    virtual std::vector<Function> Functions() = 0;

    // The bound kernel's.
    static std::unique_ptr<DgMacroKernel> Kernel();
};

// The macro configuration dialog's state: the macro files chosen, registered with the kernel on
// request, and the list of the kernel's macro functions with its filter and sort order.
class DgMacroModel {
public:
    enum Filter { kAll = 0, kFileFunctions = 1, kBuiltIn = 2 };
    struct Row {
        std::string name, parameters, path, shownFile;
    };

    explicit DgMacroModel(DgMacroKernel& kernel);

    const std::vector<std::string>& Files() const { return files_; }
    // Adds the files (made absolute against `folder`) not listed yet; false when one of them is
    // no regular file (it is left out).
    bool AddFiles(const std::vector<std::string>& names, const std::string& folder);
    void Remove(int index);
    void RemoveAll() { files_.clear(); }
    // The kernel's macro files become the listed ones, in list order.
    void Register();

    void SetFilter(Filter filter);
    Filter GetFilter() const { return filter_; }
    const std::vector<Row>& Rows() const { return rows_; }
    // A click on a column's header: the name and file columns change their direction first.
    void SortBy(int column);
    void Refill();

private:
    DgMacroKernel& kernel_;
    std::vector<std::string> files_;
    std::vector<Row> rows_;
    Filter filter_ = kAll;
    int nameSign_ = 1, fileSign_ = 1;
};
