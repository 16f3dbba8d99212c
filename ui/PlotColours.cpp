#include "PlotColours.h"

#include <algorithm>
#include <cmath>

namespace plotcolours {

namespace {

double Linear(double channel) {
    // sRGB's transfer curve, inverted.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

QColor Blend(const QColor& from, const QColor& to, double t) {
    // In 8-bit channels, so that the contrast checked is the contrast of what is drawn.
    const auto mix = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                  mix(from.blue(), to.blue()));
}

constexpr int kBlendSteps = 20;  // 5 % steps toward white or black

}  // namespace

double RelativeLuminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) +
           0.0722 * Linear(rgb.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor Contrasting(const QColor& preferred, const QColor& background) {
    const QColor opaque = preferred.toRgb();
    if (ContrastRatio(opaque, background) >= kMinimumContrast) return opaque;
    // One of white and black always reaches 3:1 (at least 4.58:1 against any colour).
    const QColor target =
        ContrastRatio(Qt::white, background) >= ContrastRatio(Qt::black, background)
            ? QColor(Qt::white)
            : QColor(Qt::black);
    for (int step = 1; step < kBlendSteps; ++step) {
        const QColor blended = Blend(opaque, target, static_cast<double>(step) / kBlendSteps);
        if (ContrastRatio(blended, background) >= kMinimumContrast) return blended;
    }
    return target;
}

}  // namespace plotcolours
