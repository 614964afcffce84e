#include "Content.h"

#include "GS1.h"
#include "TextDecoder.h"
#include "Utf.h"

#include <algorithm>
#include <cctype>

namespace Symbra {

std::string ToString(ContentType type)
{
	switch (type) {
	case ContentType::Text:
		return "Text";
	case ContentType::Binary:
		return "Binary";
	case ContentType::Mixed:
		return "Mixed";
	case ContentType::GS1:
		return "GS1";
	case ContentType::ISO15434:
		return "ISO15434";
	case ContentType::UnknownECI:
		return "UnknownECI";
	}
	return {};
}

std::string SymbologyIdentifier::toString(bool hasECI) const
{
	if (code == 0) return {};
	return {']', code, static_cast<char>(hasECI ? modifier + eciOffset : modifier)};
}

Content::Content() = default;

Content::Content(ByteArray&& bytes, SymbologyIdentifier id)
	: bytes(std::move(bytes))
	, identifier(id)
{
}

// Calls f(eci, begin, end) for every non-empty segment: first the bytes before the first mark (ISO-8859-1
// once an ECI was seen, else unknown), then the bytes of each mark up to the next one. Marks are not moved
// by erase/insert, so their offsets are clamped to the bytes actually present.
template<typename FUNC>
void Content::forEachSegment(FUNC f) const
{
	const int size = static_cast<int>(bytes.size());
	const ECI leadingECI = hasECI ? ECI::ISO8859_1 : ECI::Unknown;

	int leadingEnd = encodingMarks.empty() ? size : std::clamp(encodingMarks.front().byteOffset, 0, size);
	if (leadingEnd > 0) f(leadingECI, 0, leadingEnd);

	for (std::size_t i = 0; i < encodingMarks.size(); ++i) {
		int begin = std::clamp(encodingMarks[i].byteOffset, 0, size);
		int end = i + 1 < encodingMarks.size() ? std::clamp(encodingMarks[i + 1].byteOffset, 0, size) : size;
		if (begin < end) f(encodingMarks[i].eci, begin, end);
	}
}

void Content::switchEncoding(ECI eci, bool isECI)
{
	// Non-ECI switches before the first real ECI are superseded; those bytes fall back to ISO-8859-1.
	if (isECI && !hasECI) encodingMarks.clear();
	// Once an ECI was seen, switches of the symbology's own modes are ignored.
	if (isECI || !hasECI) encodingMarks.push_back({eci, static_cast<int>(bytes.size())});
	hasECI |= isECI;
}

void Content::switchEncoding(CharacterSet cs) { switchEncoding(ToECI(cs), false); }

void Content::append(const Content& other)
{
	if (!hasECI && other.hasECI) encodingMarks.clear();
	// Unless this has an ECI and other has none (other's bytes then continue in this content's last set),
	// other's marks follow, shifted behind this content's bytes.
	if (!hasECI || other.hasECI)
		for (const auto& mark : other.encodingMarks)
			encodingMarks.push_back({mark.eci, mark.byteOffset + static_cast<int>(bytes.size())});
	bytes.append(other.bytes);
	hasECI |= other.hasECI;
}

void Content::erase(std::size_t pos, std::size_t n)
{
	pos = std::min(pos, bytes.size());
	n = std::min(n, bytes.size() - pos);
	bytes.erase(bytes.begin() + pos, bytes.begin() + pos + n);
}

void Content::insert(std::size_t pos, std::string_view str)
{
	pos = std::min(pos, bytes.size());
	bytes.insert(bytes.begin() + pos, str.begin(), str.end());
}

bool Content::canProcess() const
{
	return std::all_of(encodingMarks.begin(), encodingMarks.end(), [](const Encoding& m) { return CanProcess(m.eci); });
}

std::string Content::render(bool withECI) const
{
	if (empty() || !canProcess()) return {};

	std::string res;
	if (withECI) res = identifier.toString(true);

	CharacterSet fallback = fallbackCharset;
	if (fallback == CharacterSet::Unknown && !hasECI) fallback = guessEncoding();

	bool announced = false;
	ECI lastECI = ECI::Unknown;
	std::string segment;
	forEachSegment([&](ECI eci, int begin, int end) {
		CharacterSet cs = eci == ECI::Unknown ? fallback : ToCharacterSet(eci);
		if (!withECI) {
			TextDecoder::Append(res, bytes.data() + begin, end - begin, cs, true);
			return;
		}
		// Text sets are rendered as UTF-8, so that is what gets announced; bytes of no known set stay binary.
		int csECI = ToInt(ToECI(cs));
		ECI outECI = csECI >= 0 && csECI <= 170 ? ECI::UTF8 : eci == ECI::Unknown ? ECI::Binary : eci;
		if (!announced || outECI != lastECI) res += ToString(outECI);
		announced = true;
		lastECI = outECI;

		segment.clear();
		TextDecoder::Append(segment, bytes.data() + begin, end - begin, cs, true);
		for (char c : segment) {
			res += c;
			if (c == '\\') res += c;
		}
	});

	return res;
}

std::string Content::text(TextMode mode) const
{
	switch (mode) {
	case TextMode::Decoded:
		return render(false);
	case TextMode::WithEci:
		return render(true);
	case TextMode::HumanReadable:
		switch (type()) {
		case ContentType::Text:
			return render(false);
		case ContentType::ISO15434:
			return HRIFromISO15434(render(false));
		case ContentType::GS1: {
			std::string plain = render(false);
			std::string hri = HRIFromGS1(plain);
			return hri.empty() ? plain : hri;
		}
		case ContentType::Binary:
		case ContentType::Mixed:
		case ContentType::UnknownECI:
			return text(TextMode::EscapedControls);
		}
		return {};
	case TextMode::HexBytes:
		return ToHex(bytes);
	case TextMode::EscapedControls:
		return EscapeNonGraphical(render(false));
	}
	return {};
}

std::wstring Content::utfW() const { return FromUtf8(render(false)); }

namespace {

// The ECI text form for bytesECI(). Numbers outside 0-999999 cannot be written in six digits; they come
// from symbol data, so they are written with all their digits instead of failing the whole call.
std::string ECIText(ECI eci)
{
	int v = ToInt(eci);
	if (v >= 0 && v <= 999999) return ToString(eci);
	return "\\" + std::to_string(v);
}

} // namespace

ByteArray Content::bytesECI() const
{
	if (empty()) return {};

	std::string res = identifier.toString(true);
	forEachSegment([&](ECI eci, int begin, int end) {
		if (hasECI) res += ECIText(eci);
		for (int i = begin; i < end; ++i) {
			char c = static_cast<char>(bytes[i]);
			res += c;
			if (c == '\\') res += c;
		}
	});

	return ByteArray(res);
}

ContentType Content::type() const
{
	if (empty()) return ContentType::Text;

	if (!canProcess()) return ContentType::UnknownECI;

	if (identifier.aiKind == AiKind::GS1) return ContentType::GS1;

	// ISO/IEC 15434 messages start with "[)>" RS and a two-digit format number.
	if (bytes.size() > 6 && bytes.asString(0, 4) == "[)>\x1E" && std::isdigit(bytes[4]) && std::isdigit(bytes[5]))
		return ContentType::ISO15434;

	const ECI guessed = ToECI(guessEncoding());
	bool hasText = false;
	bool hasBinary = false;
	forEachSegment([&](ECI eci, int begin, int end) {
		if (eci == ECI::Unknown) eci = guessed;
		auto e = static_cast<unsigned>(ToInt(eci));
		bool isBinary;
		if (e > 170)
			isBinary = true;
		else if (e == 0 || e == 25 || e >= 28)
			isBinary = false; // multi-byte sets and code page 437: the bytes are not looked at
		else
			isBinary = std::any_of(bytes.begin() + begin, bytes.begin() + end,
								   [](uint8_t c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; });
		(isBinary ? hasBinary : hasText) = true;
	});

	if (!hasBinary) return ContentType::Text;
	return hasText ? ContentType::Mixed : ContentType::Binary;
}

CharacterSet Content::guessEncoding() const
{
	ByteArray input;
	forEachSegment([&](ECI eci, int begin, int end) {
		if (eci == ECI::Unknown) input.insert(input.end(), bytes.begin() + begin, bytes.begin() + end);
	});

	if (input.empty()) return CharacterSet::Unknown;

	return TextDecoder::GuessEncoding(input.data(), input.size(), CharacterSet::ISO8859_1);
}

} // namespace Symbra
