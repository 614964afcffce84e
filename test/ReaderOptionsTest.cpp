/*
 * Exercises the reader settings record and its older counterpart, DecodeHints, largely through
 * shared templated checks, so that the two cannot drift apart. One helper asserts the defaults,
 * another moves the fields away from them in a single chain, and a third reads them back, which
 * shows that packed neighbours do not overwrite one another. Further tests cover the relation
 * between the two types, matching against the enabled formats, and clamping of numbers that do not
 * fit their field.
 */
#include "ReaderOptions.h"
#include "DecodeHints.h"

#include <gtest/gtest.h>

using namespace Symbra;

namespace {

template<typename Options>
void ExpectDefaults(const Options& o)
{
	EXPECT_TRUE(o.searchHard());
	EXPECT_TRUE(o.scanRotated());
	EXPECT_TRUE(o.scanInverted());
	EXPECT_TRUE(o.useDownscale());
	EXPECT_FALSE(o.pureSymbol());
	EXPECT_TRUE(o.code39FullAscii());
	EXPECT_FALSE(o.checkCode39Digit());
	EXPECT_FALSE(o.checkItfDigit());
	EXPECT_TRUE(o.keepCodabarStartStop());
	EXPECT_FALSE(o.keepInvalid());
	EXPECT_EQ(o.downscaleFactor(), 3);
	EXPECT_EQ(o.addOnPolicy(), AddOnPolicy::Skip);
	EXPECT_EQ(o.binarizerKind(), Binarizer::Hybrid);
	EXPECT_EQ(o.defaultTextMode(), TextMode::HumanReadable);
	EXPECT_EQ(o.fallbackCharset(), CharacterSet::Unknown);
	EXPECT_EQ(o.requiredLineCount(), 2);
	EXPECT_EQ(o.maxSymbols(), 255);
	EXPECT_EQ(o.downscaleLimit(), 500);
	EXPECT_TRUE(o.enabledFormats().empty());
}

// Sets every field away from its default, chained on a temporary.
template<typename Options>
Options NonDefault()
{
	// A new setting needs an entry here and in both checking helpers, with a value other than its
	// default, or a lost write would go unnoticed.
	return Options()
		.setSearchHard(false)
		.setScanRotated(false)
		.setScanInverted(false)
		.setUseDownscale(false)
		.setPureSymbol(true)
		.setCode39FullAscii(false)
		.setCheckCode39Digit(true)
		.setCheckItfDigit(true)
		.setKeepCodabarStartStop(false)
		.setKeepInvalid(true)
		.setDownscaleFactor(4)
		.setAddOnPolicy(AddOnPolicy::Mandatory)
		.setBinarizerKind(Binarizer::ZeroIsBlack)
		.setDefaultTextMode(TextMode::EscapedControls)
		.setFallbackCharset(CharacterSet::BINARY)
		.setRequiredLineCount(7)
		.setMaxSymbols(1)
		.setDownscaleLimit(65535)
		.setEnabledFormats(BarcodeFormat::QRCode | BarcodeFormat::EAN13);
}

template<typename Options>
void ExpectNonDefault(const Options& o)
{
	EXPECT_FALSE(o.searchHard());
	EXPECT_FALSE(o.scanRotated());
	EXPECT_FALSE(o.scanInverted());
	EXPECT_FALSE(o.useDownscale());
	EXPECT_TRUE(o.pureSymbol());
	EXPECT_FALSE(o.code39FullAscii());
	EXPECT_TRUE(o.checkCode39Digit());
	EXPECT_TRUE(o.checkItfDigit());
	EXPECT_FALSE(o.keepCodabarStartStop());
	EXPECT_TRUE(o.keepInvalid());
	EXPECT_EQ(o.downscaleFactor(), 4);
	EXPECT_EQ(o.addOnPolicy(), AddOnPolicy::Mandatory);
	EXPECT_EQ(o.binarizerKind(), Binarizer::ZeroIsBlack);
	EXPECT_EQ(o.defaultTextMode(), TextMode::EscapedControls);
	EXPECT_EQ(o.fallbackCharset(), CharacterSet::BINARY);
	EXPECT_EQ(o.requiredLineCount(), 7);
	EXPECT_EQ(o.maxSymbols(), 1);
	EXPECT_EQ(o.downscaleLimit(), 65535);
	EXPECT_EQ(o.enabledFormats(), BarcodeFormat::QRCode | BarcodeFormat::EAN13);
}

} // namespace

TEST(ReaderOptionsTest, Defaults)
{
	ExpectDefaults(ReaderOptions());
	ExpectDefaults(DecodeHints());
	constexpr ReaderOptions o;
	// Evaluated by the compiler, so the constructor and these getters must stay constexpr.
	static_assert(o.downscaleFactor() == 3 && o.maxSymbols() == 255);
	// Guards the packed layout: a new field that pushes the record past 12 bytes fails here.
	EXPECT_LE(sizeof(ReaderOptions), 12u);
}

