// The task-provider hook of the kernel table: one client answers for the tasks of the target;
// the kernel forwards every question to it.
#include <cstdlib>
#include <cstring>

#include "debugger/kernel/core/KrSession.h"
#include "debugger/kernel/core/KrSlots.h"

namespace {

// Room the provider gets for a task's name.
constexpr std::uint32_t kTaskNameSize = 512;

// Holds one pointer to the function table of the client that answers for tasks, and makes each
// task slot test it before calling through it. RegisterTaskProvider sets it from the session's
// client map, while the unregister slot and KrForgetTaskProvider clear it. With no provider the
// slots fall back to fixed answers. The table is borrowed, so the pointer must be cleared before
// the client goes away.
const DkClientFunctions_1*& Provider() {
    static const DkClientFunctions_1* provider = nullptr;
    return provider;
}

// An unknown id returns 0 and also drops the provider registered before, because the failed lookup
// stores null.
std::uint32_t RegisterTaskProvider(std::uint32_t clientId) {
    const auto& clients = KrState().clients;
    auto it = clients.find(clientId);
    Provider() = it == clients.end() ? nullptr : it->second;
    return Provider() ? 1 : 0;
}

// Returns a malloc'd copy that the caller frees, or null when memory runs out. The last byte is
// forced to zero in case the provider fills all 512. Without a provider the copy is "<No task>",
// 10 bytes with its terminator.
char* GetTaskName(std::uint32_t task) {
    char buffer[kTaskNameSize] = "<No task>";
    if (Provider()) {
        buffer[0] = '\0';
        Provider()->TaskGetName(task, buffer, sizeof buffer);
        buffer[sizeof buffer - 1] = '\0';
    }
    const std::size_t n = std::strlen(buffer) + 1;
    auto* text = static_cast<char*>(std::malloc(n));
    if (text) std::memcpy(text, buffer, n);
    return text;
}

}  // namespace

void KrForgetTaskProvider(const DkClientFunctions_1* client) {
    // The comparison keeps the current provider in place when some other client leaves.
    if (Provider() == client) Provider() = nullptr;
}

void KrFillTaskSlots(DkKernelFunctions_1& table) {
    table.RegisterTaskProvider = RegisterTaskProvider;
    table.UnregisterTaskProvider = [] { Provider() = nullptr; };
    table.GetTasks = [](std::uint32_t* count, std::uint32_t** tasks) {
        return Provider() ? Provider()->TaskGetList(count, tasks) : std::uint32_t{kDkFailed};
    };
    table.FreeTaskList = [](std::uint32_t* tasks) {
        if (Provider()) Provider()->TaskFreeList(tasks);
    };
    table.GetTaskName = GetTaskName;
    table.TaskQuery = [] { return Provider() ? Provider()->TaskQuery3() : std::uint32_t{0}; };
    table.TaskTest = [](std::uint32_t task) { return Provider() ? Provider()->TaskTest(task) : std::uint32_t{1}; };
}
