#pragma once

// Marks the public API of libSymbra. The library is built with hidden symbol
// visibility, so only declarations carrying SB_EXPORT are visible to callers.
#if defined(SYMBRA_STATIC_DEFINE)
#define SB_EXPORT
#else
#define SB_EXPORT __attribute__((visibility("default")))
#endif
