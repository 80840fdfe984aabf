#pragma once
#include <cstdint>

// Progress of a long task, for a viewer that shows it. Nothing in the compiler reports
// progress today; the reporter exists so that passes can.
class MsWorkingProgress {
public:
    virtual ~MsWorkingProgress() = default;
    virtual void Start(const char* name, std::uint32_t length) = 0;
    virtual void Progress(const char* name, std::uint32_t length) = 0;
    virtual void End(const char* status) = 0;
};

// Writes the progress as lines on standard output.
class MsWorkingProgressConcrete final : public MsWorkingProgress {
public:
    void Start(const char* name, std::uint32_t length) override;
    void Progress(const char* name, std::uint32_t length) override;
    void End(const char* status) override;
};
