#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

// Finds vidora-unit's moving disc in a picture (a decoded picture, a grabbed tile, a snapshot, a clip
// frame) and measures its shape by the spread of its pixels each way, which a blurred or stepped edge
// hardly moves. Works on any picture through a colour test per pixel, so that it needs no image class.
namespace DiscShape {

struct Disc
{
    double shape = 0.0; // spread across over spread down: 1 for a round disc
    int left = 0, top = 0, right = 0, bottom = 0;
    int pixels = 0;
    // The disc lies inside the picture, not cut by its edge.
    bool whole(int width, int height) const { return left > 0 && top > 0 && right < width - 1 && bottom < height - 1; }
};

// The disc's yellow, half way to the dark band around it.
inline bool DiscColour(int red, int green, int blue)
{
    return red > 170 && green > 130 && blue < 110;
}

// The largest patch of pixels for which isDisc(x, y) holds whose box is at most twice as wide as high and
// at most twice as high as wide: the progress bar under the disc, a long strip of the same yellow, is left
// out. Nothing when no patch of at least `leastPixels` is found.
template <class IsDisc>
std::optional<Disc> Find(int width, int height, IsDisc isDisc, int leastPixels = 20)
{
    if (width <= 0 || height <= 0)
        return std::nullopt;
    std::vector<char> seen(size_t(width) * size_t(height), 0);
    std::vector<std::pair<int, int>> patch;
    std::optional<Disc> best;
    for (int y0 = 0; y0 < height; ++y0) {
        for (int x0 = 0; x0 < width; ++x0) {
            if (seen[size_t(y0) * size_t(width) + size_t(x0)] || !isDisc(x0, y0))
                continue;
            // One patch, four-connected, walked with a stack of its own.
            patch.clear();
            patch.emplace_back(x0, y0);
            seen[size_t(y0) * size_t(width) + size_t(x0)] = 1;
            Disc d{0.0, x0, y0, x0, y0, 0};
            double sumX = 0, sumY = 0, sumXX = 0, sumYY = 0;
            while (!patch.empty()) {
                const auto [x, y] = patch.back();
                patch.pop_back();
                ++d.pixels;
                sumX += x;
                sumY += y;
                sumXX += double(x) * x;
                sumYY += double(y) * y;
                d.left = std::min(d.left, x);
                d.right = std::max(d.right, x);
                d.top = std::min(d.top, y);
                d.bottom = std::max(d.bottom, y);
                const std::pair<int, int> next[] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
                for (const auto& [nx, ny] : next) {
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                        continue;
                    char& mark = seen[size_t(ny) * size_t(width) + size_t(nx)];
                    if (!mark && isDisc(nx, ny)) {
                        mark = 1;
                        patch.emplace_back(nx, ny);
                    }
                }
            }
            const int boxWidth = d.right - d.left + 1;
            const int boxHeight = d.bottom - d.top + 1;
            if (d.pixels < leastPixels || boxWidth > 2 * boxHeight || boxHeight > 2 * boxWidth)
                continue;
            if (best && best->pixels >= d.pixels)
                continue;
            const double n = d.pixels;
            const double spreadX = std::sqrt(std::max(0.0, sumXX / n - (sumX / n) * (sumX / n)));
            const double spreadY = std::sqrt(std::max(0.0, sumYY / n - (sumY / n) * (sumY / n)));
            d.shape = spreadY > 0 ? spreadX / spreadY : 0.0;
            best = d;
        }
    }
    return best;
}

} // namespace DiscShape
