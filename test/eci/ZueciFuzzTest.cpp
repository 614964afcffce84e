// Feeds pseudo-random input (fixed seed) through every ECI in both directions. The length functions must agree
// with the conversions, and source and destination live in heap blocks of exactly the announced size, so the
// address sanitizer (asan preset) catches any read or write out of bounds.

#include "Utf.h"
#include "eci/zueci.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

const int ALL_ECIS[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 15, 16, 17,  18,
						20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 170, 899};

// A heap block of exactly the given size holding a copy of the bytes.
std::unique_ptr<unsigned char[]> ExactCopy(const std::string& s)
{
	std::unique_ptr<unsigned char[]> p(new unsigned char[s.size()]);
	if (!s.empty()) std::memcpy(p.get(), s.data(), s.size());
	return p;
}

bool IsValidUtf8(const std::string& s)
{
	auto src = ExactCopy(s);
	int len;
	return zueci_dest_len_utf8(26, src.get(), int(s.size()), 0, 0, &len) == 0 && len == int(s.size());
}

struct Result {
	int status;
	std::string out;
};

Result DecodeChecked(int eci, const std::string& in, unsigned repl, unsigned flags)
{
	auto src = ExactCopy(in);
	int len = -1;
	int status = zueci_dest_len_utf8(eci, src.get(), int(in.size()), repl, flags, &len);
	if (status >= ZUECI_ERROR) return {status, {}};
	EXPECT_GE(len, 0);
	std::unique_ptr<unsigned char[]> dest(new unsigned char[len]);
	int written = -1;
	int status2 = zueci_eci_to_utf8(eci, src.get(), int(in.size()), repl, flags, dest.get(), &written);
	EXPECT_EQ(status2, status) << "ECI " << eci << " " << testing::PrintToString(in);
	EXPECT_EQ(written, len) << "ECI " << eci << " " << testing::PrintToString(in);
	return {status, std::string(reinterpret_cast<char*>(dest.get()), written == len ? len : 0)};
}

Result EncodeChecked(int eci, const std::string& in)
{
	auto src = ExactCopy(in);
	int len = -1;
	int status = zueci_dest_len_eci(eci, src.get(), int(in.size()), &len);
	EXPECT_EQ(status, 0);
	if (status) return {status, {}};
	std::unique_ptr<unsigned char[]> dest(new unsigned char[len]);
	int written = -1;
	status = zueci_utf8_to_eci(eci, src.get(), int(in.size()), dest.get(), &written);
	if (status >= ZUECI_ERROR) return {status, {}};
	EXPECT_GE(written, 0);
	EXPECT_LE(written, len) << "ECI " << eci << " " << testing::PrintToString(in);
	return {status, std::string(reinterpret_cast<char*>(dest.get()), written)};
}

std::string Utf8(uint32_t cp) { return Symbra::ToUtf8(std::wstring(1, static_cast<wchar_t>(cp))); }

class Generator {
	std::mt19937 _rng{20261216};

public:
	uint32_t below(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(_rng); }

	// Bytes drawn from ranges that matter to the decoders: ASCII, high bytes, GB 18030 digits, EUC trails,
	// surrogate-looking bytes.
	std::string bytes()
	{
		std::string s(below(48), '\0');
		for (auto& c : s) {
			switch (below(6)) {
			case 0:
				c = char(below(0x80));
				break;
			case 1:
				c = char(0x80 + below(0x80));
				break;
			case 2:
				c = char(0x30 + below(10));
				break;
			case 3:
				c = char(0xA1 + below(0x5E));
				break;
			case 4:
				c = char("\x00\xD8\xDC\xFE\xFF\x81\x7F\x5C"[below(8)]);
				break;
			default:
				c = char(below(0x100));
				break;
			}
		}
		return s;
	}

