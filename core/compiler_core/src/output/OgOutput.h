#pragma once
#include "core/compiler_core/src/output/OgSetupAccessor.h"

// The process-wide output generator, made once from the settings of the set-up.
class OgOutput {
public:
    virtual ~OgOutput() = default;
    virtual const OgSettingsConcrete& Settings() const = 0;
};

class OgOutputConcrete final : public OgOutput {
public:
    explicit OgOutputConcrete(const OgSettingsConcrete& settings) : settings_(settings) {}
    const OgSettingsConcrete& Settings() const override { return settings_; }

    // The process's output generator, made from the settings on the first call; later calls
    // keep the first one.
    static OgOutput& Create(const OgSettingsConcrete& settings);

private:
    OgSettingsConcrete settings_;
};
