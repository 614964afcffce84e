#include "pdf417/PDFErrorCorrection.h"

#include "ErasureLocator.h"
#include "pdf417/PDFModulusGF.h"
#include "pdf417/PDFModulusPoly.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace Symbra::Pdf417 {

namespace {

/// Extended Euclidean algorithm on x^R and the syndrome polynomial: the error locator (sigma) and the error
/// evaluator (omega), normalised so that sigma(0) = 1.
bool RunEuclideanAlgorithm(const ModulusGF& field, ModulusPoly a, ModulusPoly b, int R, ModulusPoly& sigma,
						   ModulusPoly& omega)
{
	if (a.degree() < b.degree()) std::swap(a, b);

	ModulusPoly rLast = std::move(a);
	ModulusPoly r = std::move(b);
	ModulusPoly tLast = field.zero();
	ModulusPoly t = field.one();

	// Stopping below half of R bounds the number of errors: with R = 8 the remainder ends at
	// degree 3 or less and the locator has at most degree 4.
	while (r.degree() >= R / 2) {
		ModulusPoly rOlder = std::move(rLast);
		ModulusPoly tOlder = std::move(tLast);
		rLast = std::move(r);
		tLast = std::move(t);

		if (rLast.isZero()) return false;
		r = std::move(rOlder);
		ModulusPoly q = field.zero();
		const int inverseLeading = field.inverse(rLast.coefficient(rLast.degree()));
		while (r.degree() >= rLast.degree() && !r.isZero()) {
			const int degreeDiff = r.degree() - rLast.degree();
			const int scale = field.multiply(r.coefficient(r.degree()), inverseLeading);
			q = q.add(field.buildMonomial(degreeDiff, scale));
			r = r.subtract(rLast.multiplyByMonomial(degreeDiff, scale));
		}
		// This equals tOlder - q * tLast, which keeps r congruent to t times the syndrome
		// polynomial modulo x^R.
		t = q.multiply(tLast).subtract(tOlder).negative();
	}

	const int sigmaTildeAtZero = t.coefficient(0);
	if (sigmaTildeAtZero == 0) return false;

	const int inverse = field.inverse(sigmaTildeAtZero);
	sigma = t.multiply(inverse);
	omega = r.multiply(inverse);
	return true;
}

bool FindErrorLocations(const ModulusGF& field, const ModulusPoly& errorLocator, std::vector<int>& locations)
{
	const int numErrors = errorLocator.degree();
	locations.clear();
	// Zero is skipped because it has no inverse. A root i marks the location 1 / i, and fewer
	// distinct roots than the degree make the locator unusable.
	for (int i = 1; i < field.size() && static_cast<int>(locations.size()) < numErrors; ++i)
		if (errorLocator.evaluateAt(i) == 0) locations.push_back(field.inverse(i));
	return static_cast<int>(locations.size()) == numErrors;
}

std::vector<int> FindErrorMagnitudes(const ModulusGF& field, const ModulusPoly& errorEvaluator,
									 const ModulusPoly& errorLocator, const std::vector<int>& locations)
{
	const int degree = errorLocator.degree();
	std::vector<int> derivativeCoefficients(degree > 0 ? degree : 1, 0);
	// Coefficients run from the highest degree down, so i * sigma[i], the factor of x^(i - 1),
	// goes to index degree - i.
	for (int i = 1; i <= degree; ++i)
		derivativeCoefficients[degree - i] = field.multiply(i, errorLocator.coefficient(i));
	const ModulusPoly derivative(field, derivativeCoefficients);

	std::vector<int> magnitudes(locations.size());
	for (size_t i = 0; i < locations.size(); ++i) {
		const int xiInverse = field.inverse(locations[i]);
		const int numerator = field.subtract(0, errorEvaluator.evaluateAt(xiInverse));
		// There are as many distinct roots as the degree, so each is a simple root and the
		// derivative is not zero there.
		const int denominator = field.inverse(derivative.evaluateAt(xiInverse));
		magnitudes[i] = field.multiply(numerator, denominator);
	}
	return magnitudes;
}

/// The syndromes S[R - i] = c(3^i), i = R .. 1, of the codeword polynomial c; returns whether any is non-zero.
bool ComputeSyndromes(const ModulusGF& field, const std::vector<int>& codewords, int ecCount,
					  std::vector<int>& syndromes)
{
	const ModulusPoly poly(field, codewords);
	syndromes.assign(ecCount, 0);
	bool error = false;
	for (int i = ecCount; i > 0; --i) {
		const int eval = poly.evaluateAt(field.exp(i));
		syndromes[ecCount - i] = eval;
		error |= eval != 0;
	}
	return error;
}

} // namespace

