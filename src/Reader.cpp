/*
 * Filters decoder results: without content, only an error can justify reporting, and only with
 * keepInvalid.
 */
#include "Reader.h"

#include "DecoderResult.h"

namespace Symbra {

bool KeepDecoded(const DecoderResult& r, bool keepInvalid)
{
	const bool hasError = r.error.kind() != Error::None;
	return r.content.empty() ? hasError && keepInvalid : !hasError || keepInvalid;
}

} // namespace Symbra
