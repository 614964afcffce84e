#pragma once

#include <cstddef>
#include <vector>

namespace Symbra {

/// Berlekamp-Massey for errors and erasures over the field `field` (anything with add, subtract, multiply and
/// inverse of elements): started from the erasure locator `gamma` of the `f` erasures, it runs over the syndromes
/// S[f] .. S[R - 1] (S_i held as S[i - 1]) and leaves in `lambda` the locator of errors and erasures, lowest
/// coefficient first and without trailing zeros. Returns the locator's length L; the caller checks that its
/// degree equals L and that errors and erasures together leave enough check codewords spare.
template<typename Field>
int ErrorsAndErasuresLocator(const Field& field, const std::vector<int>& gamma, const std::vector<int>& S, int f, int R,
							 std::vector<int>& lambda)
{
	lambda = gamma;
	std::vector<int> B = gamma, T;
	int L = f;
	for (int r = f + 1; r <= R; ++r) {
		int delta = 0;
		for (int j = 0; j <= L && j < static_cast<int>(lambda.size()); ++j)
			if (r - 1 - j >= 0)
				delta = field.add(
					delta, field.multiply(lambda[static_cast<std::size_t>(j)], S[static_cast<std::size_t>(r - 1 - j)]));
		B.insert(B.begin(), 0); // x * B
		if (delta == 0) continue;
		T = lambda;
		if (T.size() < B.size()) T.resize(B.size(), 0);
		for (std::size_t j = 0; j < B.size(); ++j) T[j] = field.subtract(T[j], field.multiply(delta, B[j]));
		if (2 * L <= r - 1 + f) {
			L = r + f - L;
			const int inverse = field.inverse(delta);
			B = lambda; // the locator before this step, divided by delta
			for (auto& b : B) b = field.multiply(b, inverse);
		}
		lambda.swap(T);
	}
	while (lambda.size() > 1 && lambda.back() == 0) lambda.pop_back();
	return L;
}

} // namespace Symbra
