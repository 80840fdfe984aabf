#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "debugger/kit/DkKernelFunctions.h"

// A break category as the debugger module names it to the kernel: one kernel handle, copied
// freely and owning nothing. Every query is one call of the kernel; a stale handle gets whatever
// the kernel answers, and without a bound kernel texts are empty and answers false.
class DkBreakCategoryRef {
public:
    DkBreakCategoryRef() = default;
    explicit DkBreakCategoryRef(DkBreakCategoryHandle* handle) : handle_(handle) {}
    DkBreakCategoryHandle* GetHandle() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    bool operator==(const DkBreakCategoryRef& other) const { return handle_ == other.handle_; }

    std::string GetName() const;
    std::string GetDescription() const;
    bool SupportsType(std::uint32_t type) const;

private:
    DkBreakCategoryHandle* handle_ = nullptr;
};

// The kernel's break categories in its order; the kernel's array goes back to it at once.
std::vector<DkBreakCategoryRef> DkGetBreakCategories();
// Those of them that support breakpoints of the type, in kernel order.
std::vector<DkBreakCategoryRef> DkGetBreakCategoriesOfType(std::uint32_t type);
