#pragma once
// The back end's label lives with the back end; the graph's sources keep including it here.
#include "core/compiler_core/src/backend/BeLabel.h"
