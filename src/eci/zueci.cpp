#include "eci/zueci.h"

// Interim implementation: every call reports the ECI as unsupported until the
// code-page engine lands.

int zueci_eci_to_utf8(int, const unsigned char src[], int, unsigned int, unsigned int, unsigned char dest[],
					  int* p_dest_len)
{
	if (!src || !dest || !p_dest_len)
		return ZUECI_ERROR_INVALID_ARGS;
	return ZUECI_ERROR_INVALID_ECI;
}

int zueci_dest_len_utf8(int, const unsigned char src[], int, unsigned int, unsigned int, int* p_dest_len)
{
	if (!src || !p_dest_len)
		return ZUECI_ERROR_INVALID_ARGS;
	return ZUECI_ERROR_INVALID_ECI;
}

int zueci_utf8_to_eci(int, const unsigned char src[], int, unsigned char dest[], int* p_dest_len)
{
	if (!src || !dest || !p_dest_len)
		return ZUECI_ERROR_INVALID_ARGS;
	return ZUECI_ERROR_INVALID_ECI;
}

int zueci_dest_len_eci(int, const unsigned char src[], int, int* p_dest_len)
{
	if (!src || !p_dest_len)
		return ZUECI_ERROR_INVALID_ARGS;
	return ZUECI_ERROR_INVALID_ECI;
}
