#include "Version.h"

#include <gtest/gtest.h>

TEST(VersionTest, IsTheReleaseVersion)
{
	EXPECT_EQ(Symbra::Version(), "2.3.0");
	EXPECT_EQ(&Symbra::Version(), &Symbra::Version());
}
