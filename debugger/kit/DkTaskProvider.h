#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Task awareness: one library (an RTOS-awareness plug-in) tells the kernel which tasks the
// target runs; every library asks the kernel, which asks that provider. The last library to
// construct a provider is the kernel's provider until its provider is destroyed.
class DkTaskProvider {
public:
    DkTaskProvider();
    virtual ~DkTaskProvider();
    DkTaskProvider(const DkTaskProvider&) = delete;
    DkTaskProvider& operator=(const DkTaskProvider&) = delete;

    virtual std::uint16_t GetTasks(std::vector<std::uint32_t>& tasks) = 0;
    virtual void GetTaskName(std::string& name, std::uint32_t task) = 0;
    virtual std::uint32_t GetCurrentTask() = 0;
    virtual bool TestTask(std::uint32_t task) = 0;
};

// 0 with the tasks in the provider's order; otherwise the status, the vector untouched.
std::uint16_t DkGetTasks(std::vector<std::uint32_t>& tasks);
// "<No task>" when no library provides tasks.
std::string DkGetTaskName(std::uint32_t task);
// 0 without a provider.
std::uint32_t DkGetCurrentTask();
// True without a provider, so task-specific breakpoints behave as if the task were active.
bool DkTaskTest(std::uint32_t task);

// The client slots whose bodies are this library's provider.
std::uint32_t DkClientTaskGetList(std::uint32_t* count, std::uint32_t** tasks);
void DkClientTaskFreeList(std::uint32_t* tasks);
void DkClientTaskGetName(std::uint32_t task, char* buffer, std::uint32_t size);
std::uint32_t DkClientTaskQuery();
std::uint32_t DkClientTaskTest(std::uint32_t task);
