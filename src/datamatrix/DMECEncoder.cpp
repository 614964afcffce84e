#include "datamatrix/DMECEncoder.h"

#include "datamatrix/DMSymbolInfo.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace Symbra::DataMatrix {

namespace {

// GF(256) with the primitive polynomial x^8 + x^5 + x^3 + x^2 + 1 (0x12D) and generator 2.
struct Field {
	std::array<uint8_t, 510> exp{}; // twice over, so that a sum of two logarithms needs no reduction
	std::array<int, 256> log{};

	Field()
	{
		int v = 1;
		for (int i = 0; i < 255; ++i) {
			exp[i] = exp[i + 255] = static_cast<uint8_t>(v);
			log[v] = i;
			v <<= 1;
			if (v >= 256) v ^= 0x12D;
		}
	}

	int mul(int a, int b) const { return a == 0 || b == 0 ? 0 : exp[log[a] + log[b]]; }
};

const Field FIELD;

constexpr std::array<int, 16> GENERATOR_LENGTHS = {5, 7, 10, 11, 12, 14, 18, 20, 24, 28, 36, 42, 48, 56, 62, 68};

// For every block length n, the coefficients g[0..n-1] (lowest degree first, the leading 1 implied) of
// the product of (x + 2^i) for i = 1..n.
struct Generators {
	std::array<std::vector<uint8_t>, GENERATOR_LENGTHS.size()> polys;

	Generators()
	{
		for (size_t k = 0; k < GENERATOR_LENGTHS.size(); ++k) {
			const int n = GENERATOR_LENGTHS[k];
			std::vector<int> g(n + 1, 0); // g[j]: coefficient of x^j
			g[0] = 1;
			for (int i = 1; i <= n; ++i) {
				const int root = FIELD.exp[i];
				for (int j = i; j >= 1; --j) g[j] = g[j - 1] ^ FIELD.mul(g[j], root);
				g[0] = FIELD.mul(g[0], root);
			}
			polys[k].assign(g.begin(), g.end() - 1);
		}
	}

	const std::vector<uint8_t>* find(int n) const
	{
		for (size_t k = 0; k < GENERATOR_LENGTHS.size(); ++k)
			if (GENERATOR_LENGTHS[k] == n) return &polys[k];
		return nullptr;
	}
};

const Generators GENERATORS;

// The check codewords of data codewords start, start + step, ... (count of them), written to
// out, out + outStep, ...
void EncodeBlock(ByteArray& codewords, int start, int step, int count, int out, int outStep, int n)
{
	const auto* g = GENERATORS.find(n);
	if (g == nullptr)
		throw std::invalid_argument("Illegal number of error correction codewords specified: " + std::to_string(n));
	std::array<int, 68> ecc{};
	for (int k = 0; k < count; ++k) {
		const int m = ecc[n - 1] ^ codewords[start + k * step];
		if (m == 0) {
			// every product is 0: the register just shifts
			for (int j = n - 1; j >= 1; --j) ecc[j] = ecc[j - 1];
			ecc[0] = 0;
			continue;
		}
		for (int j = n - 1; j >= 1; --j) ecc[j] = ecc[j - 1] ^ FIELD.mul(m, (*g)[j]);
		ecc[0] = FIELD.mul(m, (*g)[0]);
	}
	for (int j = 0; j < n; ++j) codewords[out + j * outStep] = static_cast<uint8_t>(ecc[n - 1 - j]);
}

} // namespace

void EncodeECC200(ByteArray& codewords, const SymbolInfo& info)
{
	if (static_cast<int>(codewords.size()) != info.dataCodewords)
		throw std::invalid_argument("The number of codewords does not match the selected symbol");
	codewords.resize(info.dataCodewords + info.ecCodewords, 0);

	const int blocks = info.interleavedBlocks();
	if (blocks == 1) {
		EncodeBlock(codewords, 0, 1, info.dataCodewords, info.dataCodewords, 1, info.ecCodewords);
		return;
	}
	for (int i = 0; i < blocks; ++i)
		EncodeBlock(codewords, i, blocks, info.blockDataLength(i), info.dataCodewords + i, blocks, info.blockEc);
}

} // namespace Symbra::DataMatrix
