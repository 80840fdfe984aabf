#pragma once

class BeBackend;

// What the target hands the back end's option subsystem during the set-up: the back end it
// built for the run.
class BeSettings {
public:
    void SetBackEnd(BeBackend* backEnd) { backEnd_ = backEnd; }
    BeBackend* BackEnd() const { return backEnd_; }

private:
    void* reserved_ = nullptr;
    BeBackend* backEnd_ = nullptr;
};
