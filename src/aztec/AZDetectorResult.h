#pragma once

#include "DetectorResult.h"
#include "PerspectiveTransform.h"

#include <utility>

namespace Symbra::Aztec {

/// An Aztec symbol found in an image: the sampled module grid with what the mode message says about it.
class DetectorResult : public Symbra::DetectorResult {
public:
	bool compactForm = false;       ///< compact symbol (bullseye radius 5) rather than full-range (radius 7)
	int dataBlockCount = 0;         ///< number of data codewords (0 for a rune)
	int layerCount = 0;             ///< number of data layers (0 for a rune)
	bool readerProgramming = false; ///< the mode message carries the reader-initialisation marker
	bool mirrored = false;          ///< the symbol was found mirrored
	int runeNumber = -1;            ///< the rune's 8-bit value, -1 for a normal symbol
	/// from the grid's module coordinates (module (x, y) spans x .. x + 1, y .. y + 1) to the image; invalid
	/// where the grid was not sampled through one transform
	PerspectiveTransform moduleToPixel;
	/// the modules whose centres lie outside the image (read as light), for a symbol cut by the image border;
	/// empty when the whole symbol is in the image
	BitMatrix outside;
	/// a compact symbol whose mode message did not read: layers and data words are unknown, the grid is
	/// that of the largest compact symbol (27 modules) around the bullseye
	bool modeMessageUnread = false;

	DetectorResult() = default;
	DetectorResult(Symbra::DetectorResult&& result, bool compactForm, int dataBlockCount, int layerCount,
				   bool readerProgramming, bool mirrored, int runeNumber)
		: Symbra::DetectorResult(std::move(result))
		, compactForm(compactForm)
		, dataBlockCount(dataBlockCount)
		, layerCount(layerCount)
		, readerProgramming(readerProgramming)
		, mirrored(mirrored)
		, runeNumber(runeNumber)
	{
	}

	DetectorResult(DetectorResult&&) noexcept = default;
	DetectorResult& operator=(DetectorResult&&) noexcept = default;
};

} // namespace Symbra::Aztec
