#include "ReedSolomonDecoder.h"

#include "ErasureLocator.h"
#include "GenericGF.h"
#include "GenericGFPoly.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace Symbra {

namespace {

// Working storage of the decoder, kept per thread so that decoding allocates nothing once the
// buffers have grown to the sizes in use.
struct DecoderScratch {
	GenericGFPoly sigma; // error locator (t in the Euclidean algorithm)
	GenericGFPoly omega; // error evaluator (r in the Euclidean algorithm)
	GenericGFPoly q;     // quotient
	GenericGFPoly rLast; // previous remainder
	GenericGFPoly tLast; // previous t
	std::vector<int> errorLocations;
	std::vector<int> errorMagnitudes;

	void setField(const GenericGF& field)
	{
		for (auto* p : {&sigma, &omega, &q, &rLast, &tLast}) p->setField(field);
	}
};

// S_i = message(alpha^(i + b)) for i = 0 .. R-1, each handed to store(i, S_i). Returns whether all are zero.
template<typename Store>
bool Syndromes(const GenericGF& field, const std::vector<int>& message, int R, Store store)
{
	bool allZero = true;
	for (int i = 0; i < R; ++i) {
		const int a = field.power(i + field.rootBase());
		int value = 0;
		for (int c : message) value = field.product(a, value) ^ c;
		store(i, value);
		allZero &= value == 0;
	}
	return allZero;
}

// The syndromes as the coefficient of x^i of `syndromes`. Returns whether all are zero.
bool ComputeSyndromes(const GenericGF& field, const std::vector<int>& message, int numECCodeWords,
					  GenericGFPoly& syndromes)
{
	auto& coefs = syndromes.coefficients();
	coefs.resize(numECCodeWords);
	const bool allZero = Syndromes(field, message, numECCodeWords,
								   [&coefs, numECCodeWords](int i, int v) { coefs[numECCodeWords - 1 - i] = v; });
	syndromes.normalize();
	return allZero;
}

// The syndromes lowest first in S. Returns whether all are zero.
bool ComputeSyndromes(const GenericGF& field, const std::vector<int>& message, int R, std::vector<int>& S)
{
	S.assign(static_cast<size_t>(R), 0);
	return Syndromes(field, message, R, [&S](int i, int v) { S[static_cast<size_t>(i)] = v; });
}

// Runs the extended Euclidean algorithm on x^R and the syndrome polynomial (held in omega) until
// the remainder's degree drops below R / 2. On success sigma holds the error locator and omega the
// error evaluator, both scaled so that sigma(0) = 1.
bool RunEuclideanAlgorithm(const GenericGF& field, int R, DecoderScratch& s)
{
	auto& r = s.omega;
	auto& t = s.sigma;
	auto& rLast = s.rLast;
	auto& tLast = s.tLast;
	auto& q = s.q;

	rLast.setMonomial(1, R);
	tLast.setMonomial(0);
	t.setMonomial(1);

	if (r.degree() >= rLast.degree()) swap(r, rLast);

	while (r.degree() >= R / 2) {
		swap(tLast, t);
		swap(rLast, r);

		// Divide rLastLast (now in r) by rLast; the degree must drop.
		if (rLast.isZero()) return false;
		r.divide(rLast, q);

		// t = q * tLast + tLastLast (held in t)
		q.multiply(tLast);
		q.addOrSubtract(t);
		swap(t, q);

		// A zero remainder is always a reduction, even against a constant rLast.
		if (!r.isZero() && r.degree() >= rLast.degree())
			throw std::runtime_error("Division algorithm failed to reduce polynomial?");
	}

	int sigmaTildeAtZero = t.constant();
	if (sigmaTildeAtZero == 0) return false;

	int inverse = field.reciprocal(sigmaTildeAtZero);
	t.multiplyByMonomial(inverse);
	r.multiplyByMonomial(inverse);
	return true;
}

// Chien search: the error locations are the reciprocals of the roots of sigma.
bool FindErrorLocations(const GenericGF& field, const GenericGFPoly& sigma, std::vector<int>& locations)
{
	int numErrors = sigma.degree();
	locations.clear();
	for (int i = 1; i < field.fieldSize() && static_cast<int>(locations.size()) < numErrors; ++i)
		if (sigma.evaluateAt(i) == 0) locations.push_back(field.reciprocal(i));
	return numErrors > 0 && static_cast<int>(locations.size()) == numErrors;
}

// Forney's formula.
void FindErrorMagnitudes(const GenericGF& field, const GenericGFPoly& omega, const std::vector<int>& locations,
						 std::vector<int>& magnitudes)
{
	size_t s = locations.size();
	magnitudes.resize(s);
	for (size_t i = 0; i < s; ++i) {
		int xiInverse = field.reciprocal(locations[i]);
		int denominator = 1;
		for (size_t j = 0; j < s; ++j)
			if (i != j) denominator = field.product(denominator, 1 ^ field.product(locations[j], xiInverse));
		magnitudes[i] = field.product(omega.evaluateAt(xiInverse), field.reciprocal(denominator));
		if (field.rootBase() != 0) magnitudes[i] = field.product(magnitudes[i], xiInverse);
	}
}

int Evaluate(const GenericGF& field, const std::vector<int>& poly, int x)
{
	int v = 0;
	for (auto it = poly.rbegin(); it != poly.rend(); ++it) v = field.product(v, x) ^ *it;
	return v;
}

} // namespace

