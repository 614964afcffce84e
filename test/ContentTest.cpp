#include "Content.h"

#include <gtest/gtest.h>

#include <string>

using namespace Symbra;

namespace {

const std::string FFFD = "\xEF\xBF\xBD";

Content Make(std::string_view bytes, SymbologyIdentifier id = {}) { return Content(ByteArray(bytes), id); }

std::string AsString(const ByteArray& ba) { return std::string(ba.asString()); }

} // namespace

TEST(ContentTest, SymbologyIdentifierAndTypeNames)
{
	EXPECT_EQ((SymbologyIdentifier{}).toString(), "");
	EXPECT_EQ((SymbologyIdentifier{0, '1', 1}).toString(true), "");
	EXPECT_EQ((SymbologyIdentifier{'Q', '1', 1}).toString(false), "]Q1");
	EXPECT_EQ((SymbologyIdentifier{'Q', '1', 1}).toString(true), "]Q2");
	EXPECT_EQ((SymbologyIdentifier{'L', '2', -1}).toString(true), "]L1");

	EXPECT_EQ(ToString(ContentType::Text), "Text");
	EXPECT_EQ(ToString(ContentType::Binary), "Binary");
	EXPECT_EQ(ToString(ContentType::Mixed), "Mixed");
	EXPECT_EQ(ToString(ContentType::GS1), "GS1");
	EXPECT_EQ(ToString(ContentType::ISO15434), "ISO15434");
	EXPECT_EQ(ToString(ContentType::UnknownECI), "UnknownECI");
}

TEST(ContentTest, SwitchEncoding)
{
	Content c = Make("A");
	c.switchEncoding(CharacterSet::Shift_JIS); // a mode switch, not an ECI
	c.append("B");
	ASSERT_EQ(c.encodingMarks.size(), 1u);
	EXPECT_EQ(c.encodingMarks[0].eci, ECI::Shift_JIS);
	EXPECT_FALSE(c.hasECI);

	c.switchEncoding(ECI::UTF8, true); // the first real ECI drops earlier mode switches
	ASSERT_EQ(c.encodingMarks.size(), 1u);
	EXPECT_EQ(c.encodingMarks[0].eci, ECI::UTF8);
	EXPECT_EQ(c.encodingMarks[0].byteOffset, 2);
	EXPECT_TRUE(c.hasECI);

	c.switchEncoding(CharacterSet::Shift_JIS); // ignored after an ECI
	EXPECT_EQ(c.encodingMarks.size(), 1u);
	c.switchEncoding(ECI::ISO8859_2, true);
	EXPECT_EQ(c.encodingMarks.size(), 2u);
}

TEST(ContentTest, WithEciAnnouncesUtf8Once)
{
	Content c = Make("A", {'Q', '1', 1});
	c.switchEncoding(ECI::UTF8, true);
	c.push_back('B');

	EXPECT_EQ(c.render(true), "]Q2\\000026AB");
	EXPECT_EQ(c.text(TextMode::WithEci), "]Q2\\000026AB");
	EXPECT_EQ(AsString(c.bytesECI()), "]Q2\\000003A\\000026B");
	EXPECT_EQ(c.text(TextMode::Decoded), "AB");
}

TEST(ContentTest, BackslashesAreDoubledOnlyInEciForms)
{
	Content c = Make("A\\B");
	EXPECT_EQ(c.text(TextMode::Decoded), "A\\B");
	EXPECT_EQ(c.text(TextMode::WithEci), "\\000026A\\\\B");
	EXPECT_EQ(AsString(c.bytesECI()), "A\\\\B");

	c.switchEncoding(ECI::ISO8859_1, true);
	c.append("\\");
	EXPECT_EQ(AsString(c.bytesECI()), "\\000003A\\\\B\\000003\\\\");
	EXPECT_EQ(c.text(TextMode::WithEci), "\\000026A\\\\B\\\\");
}

