#pragma once

#include "ImageView.h"
#include "PatternRow.h"

#include <vector>

namespace Symbra::OneD {

/// Measures bars and spaces on grey samples instead of a binarized row. Edges lie where the luminance crosses
/// the midpoint between neighbouring local extremes, interpolated between samples, so that a gradient along
/// the line, blur and module sizes of a pixel and a half keep their width ratios. The run lengths are given
/// in units of 1 / `scale` sample; an extreme only counts when it stands out of the neighbouring ones by a
/// share of the local contrast, which keeps flat noise out of the quiet zones.
class GreyRowMeasure {
	std::vector<float> _samples;
	std::vector<float> _blockMin, _blockMax, _envMin, _envMax, _swing;
	std::vector<float> _edges; // sub-pixel edge positions, alternately into a bar and out of it

public:
	static constexpr int BLOCK = 8; // block size of the local contrast estimate

	/// The samples of the line to measure, filled by the caller (or by `sampleRow` / `sampleLine`).
	std::vector<float>& samples() { return _samples; }

	/// Copies row `y` of `image` into the samples; with `rows` > 1 the mean of the rows y ... y + rows - 1
	/// (all inside the image).
	void sampleRow(const ImageView& image, int y, int rows = 1);

	/// Samples `image` at the n points p + t * d, t = 0 ... n - 1, with bilinear interpolation. With `before` or
	/// `after`, the mean of the line and its parallel neighbours that many pixels away on either side (before: on
	/// the side of -normal, normal = (-dy, dx)), along the image axis closer to the normal. Points outside the
	/// image take the value of the nearest border pixel.
	void sampleLine(const ImageView& image, double px, double py, double dx, double dy, int n, int before = 0,
					int after = 0);

	/// Measures the current samples into `res` (run lengths in 1 / `scale` sample units, starting and ending
	/// with a space). Returns false when the line has no contrast or cannot be expressed in 16-bit runs.
	bool measure(int scale, RunRow& res);
};

} // namespace Symbra::OneD
