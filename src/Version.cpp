/*
 * Hands out one string, built from the version macro on first use.
 */
#include "Version.h"

namespace Symbra {

const std::string& Version()
{
	static const std::string version = SYMBRA_VERSION_STRING;
	return version;
}

} // namespace Symbra