TEST(ContentTest, EciSwitchesInAllModes)
{
	// "A" (default), then ECI 20 Shift_JIS "あ", then ECI 26 "é"
	Content c = Make("A", {'d', '1', 3});
	c.switchEncoding(ECI::Shift_JIS, true);
	c.append("\x82\xA0");
	c.switchEncoding(ECI::UTF8, true);
	c.append("\xC3\xA9");

	EXPECT_EQ(c.text(TextMode::Decoded), "A\xE3\x81\x82\xC3\xA9");
	EXPECT_EQ(c.text(TextMode::WithEci), "]d4\\000026A\xE3\x81\x82\xC3\xA9");
	EXPECT_EQ(c.text(TextMode::HumanReadable), "A\xE3\x81\x82\xC3\xA9");
	EXPECT_EQ(c.text(TextMode::EscapedControls), "A\xE3\x81\x82\xC3\xA9");
	EXPECT_EQ(c.text(TextMode::HexBytes), "41 82 A0 C3 A9");
	EXPECT_EQ(AsString(c.bytesECI()), "]d4\\000003A\\000020\x82\xA0\\000026\xC3\xA9");
	EXPECT_EQ(c.utfW(), L"A\u3042\u00E9");
	EXPECT_EQ(c.type(), ContentType::Text);
	EXPECT_EQ(c.guessEncoding(), CharacterSet::Unknown); // no bytes without ECI
	EXPECT_EQ(c.text(static_cast<TextMode>(7)), "");
}

TEST(ContentTest, BinaryEciAndMixedContent)
{
	Content bin = Make("");
	bin.switchEncoding(ECI::Binary, true);
	bin.append(std::string("\x01\xFF", 2));
	EXPECT_EQ(bin.type(), ContentType::Binary);
	EXPECT_EQ(bin.text(TextMode::Decoded), "\x01\xC3\xBF");
	EXPECT_EQ(bin.text(TextMode::WithEci), "\\000899\x01\xC3\xBF");
	EXPECT_EQ(bin.text(TextMode::HumanReadable), "<SOH>\xC3\xBF");

	Content mixed = Make("AB");
	mixed.switchEncoding(ECI::ISO8859_1, true);
	mixed.append("CD");
	mixed.switchEncoding(ECI::Binary, true);
	mixed.append("\x01");
	EXPECT_EQ(mixed.type(), ContentType::Mixed);
	EXPECT_EQ(mixed.text(TextMode::HumanReadable), "ABCD<SOH>");

	// Control characters make a single-byte segment binary, except tab, CR and LF.
	EXPECT_EQ(Make("A\tB\r\n").type(), ContentType::Text);
	EXPECT_EQ(Make("A\x1D"
				   "B")
				  .type(),
			  ContentType::Binary);
	// Multi-byte sets are text without looking at the bytes.
	Content utf16 = Make("");
	utf16.switchEncoding(ECI::UTF16BE, true);
	utf16.append(std::string("\x00\x41", 2));
	EXPECT_EQ(utf16.type(), ContentType::Text);
	EXPECT_EQ(utf16.text(TextMode::Decoded), "A");
}

TEST(ContentTest, UnknownAndNonCharacterSetEcis)
{
	// ECI 14 has no character set: the bytes are rendered as binary and the ECI is announced as it is.
	Content c14 = Make("");
	c14.switchEncoding(ECI(14), true);
	c14.append("A\xE9");
	EXPECT_EQ(c14.text(TextMode::Decoded), "A\xC3\xA9");
	EXPECT_EQ(c14.text(TextMode::WithEci), "\\000014A\xC3\xA9");
	EXPECT_EQ(c14.type(), ContentType::Text);

	// ECI 900 and above are not character sets: nothing is rendered, only the bytes are shown.
	Content c = Make("AB");
	c.switchEncoding(ECI(900), true);
	c.append("CD");
	EXPECT_FALSE(c.canProcess());
	EXPECT_EQ(c.type(), ContentType::UnknownECI);
	for (auto mode : {TextMode::Decoded, TextMode::WithEci, TextMode::HumanReadable, TextMode::EscapedControls})
		EXPECT_EQ(c.text(mode), "") << static_cast<int>(mode);
	EXPECT_EQ(c.text(TextMode::HexBytes), "41 42 43 44");
	EXPECT_EQ(AsString(c.bytesECI()), "\\000003AB\\000900CD");

	// An ECI number that does not fit six digits still gives its bytes.
	Content big = Make("");
	big.switchEncoding(ECI(2097151), true);
	big.append("X");
	EXPECT_EQ(big.type(), ContentType::UnknownECI);
	EXPECT_EQ(AsString(big.bytesECI()), "\\2097151X");
}

