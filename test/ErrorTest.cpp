/*
 * Checks how an Error carries its kind, message and source position, how it is turned into text,
 * and how the number helpers report bad values through it. The macros capture the file and line of
 * their call, so two otherwise equal errors differ when raised in different places. Some tests
 * therefore depend on how their own lines are laid out.
 */
#include "ErrorMacros.h"
#include "SBAlgorithms.h"

#include <gtest/gtest.h>

using namespace Symbra;

TEST(ErrorTest, DefaultIsNoError)
{
	Error e;
	EXPECT_EQ(e.kind(), Error::None);
	EXPECT_FALSE(e);
	EXPECT_TRUE(e.message().empty());
	EXPECT_EQ(e.location(), "");
	EXPECT_EQ(ToString(e), "");
	EXPECT_EQ(e, Error());
}

// Empty parts are left out along with their brackets or @ sign. The directory is cut at the last
// slash or backslash, and a name without either is kept whole.
TEST(ErrorTest, ToStringCombinesKindMessageAndLocation)
{
	EXPECT_EQ(ToString(Error(Error::Checksum, "", "/a/b/src/qrcode/QRDecoder.cpp", 42)),
			  "ChecksumError @ QRDecoder.cpp:42");
	EXPECT_EQ(ToString(Error(Error::Checksum, "", "C:\\src\\x\\DMDecoder.cpp", 7)), "ChecksumError @ DMDecoder.cpp:7");
	EXPECT_EQ(ToString(Error(Error::Checksum, "", "Plain.cpp", 7)), "ChecksumError @ Plain.cpp:7");
	EXPECT_EQ(ToString(Error(Error::Checksum)), "ChecksumError");
	EXPECT_EQ(ToString(Error(Error::Format, "bad data")), "FormatError (bad data)");
	EXPECT_EQ(ToString(Error(Error::Unsupported, "ECI", "x/y.cpp", 3)), "Unsupported (ECI) @ y.cpp:3");
	EXPECT_TRUE(Error(Error::Format));
}

TEST(ErrorTest, MacrosRecordTheirSourceLocation)
{
	// The macro call must stay on the line directly below, or the expected line number is wrong.
	int line = __LINE__ + 1;
	auto e = FormatError("m");
	EXPECT_EQ(e.kind(), Error::Format);
	EXPECT_EQ(e.message(), "m");
	EXPECT_EQ(e.sourceLine(), line);
	EXPECT_EQ(e.location(), "ErrorTest.cpp:" + std::to_string(line));
	EXPECT_EQ(ChecksumError().kind(), Error::Checksum);
	EXPECT_TRUE(ChecksumError().message().empty());
	EXPECT_EQ(UnsupportedError("u").kind(), Error::Unsupported);
}

TEST(ErrorTest, EqualityComparesAllFields)
{
	// One shared pointer keeps the result the same whether file names are compared by address or
	// by text.
	const char* file = "f.cpp";
	EXPECT_EQ(Error(Error::Format, "m", file, 1), Error(Error::Format, "m", file, 1));
	EXPECT_NE(Error(Error::Format, "m", file, 1), Error(Error::Format, "m", file, 2));
	EXPECT_NE(Error(Error::Format, "m", file, 1), Error(Error::Checksum, "m", file, 1));
	EXPECT_NE(Error(Error::Format, "m", file, 1), Error(Error::Format, "n", file, 1));
	// Raised at different lines of the same code.
	auto a = FormatError("x");
	auto b = FormatError("x");
	EXPECT_NE(a, b);
}

TEST(ErrorTest, PaddedNumberAndDigitThrowFormatErrors)
{
	EXPECT_EQ(ToString(26, 6), "000026");
	EXPECT_EQ(ToString(0, 3), "000");
	EXPECT_EQ(ToString(999999, 6), "999999");
	// Width 1 is too narrow for 10, and width 0 is refused even for the value 0.
	for (auto [value, width] : {std::pair{-1, 6}, {1000000, 6}, {10, 1}, {1, 0}, {0, 0}}) {
		try {
			ToString(value, width);
			ADD_FAILURE() << value << " " << width;
		} catch (const Error& e) {
			EXPECT_EQ(e.kind(), Error::Format);
			EXPECT_EQ(e.message(), "Invalid value");
			// rfind with position 0 tests for a prefix, so the extension and line number are left
			// open.
			EXPECT_EQ(e.location().rfind("SBAlgorithms", 0), 0u);
		}
	}
	EXPECT_EQ(ToDigit(7), '7');
	EXPECT_EQ(ToDigit<wchar_t>(0), L'0');
	EXPECT_THROW(ToDigit(10), Error);
	try {
		ToDigit(-1);
	} catch (const Error& e) {
		EXPECT_EQ(e.message(), "Invalid digit value");
	}
}
