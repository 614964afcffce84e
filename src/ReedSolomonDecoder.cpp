#include "ReedSolomonDecoder.h"

#include "GenericGF.h"
#include "GenericGFPoly.h"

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

// S_i = message(alpha^(i + b)) for i = 0 .. R-1, stored as the coefficient of x^i of syndromes.
// Returns whether all are zero.
bool ComputeSyndromes(const GenericGF& field, const std::vector<int>& message, int numECCodeWords,
					  GenericGFPoly& syndromes)
{
	auto& coefs = syndromes.coefficients();
	coefs.resize(numECCodeWords);
	bool allZero = true;
	for (int i = 0; i < numECCodeWords; ++i) {
		int a = field.power(i + field.rootBase());
		int value = 0;
		for (int c : message) value = field.product(a, value) ^ c;
		coefs[numECCodeWords - 1 - i] = value;
		allZero &= value == 0;
	}
	syndromes.normalize();
	return allZero;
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

} // namespace Symbra
