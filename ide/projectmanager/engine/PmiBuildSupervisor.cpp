/*
 * Ties an abort from any thread to the tool process that is running: the build thread registers
 * its executor while the tool runs, and an abort marks the run and ends that executor.
 */
#include "ide/projectmanager/engine/PmiBuildSupervisor.h"

void PmiBuildSupervisor::BeginRequest() { aborted_ = false; }

void PmiBuildSupervisor::Reset()
{
    warnings_ = 0;
    errors_ = 0;
    {
        std::lock_guard lock(executorMutex_);
        executor_ = nullptr;
    }
    OnReset();
}

void PmiBuildSupervisor::Abort()
{
    std::lock_guard lock(executorMutex_);
    aborted_ = true;
    if (executor_ != nullptr)
        executor_->Abort();
}

void PmiBuildSupervisor::AbortBackground()
{
    std::lock_guard lock(executorMutex_);
    backgroundAborted_ = true;
    if (executor_ != nullptr && background_)
        executor_->Abort();
}

void PmiBuildSupervisor::AddWarning()
{
    ++warnings_;
    OnWarning();
}

void PmiBuildSupervisor::AddError()
{
    ++errors_;
    OnError();
}

bool PmiBuildSupervisor::SetExecutor(Executor* executor)
{
    std::lock_guard lock(executorMutex_);
    // Tested under the lock that Abort holds: an earlier abort is refused here, a later one finds
    // the executor registered.
    if (IsAborted())
        return false;
    executor_ = executor;
    return true;
}

void PmiBuildSupervisor::ClearExecutor()
{
    std::lock_guard lock(executorMutex_);
    executor_ = nullptr;
}
