#pragma once

#include <functional>

// Called after each block of a long read, so that a window can run its event
// loop meanwhile. Returning false stops the read.
using BlockCallback = std::function<bool()>;
