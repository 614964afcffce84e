#include "pdf417/PDFWriter.h"

#include "Utf.h"
#include "pdf417/PDFEncoder.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace Symbra::Pdf417 {

namespace {

constexpr int DEFAULT_MARGIN = 30;
constexpr int DEFAULT_ERROR_CORRECTION_LEVEL = 2;
constexpr int ROW_HEIGHT = 4; // modules per row

} // namespace

Writer::Writer()
	: _encoder(std::make_unique<Encoder>())
{
}

Writer::Writer(Writer&&) noexcept = default;
Writer& Writer::operator=(Writer&&) noexcept = default;
Writer::~Writer() = default;

// A moved-from writer gets a fresh encoder back on its next use of a setter.
static Encoder& EncoderOf(std::unique_ptr<Encoder>& encoder)
{
	if (!encoder) encoder = std::make_unique<Encoder>();
	return *encoder;
}

Writer& Writer::setDimensions(int minCols, int maxCols, int minRows, int maxRows)
{
	EncoderOf(_encoder).setDimensions(minCols, maxCols, minRows, maxRows);
	return *this;
}

Writer& Writer::setCompaction(Compaction compaction)
{
	EncoderOf(_encoder).compaction = compaction;
	return *this;
}

Writer& Writer::setCompact(bool compact)
{
	EncoderOf(_encoder).compact = compact;
	return *this;
}

Writer& Writer::setEncoding(CharacterSet encoding)
{
	EncoderOf(_encoder).encoding = encoding;
	return *this;
}

BitMatrix Writer::encode(const std::wstring& contents, int width, int height) const
{
	// A symbol without data codewords cannot be read back.
	if (contents.empty()) throw std::invalid_argument("Found empty contents");
	const Encoder defaults;
	const Encoder& encoder = _encoder ? *_encoder : defaults;
	const BarcodeMatrix matrix =
		encoder.generateBarcodeLogic(contents, _ecLevel < 0 ? DEFAULT_ERROR_CORRECTION_LEVEL : _ecLevel);

	// Size of the symbol at one pixel per module, rows ROW_HEIGHT modules tall.
	const int symbolWidth = matrix.rowWidth();
	const int symbolHeight = matrix.rowCount() * ROW_HEIGHT;
	const bool rotate = (symbolWidth < symbolHeight) != (width < height);
	const int w = rotate ? symbolHeight : symbolWidth;
	const int h = rotate ? symbolWidth : symbolHeight;
	int scale = std::min(width / w, height / h);
	if (scale < 2) scale = 1;
	const int margin = _margin < 0 ? DEFAULT_MARGIN : _margin;

	const int picWidth = w * scale, picHeight = h * scale;
	if (margin > (INT_MAX - std::max(picWidth, picHeight)) / 2)
		throw std::invalid_argument("Requested margin is too large");
	BitMatrix res(picWidth + 2 * margin, picHeight + 2 * margin);

	const int moduleHeight = ROW_HEIGHT * scale;
	for (int y = 0; y < matrix.rowCount(); ++y) {
		const auto& bits = matrix.row(y).bits();
		for (int x = 0; x < symbolWidth; ++x) {
			if (!bits[x]) continue;
			// The module's block in the upright picture, and where a quarter turn counter-clockwise puts it:
			// (px, py) goes to (py, symbol width - 1 - px), so the start pattern ends at the bottom.
			const int px = x * scale, py = y * moduleHeight;
			if (rotate)
				res.setRegion(margin + py, margin + (symbolWidth - 1 - x) * scale, moduleHeight, scale);
			else
				res.setRegion(margin + px, margin + py, scale, moduleHeight);
		}
	}
	return res;
}

BitMatrix Writer::encode(const std::string& contents, int width, int height) const
{
	return encode(FromUtf8Strict(contents), width, height);
}

} // namespace Symbra::Pdf417
