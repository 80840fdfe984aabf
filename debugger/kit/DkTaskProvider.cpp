/*
 * Carries task queries in both directions: the DkGet functions and DkTaskTest ask the kernel,
 * while the DkClient functions answer it from a provider object of this library. The client side
 * finds that object through one static pointer, which the constructor sets and the destructor
 * clears. Lists cross as C arrays that the side which allocated them frees again.
 */
#include "debugger/kit/DkTaskProvider.h"

#include <cstdlib>
#include <cstring>

#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkKitState.h"

namespace {

DkTaskProvider*& Provider() {
    static DkTaskProvider* provider = nullptr;
    return provider;
}

}  // namespace

DkTaskProvider::DkTaskProvider() {
    Provider() = this;
    if (const DkKernelFunctions_1* kernel = DkKernelTable()) kernel->RegisterTaskProvider(DkClientHandle());
}

DkTaskProvider::~DkTaskProvider() {
    if (const DkKernelFunctions_1* kernel = DkKernelTable()) kernel->UnregisterTaskProvider();
    // A provider constructed later has taken over the pointer, so destroying an older one must
    // leave it alone.
    if (Provider() == this) Provider() = nullptr;
}

std::uint16_t DkGetTasks(std::vector<std::uint32_t>& tasks) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return kDkFailed;
    std::uint32_t count = 0;
    std::uint32_t* array = nullptr;
    const std::uint16_t status = DkStatus(kernel->GetTasks(&count, &array));
    if (status != kDkOk) return status;
    // A null array makes the range empty, whatever count came with it.
    tasks.assign(array, array + (array ? count : 0));
    kernel->FreeTaskList(array);
    return kDkOk;
}

std::string DkGetTaskName(std::uint32_t task) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return "<No task>";
    return DkTakeKernelText(kernel->GetTaskName(task));
}

std::uint32_t DkGetCurrentTask() {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    return kernel ? kernel->TaskQuery() : 0;
}

bool DkTaskTest(std::uint32_t task) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    return !kernel || kernel->TaskTest(task) != 0;
}

// The array comes from malloc because DkClientTaskFreeList releases it with free. An empty list
// still allocates one element, so a null result can only mean failure.
std::uint32_t DkClientTaskGetList(std::uint32_t* count, std::uint32_t** tasks) {
    if (!Provider() || !count || !tasks) return kDkFailed;
    std::vector<std::uint32_t> list;
    const std::uint16_t status = Provider()->GetTasks(list);
    if (status != kDkOk) return status;
    *tasks = static_cast<std::uint32_t*>(std::malloc((list.empty() ? 1 : list.size()) * sizeof(std::uint32_t)));
    if (!*tasks) return kDkFailed;
    std::copy(list.begin(), list.end(), *tasks);
    *count = static_cast<std::uint32_t>(list.size());
    return kDkOk;
}

void DkClientTaskFreeList(std::uint32_t* tasks) { std::free(tasks); }

void DkClientTaskGetName(std::uint32_t task, char* buffer, std::uint32_t size) {
    if (!buffer || size == 0) return;
    std::string name;
    if (Provider()) Provider()->GetTaskName(name, task);
    // One byte is kept for the terminator: a ten-character name in a buffer of 8 becomes 7
    // characters and the zero.
    const std::size_t n = std::min<std::size_t>(name.size(), size - 1);
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
}

std::uint32_t DkClientTaskQuery() { return Provider() ? Provider()->GetCurrentTask() : 0; }
std::uint32_t DkClientTaskTest(std::uint32_t task) { return !Provider() || Provider()->TestTask(task) ? 1 : 0; }
