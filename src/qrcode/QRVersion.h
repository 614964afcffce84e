#pragma once

#include "Point.h"
#include "qrcode/QRErrorCorrectionLevel.h"

#include <array>
#include <vector>

namespace Symbra {

class BitMatrix;

namespace QRCode {

/// The four symbol types that share the QR machinery.
enum class Type { Model1, Model2, Micro, rMQR };

/// The error-correction block structure of one level of one version: every block has the same number of
/// check codewords; the blocks of the first group come first, those of the second group (if any) hold
/// one more data codeword.
struct ECBlocks {
	struct Group {
		int blockCount = 0;
		int dataCodewordsPerBlock = 0;
	};

	int ecCodewordsPerBlock = 0;
	std::array<Group, 2> groups = {};

	int numBlocks() const { return groups[0].blockCount + groups[1].blockCount; }
	int totalDataCodewords() const
	{
		return groups[0].blockCount * groups[0].dataCodewordsPerBlock +
			   groups[1].blockCount * groups[1].dataCodewordsPerBlock;
	}
	int totalCodewords() const { return totalDataCodewords() + numBlocks() * ecCodewordsPerBlock; }
};

/// The static description of one version of one symbol type. The objects live in tables that are built
/// once and never change; they are handed out as pointers.
class Version {
public:
	/// Model 2 and rMQR versions (with an alignment-pattern list); rMQR when the Low entry is unused.
	Version(int versionIndex, std::vector<int> alignmentCenters, const std::array<ECBlocks, 4>& levelBlocks);
	/// Model 1 and Micro QR versions; Micro when the Low entry has fewer than 7 or exactly 8 check codewords.
	Version(int versionIndex, const std::array<ECBlocks, 4>& levelBlocks);

	int versionIndex() const { return _versionIndex; }
	int versionNumber() const { return _versionIndex; }
	const std::vector<int>& alignmentCenters() const { return _alignmentCenters; }
	const std::array<ECBlocks, 4>& levelBlocks() const { return _levelBlocks; }
	/// The blocks of `level`; an unsupported level has ecCodewordsPerBlock 0 and no blocks.
	const ECBlocks& ecBlocksForLevel(ErrorCorrectionLevel level) const;
	int totalCodewordCount() const { return _totalCodewordCount; }
	Type symbolType() const { return _symbolType; }

	bool isModel1() const { return _symbolType == Type::Model1; }
	bool isModel2() const { return _symbolType == Type::Model2; }
	bool isMicro() const { return _symbolType == Type::Micro; }
	bool isRMQR() const { return _symbolType == Type::rMQR; }

	/// (width, height) in modules.
	PointT<int> symbolSize() const { return SymbolSize(_versionIndex, _symbolType); }
	/// The width of square symbols (Model 1, Model 2, Micro).
	int dimension() const { return symbolSize().x; }

	/// A matrix of the symbol's size with every function module set (finder, separator, timing and
	/// alignment patterns, format and version information).
	BitMatrix buildFunctionPattern() const;

	/// The version, or nullptr if the number is out of range (1..14, 1..40, 1..4, 1..32).
	static const Version* Model1(int number);
	static const Version* Model2(int number);
	static const Version* Micro(int number);
	static const Version* rMQR(int number);
	/// The version of the given type, or nullptr.
	static const Version* FromNumber(int number, Type type);

	/// (width, height) of `version` of `type`, (0, 0) when it does not exist.
	static PointT<int> SymbolSize(int version, Type type);
	static bool IsValidSize(PointT<int> size, Type type);
	static bool HasValidSize(const BitMatrix& bitMatrix, Type type);
	static bool HasValidSize(const BitMatrix& bitMatrix);
	/// The version number a symbol of this size would have (any type), 0 if none.
	static int Number(PointT<int> size);
	static int Number(const BitMatrix& bitMatrix);

	/// The Model 2 version that best matches the two read copies of the version information (at most 3
	/// bits wrong), or nullptr.
	static const Version* DecodeVersionInformation(int versionBitsA, int versionBitsB = 0);

	/// The 34 version-information words of versions 7..40, in order.
	static const std::array<int, 34>& VersionInformationCodewords();

private:
	int _versionIndex;
	std::vector<int> _alignmentCenters;
	std::array<ECBlocks, 4> _levelBlocks;
	int _totalCodewordCount;
	Type _symbolType;
};

} // namespace QRCode
} // namespace Symbra
