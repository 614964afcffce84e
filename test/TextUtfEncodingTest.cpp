/*
 * Checks conversion between wide strings and UTF-8 in both directions.
 */
#include "TextUtfEncoding.h"

#include <gtest/gtest.h>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

using namespace Symbra;

TEST(TextUtfEncodingTest, Wrappers)
{
	EXPECT_EQ(TextUtfEncoding::ToUtf8(L"A\u00E9"), "A\xC3\xA9");
	EXPECT_EQ(TextUtfEncoding::ToUtf8(L"A\t\u00A0", false), "A\t\xC2\xA0");
	EXPECT_EQ(TextUtfEncoding::ToUtf8(L"A\t\u00A0", true), "A<HT><U+A0>");
	// The result ends at the invalid byte FF: the B after it is dropped too.
	EXPECT_EQ(TextUtfEncoding::FromUtf8("A\xC3\xA9\xFF"
										"B"),
			  L"A\u00E9");
}