bool CorrectCodewords(std::vector<int>& codewords, int ecCount)
{
	const ModulusGF& field = PDF417_FIELD();
	const int n = static_cast<int>(codewords.size());
	if (ecCount < 0 || ecCount >= field.size() || n == 0) return false;

	// Field multiplication uses values as table indexes, so anything outside 0..928 is refused
	// before a codeword changes.
	for (int c : codewords)
		if (c < 0 || c >= field.size()) return false;

	std::vector<int> syndromes;
	if (!ComputeSyndromes(field, codewords, ecCount, syndromes)) return true;

	ModulusPoly sigma, omega;
	if (!RunEuclideanAlgorithm(field, field.buildMonomial(ecCount, 1), ModulusPoly(field, syndromes), ecCount, sigma,
							   omega))
		return false;

	std::vector<int> locations;
	if (!FindErrorLocations(field, sigma, locations)) return false;
	const auto magnitudes = FindErrorMagnitudes(field, omega, sigma, locations);

	for (size_t i = 0; i < locations.size(); ++i) {
		// The location is 3^p for the codeword at x^p, and the first codeword has the highest
		// power: with n = 10 and p = 3 the index is 6. A p of n or more falls outside the array.
		const int position = n - 1 - field.log(locations[i]);
		if (position < 0) return false;
		codewords[position] = field.subtract(codewords[position], magnitudes[i]);
	}

	// Beyond the capacity of the code the locator can still have roots (or none at all, leaving the codewords
	// as they were); only a corrected array without syndromes is a codeword.
	return !ComputeSyndromes(field, codewords, ecCount, syndromes);
}

bool CorrectCodewordsWithErasures(std::vector<int>& codewords, int ecCount, const std::vector<int>& erasures)
{
	const ModulusGF& field = PDF417_FIELD();
	const int n = static_cast<int>(codewords.size());
	const int R = ecCount;
	const int f = static_cast<int>(erasures.size());
	// Positions share a locator beyond the field's 928 powers.
	if (R <= 2 || n <= R || n >= field.size() || f > R - 2) return false;
	for (int c : codewords)
		if (c < 0 || c >= field.size()) return false;
	for (size_t i = 0; i < erasures.size(); ++i) {
		if (erasures[i] < 0 || erasures[i] >= n) return false;
		for (size_t j = 0; j < i; ++j)
			if (erasures[j] == erasures[i]) return false;
	}

	// Polynomials lowest coefficient first. The codeword at index p is the coefficient of x^(n-1-p); its locator
	// is 3^(n-1-p), and the syndromes are S_i = c(3^i), i = 1 .. R, held as S[i - 1].
	const ModulusPoly poly(field, codewords);
	std::vector<int> S(R);
	bool any = false;
	for (int i = 1; i <= R; ++i) any |= (S[i - 1] = poly.evaluateAt(field.exp(i))) != 0;
	if (!any) return true;

	auto locator = [&](int p) { return field.exp(n - 1 - p); };
	auto evaluate = [&](const std::vector<int>& c, int x) {
		int v = 0;
		for (size_t j = c.size(); j-- > 0;) v = field.add(field.multiply(v, x), c[j]);
		return v;
	};

	// Erasure locator: the product of (1 - X x) over the erased positions' locators X.
	std::vector<int> gamma = {1};
	for (int p : erasures) {
		const int X = locator(p);
		gamma.push_back(0);
		for (size_t j = gamma.size() - 1; j > 0; --j)
			gamma[j] = field.subtract(gamma[j], field.multiply(X, gamma[j - 1]));
	}

	std::vector<int> lambda;
	const int L = ErrorsAndErasuresLocator(field, gamma, S, f, R, lambda);
	const int degree = static_cast<int>(lambda.size()) - 1;
	if (degree != L || degree == 0 || 2 * (L - f) + f > R - 2) return false;

	// Chien search over the positions of the array.
	std::vector<int> positions;
	for (int p = 0; p < n && static_cast<int>(positions.size()) <= degree; ++p)
		if (evaluate(lambda, field.inverse(locator(p))) == 0) positions.push_back(p);
	if (static_cast<int>(positions.size()) != degree) return false;

	// Error evaluator omega = S * lambda mod x^R; Forney: e = -omega(1/X) / lambda'(1/X), and the codeword is the
	// reading minus e.
	std::vector<int> omega(R, 0);
	for (int i = 0; i < R; ++i)
		for (int j = 0; j <= i && j < static_cast<int>(lambda.size()); ++j)
			omega[i] = field.add(omega[i], field.multiply(lambda[j], S[i - j]));
	std::vector<int> derivative(std::max<size_t>(1, lambda.size() - 1), 0);
	for (size_t j = 1; j < lambda.size(); ++j)
		derivative[j - 1] = field.multiply(static_cast<int>(j % field.size()), lambda[j]);
	for (int p : positions) {
		const int xInverse = field.inverse(locator(p));
		const int d = evaluate(derivative, xInverse);
		if (d == 0) return false;
		const int e = field.multiply(field.subtract(0, evaluate(omega, xInverse)), field.inverse(d));
		codewords[p] = field.subtract(codewords[p], e);
	}

	std::vector<int> syndromes;
	return !ComputeSyndromes(field, codewords, ecCount, syndromes);
}

} // namespace Symbra::Pdf417