TEST(ContentTest, InvalidBytesBecomeReplacementCharacters)
{
	Content c = Make("");
	c.switchEncoding(ECI::UTF8, true);
	c.append("A\xFF\xC3");
	EXPECT_EQ(c.text(TextMode::Decoded), "A" + FFFD + FFFD);
	EXPECT_EQ(c.text(TextMode::EscapedControls), "A<U+FFFD><U+FFFD>");

	Content u16 = Make("");
	u16.switchEncoding(ECI::UTF16BE, true);
	u16.append(std::string("\xD8\x3D\x00\x41", 4)); // unpaired high surrogate, then 'A'
	EXPECT_EQ(u16.text(TextMode::Decoded), FFFD + "A");
}

TEST(ContentTest, GuessedAndFallbackCharacterSets)
{
	Content sjis = Make("\x82\xA0\x82\xA2\x82\xA4");
	EXPECT_EQ(sjis.guessEncoding(), CharacterSet::Shift_JIS);
	EXPECT_EQ(sjis.text(TextMode::Decoded), "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86");
	EXPECT_EQ(sjis.text(TextMode::WithEci), "\\000026\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86");

	sjis.fallbackCharset = CharacterSet::ISO8859_1; // from the reader options: no guessing
	EXPECT_EQ(sjis.text(TextMode::Decoded), "\xC2\x82\xC2\xA0\xC2\x82\xC2\xA2\xC2\x82\xC2\xA4");

	Content utf8 = Make("\xC3\xA9");
	EXPECT_EQ(utf8.guessEncoding(), CharacterSet::UTF8);
	EXPECT_EQ(utf8.text(TextMode::Decoded), "\xC3\xA9");

	// A guessed segment after a Kanji mode switch: the leading segment alone is guessed.
	Content kanji = Make("\xE9");
	kanji.switchEncoding(CharacterSet::Shift_JIS);
	kanji.append("\x82\xA0");
	EXPECT_EQ(kanji.guessEncoding(), CharacterSet::ISO8859_1);
	EXPECT_EQ(kanji.text(TextMode::Decoded), "\xC3\xA9\xE3\x81\x82");

	EXPECT_EQ(Make("").guessEncoding(), CharacterSet::Unknown);
}

TEST(ContentTest, Gs1AndIso15434)
{
	Content gs1 = Make("0104012345678901"
					   "10ABC\x1D"
					   "21X",
					   {'d', '2', 3, AiKind::GS1});
	EXPECT_EQ(gs1.type(), ContentType::GS1);
	EXPECT_EQ(gs1.text(TextMode::HumanReadable), "(01)04012345678901(10)ABC(21)X");
	EXPECT_EQ(gs1.text(TextMode::Decoded), "0104012345678901"
										   "10ABC\x1D"
										   "21X");
	EXPECT_EQ(gs1.text(TextMode::EscapedControls), "010401234567890110ABC<GS>21X");

	// Malformed element strings fall back to the plain text.
	Content bad = Make("01123", {'d', '2', 3, AiKind::GS1});
	EXPECT_EQ(bad.text(TextMode::HumanReadable), "01123");

	Content iso = Make("[)>\x1E"
					   "06\x1D"
					   "P1\x1E\x04");
	EXPECT_EQ(iso.type(), ContentType::ISO15434);
	EXPECT_EQ(iso.text(TextMode::HumanReadable), "[)>\u241E06\u241DP1\u241E\u2404");

	// Six bytes are not enough for the ISO 15434 header: classified by segments instead.
	Content shortIso = Make("[)>\x1E"
							"06");
	EXPECT_EQ(shortIso.type(), ContentType::Binary);
	EXPECT_EQ(shortIso.text(TextMode::HumanReadable), "[)><RS>06");
	EXPECT_EQ(Make("[)>\x1E"
				   "0A\x1D")
				  .type(),
			  ContentType::Binary);
}

