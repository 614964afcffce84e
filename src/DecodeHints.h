#pragma once

#include "ReaderOptions.h"

namespace Symbra {

/// The older name of the reader settings, kept for existing callers: a distinct type with exactly the fields,
/// defaults and layout of ReaderOptions. It is a ReaderOptions, so an entry point taking DecodeHints hands the
/// same object on unchanged; its setters return DecodeHints so that chains keep the type.
class DecodeHints : public ReaderOptions {
public:
	constexpr DecodeHints() = default;

#define SB_DECODE_HINTS_ACCESSORS(TYPE, NAME, SETTER, LARGEST)                                                         \
	SB_READER_OPTIONS_PROPERTY(DecodeHints, TYPE, NAME, SETTER, LARGEST)
	SB_READER_OPTIONS_FIELDS(SB_DECODE_HINTS_ACCESSORS)
#undef SB_DECODE_HINTS_ACCESSORS
};

static_assert(sizeof(DecodeHints) == sizeof(ReaderOptions), "DecodeHints must keep the layout of ReaderOptions");

} // namespace Symbra
