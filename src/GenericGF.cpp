#include "GenericGF.h"

namespace Symbra {

GenericGF::GenericGF(int primitive, int size, int rootBase)
	: _fieldSize(size)
	, _rootBase(rootBase)
	, _powers(2 * size)
	, _logs(size)
{
	int x = 1;
	for (int i = 0; i < size; ++i) {
		_powers[i] = static_cast<uint16_t>(x);
		x *= 2;
		if (x >= size) x = (x ^ primitive) & (size - 1);
	}
	// Second period: powers[k] = alpha^(k mod (size - 1)) for every k < 2 * size.
	for (int i = 0; i <= size; ++i) _powers[size - 1 + i] = _powers[i];
	for (int i = 0; i < size - 1; ++i) _logs[_powers[i]] = static_cast<uint16_t>(i);
}

const GenericGF& GenericGF::AztecData12()
{
	static const GenericGF field(0x1069, 4096, 1); // x^12 + x^6 + x^5 + x^3 + 1
	return field;
}

const GenericGF& GenericGF::AztecData10()
{
	static const GenericGF field(0x409, 1024, 1); // x^10 + x^3 + 1
	return field;
}

const GenericGF& GenericGF::AztecData8()
{
	static const GenericGF field(0x12d, 256, 1); // x^8 + x^5 + x^3 + x^2 + 1
	return field;
}

const GenericGF& GenericGF::AztecData6()
{
	static const GenericGF field(0x43, 64, 1); // x^6 + x + 1
	return field;
}

const GenericGF& GenericGF::AztecParam()
{
	static const GenericGF field(0x13, 16, 1); // x^4 + x + 1
	return field;
}

const GenericGF& GenericGF::QRCodeField256()
{
	static const GenericGF field(0x11d, 256, 0); // x^8 + x^4 + x^3 + x^2 + 1
	return field;
}

const GenericGF& GenericGF::DataMatrixField256()
{
	static const GenericGF field(0x12d, 256, 1); // x^8 + x^5 + x^3 + x^2 + 1
	return field;
}

const GenericGF& GenericGF::MaxiCodeField64()
{
	static const GenericGF field(0x43, 64, 1); // x^6 + x + 1
	return field;
}

} // namespace Symbra
