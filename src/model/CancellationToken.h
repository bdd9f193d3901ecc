#pragma once

// The stop token lives with the rest of the concurrency pieces; this name keeps older includes
// working.
#include "concurrency/CancellationToken.h"
