#pragma once
// The evaluation errors live with the model, which raises sub-expression errors itself.
#include "debugger/kernel/model/DeExprException.h"
#include "debugger/kernel/model/DeSubExprException.h"
