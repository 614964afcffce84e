#pragma once

#include <map>
#include <vector>

namespace Symbra::Pdf417 {

/// Votes for the value of one codeword cell.
class BarcodeValue {
	std::map<int, int> _values;

public:
	/// One more vote for `value`.
	void setValue(int value) { ++_values[value]; }

	/// The values with the most votes, ascending; empty without votes.
	std::vector<int> value() const
	{
		int maxConfidence = -1;
		std::vector<int> result;
		for (const auto& [value, confidence] : _values) {
			if (confidence > maxConfidence) {
				maxConfidence = confidence;
				result.clear();
				result.push_back(value);
			} else if (confidence == maxConfidence) {
				result.push_back(value);
			}
		}
		return result;
	}

	/// Votes for `value` (0 if none).
	int confidence(int value) const
	{
		auto it = _values.find(value);
		return it != _values.end() ? it->second : 0;
	}
};

} // namespace Symbra::Pdf417
