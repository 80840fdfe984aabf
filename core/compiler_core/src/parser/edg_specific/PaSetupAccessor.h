#pragma once
#include <cstdint>
#include <string>

#include "core/compiler_core/src/parser/edg_specific/PaTypeInit.h"

// What the target set-up sees of the front-end set-up object: the four identity operations
// and, through the virtual base, the type and extension operations.
class PaSetupAccessor : public virtual PaTypeInit {
public:
    ~PaSetupAccessor() override = default;
    virtual void SetTid(std::uint32_t tid) = 0;
    virtual void SetVer(std::uint32_t version) = 0;
    virtual void SetIncludeEnvName(const std::string& name) = 0;
    virtual void SetSourceExtension(const std::string& extension) = 0;
};
