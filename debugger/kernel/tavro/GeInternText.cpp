#include "debugger/kernel/tavro/GeInternText.h"

#include <memory>
#include <set>
#include <string>

namespace {

// A node-based set keeps every element at one address for the life of the process.
std::set<std::string>& Texts() {
    static std::set<std::string> texts;
    return texts;
}

}  // namespace

const char* GeInternText(const char* text) { return Texts().emplace(text ? text : "").first->c_str(); }