TEST(ReaderOptionsTest, SettersChainAndFieldsAreIndependent)
{
	ExpectNonDefault(NonDefault<ReaderOptions>());
	ExpectNonDefault(NonDefault<DecodeHints>());

	// Chaining on a named object changes that object.
	ReaderOptions o;
	// Zero is stored as it is, not replaced by the default of 255.
	o.setPureSymbol(true).setMaxSymbols(0);
	EXPECT_TRUE(o.pureSymbol());
	EXPECT_EQ(o.maxSymbols(), 0);
	// Setting one bit-field leaves its neighbours alone.
	o.setBinarizerKind(Binarizer::Histogram);
	EXPECT_EQ(o.addOnPolicy(), AddOnPolicy::Skip);
	EXPECT_EQ(o.defaultTextMode(), TextMode::HumanReadable);
	// Every character set fits into the field.
	for (int i = 0; i < int(CharacterSet::CharsetCount); ++i)
		EXPECT_EQ(o.setFallbackCharset(CharacterSet(i)).fallbackCharset(), CharacterSet(i));
}

TEST(ReaderOptionsTest, DecodeHintsIsTheSameRecord)
{
	static_assert(sizeof(DecodeHints) == sizeof(ReaderOptions));
	static_assert(!std::is_same_v<DecodeHints, ReaderOptions>);
	// A setter called on a temporary has to hand back DecodeHints&& and not the base type, or the
	// rest of the chain would lose the derived type.
	static_assert(std::is_same_v<decltype(DecodeHints().setKeepInvalid(true)), DecodeHints&&>);
	DecodeHints hints = DecodeHints().setMaxSymbols(3).setEnabledFormats(BarcodeFormat::Aztec);
	const ReaderOptions& asOptions = hints;
	// Equal addresses show that the reference views the same object and not a converted temporary.
	EXPECT_EQ(static_cast<const void*>(&asOptions), static_cast<const void*>(&hints));
	EXPECT_EQ(asOptions.maxSymbols(), 3);
	EXPECT_EQ(asOptions.enabledFormats(), BarcodeFormats(BarcodeFormat::Aztec));
}

TEST(ReaderOptionsTest, HasFormat)
{
	ReaderOptions o;
	EXPECT_TRUE(o.hasFormat(BarcodeFormat::QRCode)); // empty set means all
	o.setEnabledFormats(BarcodeFormat::EAN13 | BarcodeFormat::Code128);
	// One common format is enough: EAN13 and Code128 are linear, so the linear group matches while
	// the matrix group shares nothing. In the last check EAN13 matches although QRCode is not
	// enabled.
	EXPECT_TRUE(o.hasFormat(BarcodeFormat::LinearCodes));
	EXPECT_FALSE(o.hasFormat(BarcodeFormat::MatrixCodes));
	EXPECT_TRUE(o.hasFormat(BarcodeFormat::EAN13 | BarcodeFormat::QRCode));
}

TEST(ReaderOptionsTest, WholeNumbersClampInsteadOfWrapping)
{
	struct Case {
		int value, maxSymbols, requiredLineCount, downscaleLimit, downscaleFactor;
	};
	// The upper limits are 255, 255, 65535 and 7, the largest values of 8, 8, 16 and 3 bits.
	// Wrapping would turn 256 into 0 in 8 bits, 8 into 0 in 3 bits and 70000 into 4464 in 16 bits.
	// Negative input becomes 0, and 4 fits everywhere, so it passes unchanged.
	for (auto c : {Case{300, 255, 255, 300, 7}, Case{256, 255, 255, 256, 7}, Case{8, 8, 8, 8, 7},
				   Case{70000, 255, 255, 65535, 7}, Case{-1, 0, 0, 0, 0}, Case{4, 4, 4, 4, 4}}) {
		SCOPED_TRACE(c.value);
		auto o = ReaderOptions()
					 .setMaxSymbols(c.value)
					 .setRequiredLineCount(c.value)
					 .setDownscaleLimit(c.value)
					 .setDownscaleFactor(c.value);
		EXPECT_EQ(o.maxSymbols(), c.maxSymbols);
		EXPECT_EQ(o.requiredLineCount(), c.requiredLineCount);
		EXPECT_EQ(o.downscaleLimit(), c.downscaleLimit);
		EXPECT_EQ(o.downscaleFactor(), c.downscaleFactor);
		// The older record clamps the same way.
		EXPECT_EQ(DecodeHints().setMaxSymbols(c.value).maxSymbols(), c.maxSymbols);
	}
	// Clamping happens in constant expressions too.
	static_assert(ReaderOptions().setMaxSymbols(1000).maxSymbols() == 255);
}
