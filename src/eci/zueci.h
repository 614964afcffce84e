#pragma once

// Conversion between UTF-8 and the byte encodings designated by Extended Channel
// Interpretation (ECI) numbers. Four plain C functions, stateless and re-entrant,
// working on caller-provided buffers; nothing is allocated.
//
// Usage: first ask for the destination length, then convert into a buffer of at
// least that size:
//
//     int len;
//     if (zueci_dest_len_utf8(eci, src, srcLen, 0xFFFD, 0, &len) < ZUECI_ERROR) {
//         buf.resize(len);
//         zueci_eci_to_utf8(eci, src, srcLen, 0xFFFD, 0, buf.data(), &len);
//     }

#include "../Export.h"

// Status codes. Values below ZUECI_ERROR are success (possibly with a warning),
// ZUECI_ERROR and above are failures.
#define ZUECI_SUCCESS 0
#define ZUECI_WARN_INVALID_DATA 1  // at least one invalid input sequence was replaced
#define ZUECI_ERROR 5              // threshold: status >= ZUECI_ERROR is a failure
#define ZUECI_ERROR_INVALID_DATA 6 // a character/sequence has no representation, no replacement requested
#define ZUECI_ERROR_INVALID_ECI 7  // the ECI number is not supported
#define ZUECI_ERROR_INVALID_ARGS 8 // null pointer argument or unacceptable replacement character
#define ZUECI_ERROR_INVALID_UTF8 9 // the UTF-8 input is not valid UTF-8

// Flags for the ECI-to-UTF-8 direction.

// ECIs 1, 3, 27, 170: every byte is the code point of the same value, without validation.
// ISO/IEC 8859 parts (ECIs 4-18): bytes 0x80-0x9F and undefined positions pass through as
// the code point of the same value instead of being invalid.
#define ZUECI_FLAG_SB_STRAIGHT_THRU 0x1
// ECI 20 (Shift JIS): single bytes 0x5C and 0x7E decode to U+005C and U+007E instead of
// U+00A5 (yen sign) and U+203E (overline).
#define ZUECI_FLAG_SJIS_STRAIGHT_THRU 0x2

// The usual replacement character (any code point U+0001-U+D7FF or U+E000-U+FFFF is accepted;
// 0 means "no replacement").
#define ZUECI_REPLACEMENT_CHAR 0xFFFD

// Largest number of UTF-8 bytes one decoded character can occupy.
#define ZUECI_MAX_UTF8_PER_CHAR 4

#ifdef __cplusplus
extern "C" {
#endif

// Decodes `src_len` bytes of `src` in ECI `eci` into UTF-8 at `dest` (not terminated); the number
// of bytes written is stored in `*p_dest_len`. `dest` must hold at least the length returned by
// zueci_dest_len_utf8() for the same arguments. Invalid input is replaced by `replacement_char`
// (status ZUECI_WARN_INVALID_DATA), or fails with ZUECI_ERROR_INVALID_DATA (ZUECI_ERROR_INVALID_UTF8
// for ECI 26) when `replacement_char` is 0.
SB_EXPORT int zueci_eci_to_utf8(int eci, const unsigned char src[], int src_len, unsigned int replacement_char,
								unsigned int flags, unsigned char dest[], int* p_dest_len);

// Exact number of bytes zueci_eci_to_utf8() writes for the same arguments, stored in `*p_dest_len`.
// Returns the same status as the conversion would.
SB_EXPORT int zueci_dest_len_utf8(int eci, const unsigned char src[], int src_len, unsigned int replacement_char,
								  unsigned int flags, int* p_dest_len);

// Encodes the UTF-8 text `src` (`src_len` bytes) into the bytes of ECI `eci` at `dest`; the number
// of bytes written is stored in `*p_dest_len`. `dest` must hold at least the length returned by
// zueci_dest_len_eci(). Invalid UTF-8 is ZUECI_ERROR_INVALID_UTF8, a character the ECI cannot
// represent is ZUECI_ERROR_INVALID_DATA.
SB_EXPORT int zueci_utf8_to_eci(int eci, const unsigned char src[], int src_len, unsigned char dest[], int* p_dest_len);

// Upper bound on the number of bytes zueci_utf8_to_eci() writes for `src`, stored in `*p_dest_len`.
// The text is not validated.
SB_EXPORT int zueci_dest_len_eci(int eci, const unsigned char src[], int src_len, int* p_dest_len);

#ifdef __cplusplus
}
#endif
