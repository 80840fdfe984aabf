#pragma once
#include "core/compiler_core/src/parser/edg_specific/PaInit.h"

// The front-end set-up object of one compilation, made by the front end's option subsystem:
// the only channel through which the target describes itself to the front end.
class PaSetupAll : public PaInit {
public:
    using PaInit::PaInit;
    ~PaSetupAll() override = default;
};
