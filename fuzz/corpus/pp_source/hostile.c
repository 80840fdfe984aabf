#include "self.h"
#include "once.h"
#include "once.h"
#include "open.h"
#pragma once
#pragma hdrstop
#pragma foo bar
