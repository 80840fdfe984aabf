#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "debugger/kernel/model/DcLocation.h"

class DeValue;
class DuContext;

// What the evaluator asks of the kernel around it: its log, its argument-variable expander and
// its client registry. The kernel installs them at session start; unset hooks answer "nothing"
// (no log, no expansion, no client).
struct DeKernelHooks {
    // Severity 0 to 3.
    std::function<void(int severity, const std::string& text)> log;
    // Expands argument variables such as $PROJ_DIR$; false when the text cannot be expanded.
    std::function<bool(const std::string& text, std::string& expanded)> expandPath;
    // Calls a client's registered macro function: the status the client answers (0 success), or
    // a failure when the client is not registered.
    std::function<std::uint16_t(std::uint32_t clientId, const std::vector<DeValue>& arguments, std::uintptr_t cookie,
                                DeValue& result)>
        callClient;
    // A user location expression resolved to one place; false when it gives none or several.
    std::function<bool(const std::string& text, DcLocation& location)> resolveLocation;
    // Memory images: a status, 0 on success.
    std::function<std::uint16_t(const DcLocation& start, const DcLocation& stop, const std::string& format,
                                const std::string& path)>
        saveMemory;
    std::function<std::uint16_t(std::uint32_t zone, const std::string& path)> restoreMemory;
    // The source position of the first statement at a context's code location; false for none.
    std::function<bool(const DuContext& context, std::string& file, std::uint32_t& line, std::uint32_t& column)>
        sourcePosition;
    // The kernel's notification hold around a generated macro: taken with true, released with
    // false (without refreshing the clients).
    std::function<void(bool take)> hold;
};

void DeSetKernelHooks(DeKernelHooks hooks);
const DeKernelHooks& DeHooks();
