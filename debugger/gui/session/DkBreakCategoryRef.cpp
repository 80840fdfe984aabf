/*
 * Forwards each question about a break category to the kernel's function table, fetched anew on
 * every call, so a missing kernel gives an empty or false answer. Both texts go through one
 * helper, and the list by type filters the full list with one kernel query per category.
 */
#include "debugger/gui/session/DkBreakCategoryRef.h"

#include "debugger/kit/DkKit.h"

namespace {

constexpr std::uint32_t kTextSize = 256;

// The slot is a pointer to a member of the table, so the caller chooses which kernel function
// fills the buffer.
std::string Text(std::uint32_t (*DkKernelFunctions_1::*slot)(DkBreakCategoryHandle*, char*, std::uint32_t),
                 DkBreakCategoryHandle* handle) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return std::string();
    char text[kTextSize] = {};
    (kernel->*slot)(handle, text, kTextSize);
    // Ends a text that fills the buffer: at most 255 characters come back.
    text[kTextSize - 1] = '\0';
    return text;
}

}  // namespace

std::string DkBreakCategoryRef::GetName() const { return Text(&DkKernelFunctions_1::BreakCategoryName, handle_); }

std::string DkBreakCategoryRef::GetDescription() const {
    return Text(&DkKernelFunctions_1::BreakCategoryDescription, handle_);
}

bool DkBreakCategoryRef::SupportsType(std::uint32_t type) const {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    return kernel && kernel->BreakCategorySupportsType(handle_, type) != 0;
}

std::vector<DkBreakCategoryRef> DkGetBreakCategories() {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return {};
    DkBreakCategoryHandle** array = nullptr;
    const std::uint32_t count = kernel->GetBreakCategories(&array);
    if (!array) return {};
    std::vector<DkBreakCategoryRef> categories(array, array + count);
    // Freed only after the handles themselves were copied into the vector.
    kernel->FreeArray6(array);
    return categories;
}

std::vector<DkBreakCategoryRef> DkGetBreakCategoriesOfType(std::uint32_t type) {
    std::vector<DkBreakCategoryRef> categories;
    for (const DkBreakCategoryRef& category : DkGetBreakCategories())
        if (category.SupportsType(type)) categories.push_back(category);
    return categories;
}
