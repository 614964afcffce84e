// Random and degenerate run-length rows through the Code 39, Code 93, Codabar and ITF row readers, driven
// the way the linear reader drives them when trying harder (again behind every start): no crash, no read
// outside the row, and every loop ends.

#include "oned/ODCodabarReader.h"
#include "oned/ODCode39Reader.h"
#include "oned/ODCode93Reader.h"
#include "oned/ODITFReader.h"

#include <gtest/gtest.h>

#include <random>

using namespace Symbra;
using namespace Symbra::OneD;

namespace {

int ScanRow(const RowReader& reader, const RunRow& row)
{
	int calls = 0;
	std::unique_ptr<RowReader::DecodingState> state;
	PatternView next(row);
	do {
		reader.decodePattern(0, next, state);
		if (++calls > 2 * static_cast<int>(row.size()) + 2) return -1; // no progress
		if (next.count != 0) {
			next.advance(next.indexInRow() % 2 == 0 ? 2 : 1);
			next.extendToRowEnd();
		}
	} while (next.count != 0);
	return calls;
}

} // namespace

TEST(ODDiscreteReadersHostileTest, RandomRows)
{
	ReaderOptions opts;
	opts.setCheckCode39Digit(true).setKeepInvalid(true);
	const Code39Reader code39(opts);
	const Code93Reader code93(opts);
	const CodabarReader codabar(opts);
	const ITFReader itf(opts);
	const RowReader* readers[] = {&code39, &code93, &codabar, &itf};

	std::mt19937 rng(42);
	for (int i = 0; i < 4000; ++i) {
		RunRow row(1 + rng() % 160);
		const int kind = i % 4;
		for (auto& e : row) {
			switch (kind) {
			case 0:
				e = static_cast<uint16_t>(rng() % 8);
				break; // zeros and tiny runs
			case 1:
				e = static_cast<uint16_t>((1 + rng() % 3) * (1 + rng() % 3));
				break; // two-width like
			case 2:
				e = static_cast<uint16_t>(rng() % 2 ? 65535 : rng() % 4);
				break; // extreme widths
			default:
				e = static_cast<uint16_t>(rng());
				break;
			}
		}
		for (const auto* reader : readers) ASSERT_GT(ScanRow(*reader, row), 0) << i;
	}
}
