#pragma once

#include "Reader.h"

#include <memory>
#include <vector>

namespace Symbra::OneD {

class RowReader;

/// Reader of all linear symbologies: scans image rows, lets every enabled row reader decode them and
/// merges the row results that belong to one printed symbol.
class Reader : public Symbra::Reader {
public:
	/// A row reader and how the row scan treats its results.
	struct RowReaderEntry {
		std::unique_ptr<RowReader> reader;
		/// Row results of a symbology without fixed length whose start pattern can occur inside its data
		/// (ITF) are only taken as a new symbol when its quiet zones hold on the neighbouring lines too.
		bool checkNeighbourQuietZones = false;
	};

private:
	std::vector<RowReaderEntry> _readers;

public:
	explicit Reader(const ReaderOptions& options);
	~Reader() override;

	Result decode(const BinaryBitmap& image) const override;
	std::vector<Result> decode(const BinaryBitmap& image, int maxSymbols) const override;
	/// The rows measured on the grey image with sub-pixel edges, then (when searching hard) lines at further
	/// angles.
	std::vector<Result> decodeHarder(const BinaryBitmap& image, int maxSymbols) const override;
};

} // namespace Symbra::OneD
