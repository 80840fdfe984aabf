#pragma once
#include <memory>

#include "core/compiler_core/src/backend/BeSettings.h"
#include "core/compiler_core/src/backend/SegmentRegistry.h"

class OgOutput;

// The back end of the run, as far as the set-up connects it: it keeps the output generator it
// writes through, its own copy of the settings and the registry of the target's segments.
// Constructing one registers the back end's messages.
class BeBackend {
public:
    BeBackend();
    virtual ~BeBackend() = default;

    void ConnectOutput(OgOutput* output) { output_ = output; }
    OgOutput* Output() const { return output_; }
    void TakeSettings(const BeSettings& settings) { settings_ = std::make_unique<BeSettings>(settings); }
    const BeSettings* Settings() const { return settings_.get(); }
    SegmentRegistry& Segments() { return segments_; }

private:
    OgOutput* output_ = nullptr;
    std::unique_ptr<BeSettings> settings_;
    SegmentRegistry segments_;
};
