/*
 * Converts between format flags and their names through one table. Names on both sides of a
 * comparison go through the same normalisation, so spelling variants meet in one form. List
 * parsing splits the normalised text and looks up each piece, while the reverse direction joins
 * table names with "|".
 */
#include "BarcodeFormat.h"

#include <stdexcept>

namespace Symbra {

// These checks pin the group masks: a format added to or dropped from a group stops the build
// until the values are updated.
static_assert(int(BarcodeFormat::LinearCodes) == 0xcc77e);
static_assert(int(BarcodeFormat::MatrixCodes) == 0x33881);
static_assert((int(BarcodeFormat::LinearCodes) | int(BarcodeFormat::MatrixCodes)) == 0xfffff);

namespace {

struct BarcodeFormatName {
	BarcodeFormat format;
	std::string_view name;
};

// The single source of format names; lookups scan from the top.
constexpr BarcodeFormatName NAMES[] = {
	{BarcodeFormat::None, "None"},
	{BarcodeFormat::Aztec, "Aztec"},
	{BarcodeFormat::Codabar, "Codabar"},
	{BarcodeFormat::Code39, "Code39"},
	{BarcodeFormat::Code93, "Code93"},
	{BarcodeFormat::Code128, "Code128"},
	{BarcodeFormat::DataBar, "DataBar"},
	{BarcodeFormat::DataBarExpanded, "DataBarExpanded"},
	{BarcodeFormat::DataBarLimited, "DataBarLimited"},
	{BarcodeFormat::DataMatrix, "DataMatrix"},
	{BarcodeFormat::DXFilmEdge, "DXFilmEdge"},
	{BarcodeFormat::EAN8, "EAN-8"},
	{BarcodeFormat::EAN13, "EAN-13"},
	{BarcodeFormat::ITF, "ITF"},
	{BarcodeFormat::MaxiCode, "MaxiCode"},
	{BarcodeFormat::MicroQRCode, "MicroQRCode"},
	{BarcodeFormat::PDF417, "PDF417"},
	{BarcodeFormat::QRCode, "QRCode"},
	{BarcodeFormat::rMQRCode, "rMQRCode"},
	{BarcodeFormat::UPCA, "UPC-A"},
	{BarcodeFormat::UPCE, "UPC-E"},
	{BarcodeFormat::LinearCodes, "Linear-Codes"},
	{BarcodeFormat::MatrixCodes, "Matrix-Codes"},
};

// Turns "EAN-13" and "ean_13" both into "ean13". Spaces are kept, because the list parser treats
// them as separators.
std::string NormalizeFormatName(std::string_view name)
{
	std::string res;
	res.reserve(name.size());
	for (char c : name) {
		if (c == '_' || c == '-' || c == '[' || c == ']' || c == '\0') continue;
		res.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
	}
	return res;
}

// `normalized` must already be normalised.
BarcodeFormat LookupNormalized(std::string_view normalized)
{
	for (const auto& entry : NAMES)
		if (NormalizeFormatName(entry.name) == normalized) return entry.format;
	return BarcodeFormat::None;
}

} // namespace

std::string ToString(BarcodeFormat format)
{
	// Only an exact value matches, so a combination of bits other than the two groups in the table
	// yields an empty string.
	for (const auto& entry : NAMES)
		if (entry.format == format) return std::string(entry.name);
	return {};
}

std::string ToString(BarcodeFormats formats)
{
	if (formats.empty()) return ToString(BarcodeFormat::None);
	std::string res;
	for (auto f : formats) res += ToString(f) + "|";
	// The set is not empty here, so there is always a trailing "|" to remove.
	res.pop_back();
	return res;
}

BarcodeFormat BarcodeFormatFromString(std::string_view text) { return LookupNormalized(NormalizeFormatName(text)); }

BarcodeFormats BarcodeFormatsFromString(std::string_view text)
{
	std::string normalized = NormalizeFormatName(text);
	for (char& c : normalized)
		if (c == ' ' || c == ',') c = '|';

	BarcodeFormats res;
	size_t pos = 0;
	// "QRCode, EAN-13" becomes "qrcode||ean13"; the empty piece between the bars is skipped. When
	// no bar is left, end is the text size and pos moves past it, which ends the loop.
	while (pos <= normalized.size()) {
		size_t end = normalized.find('|', pos);
		if (end == std::string::npos) end = normalized.size();
		std::string_view piece(normalized.data() + pos, end - pos);
		if (!piece.empty()) {
			auto format = LookupNormalized(piece);
			if (format == BarcodeFormat::None)
				throw std::invalid_argument("This is not a valid barcode format: " + std::string(piece));
			res |= format;
		}
		pos = end + 1;
	}
	return res;
}

} // namespace Symbra
