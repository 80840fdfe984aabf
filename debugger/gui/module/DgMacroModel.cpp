/*
 * Keeps the list of macro files and a filtered, sorted copy of the kernel's functions, and adapts
 * the kernel's function table to the interface the model works on. Files start as those the kernel
 * has loaded, and edits stay local until Register replaces the kernel's set. Rows are built by
 * Refill, which asks the kernel anew, drops what the filter or the naming rule hides, and sorts by
 * name. SortBy only reorders the rows already there.
 */
#include "debugger/gui/module/DgMacroModel.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "common/resources/ResString.h"
#include "debugger/gui/module/DgResources.h"
#include "debugger/kit/DkKit.h"
#include "platform/Paths.h"

namespace {

// Each call fetches the kernel table again; without a table the lists are empty and the commands
// do nothing.
class KernelMacros : public DgMacroKernel {
public:
    std::vector<std::string> Files() override {
        std::vector<std::string> files;
        const DkKernelFunctions_1* kernel = DkKernelTable();
        if (!kernel) return files;
        const std::uint32_t count = kernel->GetMacroFileCount();
        for (std::uint32_t i = 0; i < count; ++i)
            if (const char* name = kernel->GetMacroFileName(i)) files.emplace_back(name);
        return files;
    }
    void UnloadAll() override {
        if (const DkKernelFunctions_1* kernel = DkKernelTable()) kernel->RemoveAllMacroFiles();
    }
    void Load(const std::string& path) override {
        if (const DkKernelFunctions_1* kernel = DkKernelTable()) kernel->AddMacroFile(path.c_str(), 1, nullptr, 0);
    }
    std::vector<Function> Functions() override {
        std::vector<Function> functions;
        const DkKernelFunctions_1* kernel = DkKernelTable();
        if (!kernel) return functions;
        const std::uint32_t count = kernel->FirstMacroFunction();
        DkMacroFunctionRecord record{};
        // The loop ends at the announced count or at the first refusal, whichever comes first. One
        // record is reused for all steps, so its strings are copied before the next call; null
        // strings become empty, since std::string cannot be built from null.
        for (std::uint32_t i = 0; i < count && kernel->NextMacroFunction(&record); ++i)
            functions.push_back({record.kind, record.name ? record.name : "",
                                 record.parameters ? record.parameters : "", record.file ? record.file : ""});
        return functions;
    }
};

bool IsRegularFile(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Names the kernel keeps for itself: an underscore and a capital letter.
bool IsInternal(const std::string& name) {
    // So _Abc is hidden, while _abc, _1 and a lone underscore are shown.
    return name.size() >= 2 && name[0] == '_' && name[1] >= 'A' && name[1] <= 'Z';
}

std::string FilePart(const std::string& path) {
    // Both separators count, so a path written with backslashes is cut too: dir\a.mac gives a.mac.
    // Without a separator the whole text is returned.
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::unique_ptr<DgMacroKernel> DgMacroKernel::Kernel() { return std::make_unique<KernelMacros>(); }

DgMacroModel::DgMacroModel(DgMacroKernel& kernel) : kernel_(kernel), files_(kernel.Files()) { Refill(); }

bool DgMacroModel::AddFiles(const std::vector<std::string>& names, const std::string& folder) {
    bool allAdded = true;
    for (const std::string& name : names) {
        std::error_code error;
        // An absolute name replaces the folder when joined. Normalizing makes x/../a.mac and a.mac
        // in the same folder compare equal, which the duplicate test below needs; links are not
        // resolved.
        const std::filesystem::path absolute =
            std::filesystem::absolute(std::filesystem::path(folder) / platform::ToPosixPath(name), error)
                .lexically_normal();
        const std::string path = absolute.string();
        if (error || !IsRegularFile(path)) {
            // A refused name does not stop the batch; the names after it are still tried.
            allAdded = false;
            continue;
        }
        // Whole paths compare: a.mac is not listed because a.mac2 is.
        if (std::find(files_.begin(), files_.end(), path) == files_.end()) files_.push_back(path);
    }
    return allAdded;
}

void DgMacroModel::Remove(int index) {
    if (index >= 0 && index < int(files_.size())) files_.erase(files_.begin() + index);
}

void DgMacroModel::Register() {
    // Unloading first drops files removed from the list and makes the load order that of the list.
    // The functions change with the files, so the rows are fetched again.
    kernel_.UnloadAll();
    for (const std::string& file : files_) kernel_.Load(file);
    Refill();
}

void DgMacroModel::SetFilter(Filter filter) {
    // Choosing the current filter again keeps the rows and their order; a real change goes through
    // Refill and so back to name order.
    if (filter == filter_) return;
    filter_ = filter;
    Refill();
}

void DgMacroModel::Refill() {
    rows_.clear();
    for (DgMacroKernel::Function& function : kernel_.Functions()) {
        // Kinds the dialog does not know count as built-in.
        const std::int32_t kind = function.kind == 0 || function.kind == 2 ? function.kind : 1;
        // The file filter takes everything that is not built-in, so variables (kind 2) appear
        // beside macro functions (kind 0). An unknown kind such as 7 has become 1 and is listed
        // with the built-in ones.
        const bool shown =
            filter_ == kAll || (filter_ == kBuiltIn && kind == 1) || (filter_ == kFileFunctions && kind != 1);
        if (!shown || IsInternal(function.name)) continue;
        const std::string file = kind == 1 ? ResString(DgRes::kStrBuiltInFunction) : FilePart(function.file);
        rows_.push_back({function.name, function.parameters, function.file, file});
    }
    // Equal names keep the kernel's order. The descending case swaps the operands instead of
    // negating the result, because a sort predicate must be false for equal elements.
    std::stable_sort(rows_.begin(), rows_.end(),
                     [this](const Row& a, const Row& b) { return nameSign_ > 0 ? a.name < b.name : b.name < a.name; });
}

void DgMacroModel::SortBy(int column) {
    if (column == 0)
        nameSign_ = -nameSign_;
    else if (column == 2)
        fileSign_ = -fileSign_;
    else
        return;
    const auto byName = [this](const Row& a, const Row& b) {
        return nameSign_ > 0 ? a.name < b.name : b.name < a.name;
    };
    if (column == 0) {
        std::stable_sort(rows_.begin(), rows_.end(), byName);
        return;
    }
    // Full paths are compared, not the shown file names. fileSign_ starts at 1 and is flipped
    // before sorting, so for the paths empty, a and b the first click gives b, a, empty and the
    // second gives empty, a, b. Rows with the same path follow the current name direction.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
        // Rows without a file stand before the others, or after them when the order is reversed.
        if (a.path.empty() != b.path.empty()) return fileSign_ > 0 ? a.path.empty() : b.path.empty();
        if (a.path != b.path) return fileSign_ > 0 ? a.path < b.path : b.path < a.path;
        return byName(a, b);
    });
}
