#pragma once

// Renders linear symbols, given as module widths, into grey images the way a camera or scanner sees them:
// fractional module sizes, any angle, Gaussian blur and an illumination gradient.

#include "ImageView.h"
#include "PatternRow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace Symbra::Testing {

struct LinearRendering {
	double module = 2;   // pixels per module
	double angle = 0;    // degrees, counter-clockwise
	double blur = 0;     // standard deviation of the Gaussian blur in pixels (0: none)
	double gradient = 1; // brightness on the left image border relative to the right one
	double height = 30;  // symbol height in modules
	int margin = 10;     // pixels of canvas around the turned symbol
	double noise = 0;    // standard deviation of Gaussian pixel noise in grey levels (the same pixels on every run)
	uint8_t dark = 20, light = 235;
};

struct GreyImage {
	std::vector<uint8_t> pixels;
	int width = 0, height = 0;

	ImageView view() const { return {pixels.data(), width, height, ImageFormat::Lum}; }
};

/// Whether the point `u` modules from the left end of `row` (run lengths in modules, starting with a
/// space) lies on a bar.
inline bool IsBarAt(const RunRow& row, double u)
{
	double x = 0;
	for (size_t i = 0; i < row.size(); ++i) {
		x += row[i];
		if (u < x) return i % 2 == 1;
	}
	return false;
}

inline int ModuleCount(const RunRow& row)
{
	int n = 0;
	for (auto w : row) n += w;
	return n;
}

/// An image of the symbol `isBar(u, v)` of `length` x `r.height` modules (u along the symbol, v across it).
inline GreyImage RenderSymbol(const std::function<bool(double, double)>& isBar, double length, const LinearRendering& r)
{
	const double a = r.angle * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a);
	const double w = length * r.module, h = r.height * r.module;
	GreyImage img;
	img.width = static_cast<int>(std::ceil(std::abs(w * c) + std::abs(h * s))) + 2 * r.margin;
	img.height = static_cast<int>(std::ceil(std::abs(w * s) + std::abs(h * c))) + 2 * r.margin;
	std::vector<float> v(static_cast<size_t>(img.width) * img.height);
	constexpr int SUB = 4;
	for (int y = 0; y < img.height; ++y)
		for (int x = 0; x < img.width; ++x) {
			int bars = 0;
			for (int sy = 0; sy < SUB; ++sy)
				for (int sx = 0; sx < SUB; ++sx) {
					const double px = x + (sx + 0.5) / SUB - img.width / 2.0,
								 py = y + (sy + 0.5) / SUB - img.height / 2.0;
					// turn back by the angle (y grows downwards, so counter-clockwise on screen is -a here)
					const double u = (px * c - py * s + w / 2) / r.module, vv = (px * s + py * c + h / 2) / r.module;
					if (u >= 0 && u < length && vv >= 0 && vv < r.height && isBar(u, vv)) ++bars;
				}
			v[y * img.width + x] = static_cast<float>(r.light - (r.light - r.dark) * bars / double(SUB * SUB));
		}
	if (r.blur > 0) {
		const int k = static_cast<int>(std::ceil(3 * r.blur));
		std::vector<float> kernel(2 * k + 1);
		float sum = 0;
		for (int i = -k; i <= k; ++i)
			sum += kernel[i + k] = static_cast<float>(std::exp(-i * i / (2 * r.blur * r.blur)));
		for (auto& e : kernel) e /= sum;
		std::vector<float> t(v.size());
		for (int pass = 0; pass < 2; ++pass) {
			for (int y = 0; y < img.height; ++y)
				for (int x = 0; x < img.width; ++x) {
					float acc = 0;
					for (int i = -k; i <= k; ++i) {
						const int xx = std::clamp(pass == 0 ? x + i : x, 0, img.width - 1);
						const int yy = std::clamp(pass == 0 ? y : y + i, 0, img.height - 1);
						acc += kernel[i + k] * v[yy * img.width + xx];
					}
					t[y * img.width + x] = acc;
				}
			v.swap(t);
		}
	}
	img.pixels.resize(v.size());
	// Box-Muller on a fixed engine: std::normal_distribution may differ between standard libraries
	std::mt19937 rng(1);
	auto gauss = [&rng] {
		const double u1 = (rng() + 1.0) / 4294967297.0, u2 = rng() / 4294967296.0;
		return std::sqrt(-2 * std::log(u1)) * std::cos(2 * 3.14159265358979323846 * u2);
	};
	for (int y = 0; y < img.height; ++y)
		for (int x = 0; x < img.width; ++x) {
			const double light = r.gradient + (1 - r.gradient) * x / std::max(1, img.width - 1);
			const double noise = r.noise > 0 ? r.noise * gauss() : 0;
			img.pixels[y * img.width + x] =
				static_cast<uint8_t>(std::clamp(std::lround(v[y * img.width + x] * light + noise), 0L, 255L));
		}
	return img;
}

/// An image of a symbol given as run lengths in modules (quiet zones included).
inline GreyImage RenderLinear(const RunRow& modules, const LinearRendering& r)
{
	return RenderSymbol([&](double u, double) { return IsBarAt(modules, u); }, ModuleCount(modules), r);
}

} // namespace Symbra::Testing
