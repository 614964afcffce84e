// Decoding speed of the ECI transcoding engine: 1 MB of random valid text in ISO/IEC 8859-1, Shift JIS,
// GB 18030 and UTF-16 converted to UTF-8. Reported as input bytes per second.

#include "eci/zueci.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

// A lower bound: the last appended sequence can take the text up to 3 bytes past it, which the
// reserve of 4 extra bytes covers.
constexpr size_t INPUT_SIZE = 1 << 20;

// Runs only the length pass, so no output buffer is needed; the length is dropped, and any return
// code but ZUECI_SUCCESS rejects the candidate.
bool DecodesCleanly(int eci, const std::string& s)
{
	int len;
	return zueci_dest_len_utf8(eci, reinterpret_cast<const unsigned char*>(s.data()), int(s.size()), 0, 0, &len) ==
		   ZUECI_SUCCESS;
}

// Random valid text: candidate characters of the encoding's byte forms, kept when they decode; about a quarter
// ASCII.
std::string RandomText(int eci)
{
	// Seeding with the ECI number gives both benchmarks the same text for an encoding.
	std::mt19937 rng(eci);
	auto byte = [&](int lo, int hi) { return char(std::uniform_int_distribution<int>(lo, hi)(rng)); };
	std::string text;
	text.reserve(INPUT_SIZE + 4);
	while (text.size() < INPUT_SIZE) {
		std::string c;
		bool ascii = std::uniform_int_distribution<int>(0, 3)(rng) == 0;
		switch (eci) {
		case 3:
			c = ascii ? std::string(1, byte(0x20, 0x7E)) : std::string(1, byte(0xA0, 0xFF));
			break;
		case 20:
			c = ascii ? std::string(1, byte(0x20, 0x7E)) : std::string{byte(0x81, 0x9F), byte(0x40, 0xFC)};
			// Half of the double-byte candidates get a lead byte from the second lead range; the
			// trail byte stays.
			if (!ascii && std::uniform_int_distribution<int>(0, 1)(rng)) c[0] = byte(0xE0, 0xEA);
			break;
		case 32:
			if (ascii)
				c = std::string(1, byte(0x20, 0x7E));
			else if (std::uniform_int_distribution<int>(0, 7)(rng))
				c = {byte(0x81, 0xFE), byte(0x40, 0xFE)};
			else
				c = {byte(0x81, 0x84), byte(0x30, 0x39), byte(0x81, 0xFE), byte(0x30, 0x39)};
			break;
		case 25:
			// The high byte comes first and stops at 0xD7, because 0xD8 to 0xDF are surrogates.
			c = ascii ? std::string{0, byte(0x20, 0x7E)} : std::string{byte(0x01, 0xD7), byte(0x00, 0xFF)};
			// About one in 16 becomes a surrogate pair, high half first: D8 00 DC 00 is U+10000.
			if (!ascii && std::uniform_int_distribution<int>(0, 15)(rng) == 0)
				c = {byte(0xD8, 0xDB), byte(0x00, 0xFF), byte(0xDC, 0xDF), byte(0x00, 0xFF)};
			break;
		}
		// A rejected candidate is simply redrawn. Each ECI used needs its own case above: with c
		// left empty the text would never grow and the loop would not end.
		if (DecodesCleanly(eci, c)) text += c;
	}
	return text;
}

void BM_DecodeToUtf8(benchmark::State& state)
{
	const int eci = int(state.range(0));
	const std::string text = RandomText(eci);
	const auto* src = reinterpret_cast<const unsigned char*>(text.data());
	int len = 0;
	// Checks the whole text and also yields the size of the output buffer, which must be known
	// before the timed loop, as the converter is given no capacity.
	if (zueci_dest_len_utf8(eci, src, int(text.size()), 0, 0, &len) != ZUECI_SUCCESS) {
		state.SkipWithError("test text does not decode");
		return;
	}
	std::vector<unsigned char> out(len);
	for (auto _ : state) {
		int written = 0;
		int ret = zueci_eci_to_utf8(eci, src, int(text.size()), ZUECI_REPLACEMENT_CHAR, 0, out.data(), &written);
		benchmark::DoNotOptimize(ret);
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// The length pass a caller runs before converting.
void BM_DecodedLength(benchmark::State& state)
{
	const int eci = int(state.range(0));
	const std::string text = RandomText(eci);
	const auto* src = reinterpret_cast<const unsigned char*>(text.data());
	for (auto _ : state) {
		int len = 0;
		int ret = zueci_dest_len_utf8(eci, src, int(text.size()), ZUECI_REPLACEMENT_CHAR, 0, &len);
		benchmark::DoNotOptimize(ret);
		benchmark::DoNotOptimize(len);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// ECI 3 ISO/IEC 8859-1, 20 Shift JIS, 32 GB 18030, 25 UTF-16BE.
BENCHMARK(BM_DecodeToUtf8)->ArgName("eci")->Arg(3)->Arg(20)->Arg(32)->Arg(25)->Unit(benchmark::kMicrosecond);
// These arguments must have a case in RandomText.
BENCHMARK(BM_DecodedLength)->ArgName("eci")->Arg(3)->Arg(20)->Arg(32)->Arg(25)->Unit(benchmark::kMicrosecond);

} // namespace
