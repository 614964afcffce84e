// Errors-and-erasures Reed-Solomon decoding (Berlekamp-Massey started from the erasure locator, Forney's formula
// for the magnitudes). Polynomials are held lowest coefficient first.

#include "qrcode/QRErasureDecoder.h"

#include "GenericGF.h"

#include <algorithm>

namespace Symbra::QRCode {

namespace {

int Evaluate(const GenericGF& field, const std::vector<int>& poly, int x)
{
	int v = 0;
	for (auto it = poly.rbegin(); it != poly.rend(); ++it) v = field.product(v, x) ^ *it;
	return v;
}

// S_i = message(alpha^(i + b)), i = 0 .. R - 1, the first codeword the highest power; whether all are 0.
bool Syndromes(const GenericGF& field, const std::vector<int>& message, int R, std::vector<int>& S)
{
	S.assign(static_cast<size_t>(R), 0);
	bool zero = true;
	for (int i = 0; i < R; ++i) {
		const int a = field.power(i + field.rootBase());
		int v = 0;
		for (int c : message) v = field.product(a, v) ^ c;
		S[static_cast<size_t>(i)] = v;
		zero &= v == 0;
	}
	return zero;
}

} // namespace

bool ReedSolomonDecodeWithErasures(const GenericGF& field, std::vector<int>& message, int numECCodeWords,
								   const std::vector<int>& erasures)
{
	const int n = static_cast<int>(message.size());
	const int R = numECCodeWords;
	const int f = static_cast<int>(erasures.size());
	// Positions i and i + fieldSize - 1 share a locator, so longer blocks cannot be located.
	if (R <= 0 || n <= R || n >= field.fieldSize() || f >= R) return false;
	for (int c : message)
		if (c < 0 || c >= field.fieldSize()) return false;
	for (size_t i = 0; i < erasures.size(); ++i) {
		if (erasures[i] < 0 || erasures[i] >= n) return false;
		if (std::find(erasures.begin(), erasures.begin() + i, erasures[i]) != erasures.begin() + i) return false;
	}

	std::vector<int> S;
	if (Syndromes(field, message, R, S)) return true;

	auto locator = [&](int position) { return field.power(n - 1 - position); };

	// Erasure locator: the product of (1 + X x) over the erased positions' locators X.
	std::vector<int> gamma = {1};
	for (int p : erasures) {
		const int X = locator(p);
		gamma.push_back(0);
		for (size_t j = gamma.size() - 1; j > 0; --j) gamma[j] ^= field.product(X, gamma[j - 1]);
	}

	// Berlekamp-Massey, started from the erasure locator: lambda ends as the locator of errors and erasures.
	std::vector<int> lambda = gamma, B = gamma, T;
	int L = f;
	for (int r = f + 1; r <= R; ++r) {
		int delta = 0;
		for (int j = 0; j <= L && j < static_cast<int>(lambda.size()); ++j)
			if (r - 1 - j >= 0)
				delta ^= field.product(lambda[static_cast<size_t>(j)], S[static_cast<size_t>(r - 1 - j)]);
		B.insert(B.begin(), 0); // x * B
		if (delta == 0) continue;
		T = lambda;
		if (T.size() < B.size()) T.resize(B.size(), 0);
		for (size_t j = 0; j < B.size(); ++j) T[j] ^= field.product(delta, B[j]);
		if (2 * L <= r - 1 + f) {
			L = r + f - L;
			const int inverse = field.reciprocal(delta);
			B = lambda; // the locator before this step, divided by delta
			for (auto& b : B) b = field.product(b, inverse);
		}
		lambda.swap(T);
	}
	while (lambda.size() > 1 && lambda.back() == 0) lambda.pop_back();
	const int degree = static_cast<int>(lambda.size()) - 1;
	if (degree != L || degree == 0 || 2 * (L - f) + f >= R) return false;

	// Chien search over the block's positions.
	std::vector<int> positions;
	for (int p = 0; p < n; ++p)
		if (Evaluate(field, lambda, field.reciprocal(locator(p))) == 0) positions.push_back(p);
	if (static_cast<int>(positions.size()) != degree) return false;

	// Error evaluator omega = S * lambda mod x^R, and Forney's formula with the formal derivative of lambda.
	std::vector<int> omega(static_cast<size_t>(R), 0);
	for (int i = 0; i < R; ++i)
		for (int j = 0; j <= i && j <= degree; ++j)
			omega[static_cast<size_t>(i)] ^=
				field.product(S[static_cast<size_t>(i - j)], lambda[static_cast<size_t>(j)]);
	std::vector<int> derivative(static_cast<size_t>(std::max(1, degree)), 0);
	for (int j = 1; j <= degree; j += 2) derivative[static_cast<size_t>(j - 1)] = lambda[static_cast<size_t>(j)];

	for (int p : positions) {
		const int X = locator(p);
		const int xInverse = field.reciprocal(X);
		const int denominator = Evaluate(field, derivative, xInverse);
		if (denominator == 0) return false;
		int magnitude = field.product(Evaluate(field, omega, xInverse), field.reciprocal(denominator));
		// times X^(1 - b) for the field's first root alpha^b (b is 0 or 1 in the fields in use)
		if (field.rootBase() == 0) magnitude = field.product(magnitude, X);
		message[static_cast<size_t>(p)] ^= magnitude;
	}
	return Syndromes(field, message, R, S);
}

} // namespace Symbra::QRCode
