#include "Version.h"

namespace Symbra {

const std::string& Version()
{
	static const std::string version = "2.3.0";
	return version;
}

} // namespace Symbra
