#pragma once

// Marks the public API of libSymbra. The library is built with hidden symbol
// visibility, so only declarations carrying SB_EXPORT are visible to callers.
// Every public header includes this one first, so Config.h's language check comes
// before anything a C++17 compiler would stumble over.

#include "Config.h"

#if defined(SYMBRA_STATIC_DEFINE)
#define SB_EXPORT
#else
#define SB_EXPORT __attribute__((visibility("default")))
#endif
