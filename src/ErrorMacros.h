#pragma once

// Shorthands for raising decoding errors inside the library. Not installed: the unprefixed names would clash
// with names in code that uses the library.

#include "Error.h"

// Create an error of the given kind that records the current source location. The message is optional:
//   return FormatError();  return ChecksumError("bad check digit");
#define FormatError(...) Symbra::Error(__FILE__, __LINE__, Symbra::Error::Format __VA_OPT__(, ) __VA_ARGS__)
#define ChecksumError(...) Symbra::Error(__FILE__, __LINE__, Symbra::Error::Checksum __VA_OPT__(, ) __VA_ARGS__)
#define UnsupportedError(...) Symbra::Error(__FILE__, __LINE__, Symbra::Error::Unsupported __VA_OPT__(, ) __VA_ARGS__)
