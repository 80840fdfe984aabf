#pragma once
#include <cstdint>

class BeBackend;

// The two setters through which the target's set-up fills the back end's settings.
class BeSetupAccessor {
public:
    virtual ~BeSetupAccessor() = default;
    virtual void SetBackEnd(BeBackend* backEnd) = 0;
    virtual void SetFlag(std::uint8_t flag) = 0;
};

// What the target hands the back end's option subsystem during the set-up: the back end it
// built for the run and a flag byte; the back end keeps a copy.
class BeSettings : public BeSetupAccessor {
public:
    void SetBackEnd(BeBackend* backEnd) override { backEnd_ = backEnd; }
    void SetFlag(std::uint8_t flag) override { flag_ = flag; }
    BeBackend* BackEnd() const { return backEnd_; }
    std::uint8_t Flag() const { return flag_; }

private:
    std::uint8_t flag_ = 0;
    BeBackend* backEnd_ = nullptr;
};