bool ReedSolomonDecode(const GenericGF& field, std::vector<int>& message, int numECCodeWords)
{
	if (numECCodeWords < 0) return false;
	// Every codeword must be a field element: the log table is indexed with it.
	for (int c : message)
		if (c < 0 || c >= field.fieldSize()) return false;

	thread_local DecoderScratch scratch;
	scratch.setField(field);

	if (ComputeSyndromes(field, message, numECCodeWords, scratch.omega)) return true;

	// Positions i and i + fieldSize - 1 share the same locator alpha^i, so in a block with more
	// codewords than nonzero field elements an error cannot be located.
	if (static_cast<int>(message.size()) >= field.fieldSize()) return false;

	if (!RunEuclideanAlgorithm(field, numECCodeWords, scratch)) return false;

	auto& locations = scratch.errorLocations;
	auto& magnitudes = scratch.errorMagnitudes;
	if (!FindErrorLocations(field, scratch.sigma, locations)) return false;
	FindErrorMagnitudes(field, scratch.omega, locations, magnitudes);

	for (size_t i = 0; i < locations.size(); ++i) {
		int position = static_cast<int>(message.size()) - 1 - field.log(locations[i]);
		if (position < 0) return false;
		message[position] ^= magnitudes[i];
	}

	// With more errors than the code can correct, the key equation may still yield a locator
	// whose roots all lie inside the block, and Forney's formula then produces values that do
	// not make the block a codeword. Only report success for a consistent block.
	return ComputeSyndromes(field, message, numECCodeWords, scratch.q);
}

// Errors and erasures: Berlekamp-Massey started from the erasure locator, Forney's formula for the magnitudes.
// Polynomials are held lowest coefficient first.
bool ReedSolomonDecodeWithErasures(const GenericGF& field, std::vector<int>& message, int numECCodeWords,
								   const std::vector<int>& erasures, int reserve)
{
	const int n = static_cast<int>(message.size());
	const int R = numECCodeWords;
	const int f = static_cast<int>(erasures.size());
	// The check codewords that neither errors nor erasures may use.
	const int spare = std::max(1, reserve);
	// Positions i and i + fieldSize - 1 share a locator, so longer blocks cannot be located.
	if (R <= 0 || n <= R || n >= field.fieldSize() || f > R - spare) return false;
	for (int c : message)
		if (c < 0 || c >= field.fieldSize()) return false;
	for (size_t i = 0; i < erasures.size(); ++i) {
		if (erasures[i] < 0 || erasures[i] >= n) return false;
		if (std::find(erasures.begin(), erasures.begin() + i, erasures[i]) != erasures.begin() + i) return false;
	}

	std::vector<int> S;
	if (ComputeSyndromes(field, message, R, S)) return true;

	auto locator = [&](int position) { return field.power(n - 1 - position); };

	// Erasure locator: the product of (1 + X x) over the erased positions' locators X.
	std::vector<int> gamma = {1};
	for (int p : erasures) {
		const int X = locator(p);
		gamma.push_back(0);
		for (size_t j = gamma.size() - 1; j > 0; --j) gamma[j] ^= field.product(X, gamma[j - 1]);
	}

	// in characteristic 2 adding and subtracting are both XOR
	struct Binary {
		const GenericGF& gf;
		int add(int a, int b) const { return a ^ b; }
		int subtract(int a, int b) const { return a ^ b; }
		int multiply(int a, int b) const { return gf.product(a, b); }
		int inverse(int a) const { return gf.reciprocal(a); }
	};
	std::vector<int> lambda;
	const int L = ErrorsAndErasuresLocator(Binary{field}, gamma, S, f, R, lambda);
	const int degree = static_cast<int>(lambda.size()) - 1;
	if (degree != L || degree == 0 || 2 * (L - f) + f > R - spare) return false;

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
	return ComputeSyndromes(field, message, R, S);
}

} // namespace Symbra
