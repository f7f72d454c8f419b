#pragma once

// The in-process unit moved to the shared test support; the window tests still include it from here.
#include "tests/support/RunningUnit.h"
