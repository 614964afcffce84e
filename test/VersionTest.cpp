/*
 * Pins the library's version string to one literal and to the header's macros, so raising the
 * version means changing this test too.
 */
#include "Version.h"

#include <gtest/gtest.h>

#include <string>

TEST(VersionTest, IsTheReleaseVersion)
{
	EXPECT_EQ(Symbra::Version(), "2.3.0");
	EXPECT_EQ(&Symbra::Version(), &Symbra::Version());
}

TEST(VersionTest, MacrosMatchTheLibrary)
{
	EXPECT_EQ(Symbra::Version(), SYMBRA_VERSION_STRING);
	EXPECT_EQ(Symbra::Version(), std::to_string(SYMBRA_VERSION_MAJOR) + "." + std::to_string(SYMBRA_VERSION_MINOR) +
									 "." + std::to_string(SYMBRA_VERSION_PATCH));
}
