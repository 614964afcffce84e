// Which decoded symbols the matrix-code readers report, with and without keeping invalid ones.

#include "Reader.h"

#include "DecoderResult.h"
#include "ErrorMacros.h"

#include <gtest/gtest.h>

using namespace Symbra;

TEST(ReaderTest, KeepDecoded)
{
	struct Case {
		bool content, error, keepInvalid, kept;
	};
	const Case CASES[] = {
		{true, false, false, true},   {true, false, true, true},   // a valid symbol always
		{true, true, false, false},   {true, true, true, true},    // with an error only when invalid ones are kept
		{false, true, false, false},  {false, true, true, true},   // likewise without content
		{false, false, false, false}, {false, false, true, false}, // nothing read and nothing wrong: never
	};
	for (const auto& c : CASES) {
		DecoderResult r = c.error ? DecoderResult(ChecksumError()) : DecoderResult();
		if (c.content) r.content.bytes.push_back('A');
		EXPECT_EQ(KeepDecoded(r, c.keepInvalid), c.kept) << c.content << c.error << c.keepInvalid;
	}
}
