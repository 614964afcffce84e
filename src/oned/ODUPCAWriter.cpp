#include "ODUPCAWriter.h"

#include "ODEAN13Writer.h"
#include "ODWriterHelper.h"

#include <stdexcept>

namespace Symbra::OneD {

BitMatrix UPCAWriter::encode(const std::wstring& contents, int width, int height) const
{
	if (contents.size() != 11 && contents.size() != 12)
		throw std::invalid_argument("Requested contents should be 11 or 12 digits long");
	// A UPC-A symbol is the EAN-13 symbol of the number with a leading 0.
	return EAN13Writer().setQuietZone(_quietZone).encode(L'0' + contents, width, height);
}

} // namespace Symbra::OneD
