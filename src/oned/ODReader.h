#pragma once

#include "Reader.h"

#include <memory>
#include <vector>

namespace Symbra::OneD {

class RowReader;

/// Reader of all linear symbologies: scans image rows, lets every enabled row reader decode them and
/// merges the row results that belong to one printed symbol.
class Reader : public Symbra::Reader {
	std::vector<std::unique_ptr<RowReader>> _readers;

	std::vector<Result> scanGrey(const BinaryBitmap& image, int maxSymbols) const;

public:
	explicit Reader(const ReaderOptions& options);
	~Reader() override;

	Result decode(const BinaryBitmap& image) const override;
	std::vector<Result> decode(const BinaryBitmap& image, int maxSymbols) const override;
};

} // namespace Symbra::OneD