	// UTF-8 text: half of the time only ASCII and characters of the repertoire, otherwise mixed with arbitrary
	// code points and invalid pieces.
	std::string text(const std::string& repertoire)
	{
		std::string s;
		const bool clean = below(2);
		for (int n = below(24); n > 0; --n) {
			switch (clean ? 5 * below(2) : below(8)) {
			case 0:
				s += char(below(0x80));
				break;
			case 1:
				s += Utf8(0x80 + below(0x780));
				break;
			case 2:
				s += Utf8(0x800 + below(0xD000));
				break;
			case 3:
				s += Utf8(0x10000 + below(0x100000));
				break;
			case 4:
				s += std::string(1, char(0x80 + below(0x80)));
				break; // invalid UTF-8 most of the time
			default:
				if (!repertoire.empty()) {
					size_t at = below(uint32_t(repertoire.size()));
					while (at > 0 && (repertoire[at] & 0xC0) == 0x80) --at;
					size_t end = at + 1;
					while (end < repertoire.size() && (repertoire[end] & 0xC0) == 0x80) ++end;
					s += repertoire.substr(at, end - at);
				}
			}
		}
		return s;
	}
};

TEST(ZueciFuzzTest, DecodingAgreesWithItsLength)
{
	Generator gen;
	for (int eci : ALL_ECIS) {
		for (int i = 0; i < 400; ++i) {
			std::string in = gen.bytes();
			for (unsigned flags = 0; flags < 4; ++flags) {
				auto strict = DecodeChecked(eci, in, 0, flags);
				EXPECT_TRUE(strict.status == 0 ||
							strict.status == (eci == 26 ? ZUECI_ERROR_INVALID_UTF8 : ZUECI_ERROR_INVALID_DATA))
					<< eci << " " << strict.status;
				for (unsigned repl : {0xFFFDu, unsigned('?')}) {
					auto r = DecodeChecked(eci, in, repl, flags);
					EXPECT_TRUE(r.status == 0 || r.status == ZUECI_WARN_INVALID_DATA) << eci << " " << r.status;
					EXPECT_TRUE(IsValidUtf8(r.out)) << "ECI " << eci << " " << testing::PrintToString(in);
					// Without invalid input the replacement makes no difference.
					if (strict.status == 0) {
						EXPECT_EQ(r.status, 0);
						EXPECT_EQ(r.out, strict.out) << "ECI " << eci << " " << testing::PrintToString(in);
					} else {
						EXPECT_EQ(r.status, ZUECI_WARN_INVALID_DATA);
					}
				}
			}
		}
	}
}

TEST(ZueciFuzzTest, EncodingStaysWithinItsBoundAndRoundTrips)
{
	Generator gen;
	int roundTrips = 0;
	for (int eci : ALL_ECIS) {
		// Characters the ECI can represent: whatever random bytes decode to.
		std::string repertoire;
		for (int i = 0; i < 64; ++i) repertoire += DecodeChecked(eci, gen.bytes(), '?', 0).out;
		for (int i = 0; i < 1500; ++i) {
			std::string in = gen.text(repertoire);
			auto e = EncodeChecked(eci, in);
			EXPECT_TRUE(e.status == 0 || e.status == ZUECI_ERROR_INVALID_DATA || e.status == ZUECI_ERROR_INVALID_UTF8)
				<< eci << " " << e.status;
			if (e.status == ZUECI_ERROR_INVALID_UTF8) {
				EXPECT_FALSE(IsValidUtf8(in)) << "ECI " << eci << " " << testing::PrintToString(in);
			}
			if (e.status != 0) continue;
			EXPECT_TRUE(IsValidUtf8(in));
			if (eci == 20 && in.find("\xEF\xBC\xBC") != std::string::npos) // U+FF3C encodes one-way
				continue;
			auto d = DecodeChecked(eci, e.out, 0, 0);
			EXPECT_EQ(d.status, 0) << "ECI " << eci << " " << testing::PrintToString(in);
			EXPECT_EQ(d.out, in) << "ECI " << eci;
			++roundTrips;
		}
	}
	EXPECT_GT(roundTrips, int(std::size(ALL_ECIS)) * 1500 / 4); // the input generator reaches the round trip
}

} // namespace