TEST(ContentTest, EmptyContent)
{
	Content c;
	EXPECT_TRUE(c.empty());
	EXPECT_EQ(c.type(), ContentType::Text);
	EXPECT_TRUE(c.bytesECI().empty());
	for (auto mode :
		 {TextMode::Decoded, TextMode::WithEci, TextMode::HumanReadable, TextMode::HexBytes, TextMode::EscapedControls})
		EXPECT_EQ(c.text(mode), "");
	EXPECT_EQ(Make("\x0A\xFF").text(TextMode::HexBytes), "0A FF");
}

TEST(ContentTest, AppendContent)
{
	// no ECI + ECI: this content's mode switches are dropped, its bytes become ISO-8859-1
	Content a = Make("\xE9");
	a.switchEncoding(CharacterSet::Shift_JIS);
	a.append("\x82\xA0");
	Content b = Make("x");
	b.switchEncoding(ECI::UTF8, true);
	b.append("\xC3\xA9");
	a.append(b);
	EXPECT_TRUE(a.hasECI);
	ASSERT_EQ(a.encodingMarks.size(), 1u);
	EXPECT_EQ(a.encodingMarks[0].byteOffset, 4);
	EXPECT_EQ(a.text(TextMode::Decoded), "\xC3\xA9\xC2\x82\xC2\xA0x\xC3\xA9");

	// ECI + no ECI: the other's bytes continue in the last set
	Content c = Make("");
	c.switchEncoding(ECI::UTF8, true);
	c.append("\xC3\xA9");
	Content d = Make("\xC3\xA9");
	d.switchEncoding(CharacterSet::Shift_JIS);
	c.append(d);
	ASSERT_EQ(c.encodingMarks.size(), 1u);
	EXPECT_EQ(c.text(TextMode::Decoded), "\xC3\xA9\xC3\xA9");

	// ECI + ECI: marks shifted by the byte count
	Content e = Make("");
	e.switchEncoding(ECI::UTF8, true);
	e.append("A");
	Content f = Make("");
	f.switchEncoding(ECI::ISO8859_1, true);
	f.append("\xE9");
	e.append(f);
	ASSERT_EQ(e.encodingMarks.size(), 2u);
	EXPECT_EQ(e.encodingMarks[1].byteOffset, 1);
	EXPECT_EQ(e.text(TextMode::Decoded), "A\xC3\xA9");
}

TEST(ContentTest, EraseAndInsertKeepRenderingInBounds)
{
	Content c = Make("ABCDEF");
	c.switchEncoding(ECI::UTF8, true);
	c.append("GH");
	c.erase(2, 5); // the mark at 6 now lies past the end
	EXPECT_EQ(c.text(TextMode::Decoded), "ABH");
	EXPECT_EQ(AsString(c.bytesECI()), "\\000003ABH");
	c.erase(10, 3); // out of range: nothing happens
	c.erase(1, 100);
	EXPECT_EQ(c.text(TextMode::Decoded), "A");
	c.insert(0, "]");
	c.insert(100, "Z");
	EXPECT_EQ(c.text(TextMode::Decoded), "]AZ");
	EXPECT_EQ(c.type(), ContentType::Text);
}
