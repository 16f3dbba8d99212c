// Colours of the plots' marks that stay visible in any palette: a colour of the palette
// (Highlight, say) is kept where it stands out against the plot's background, and else moved
// toward white or black, whichever stands out more. Contrast is WCAG 2's ratio of relative
// luminances, 1 (the same) to 21 (black on white).
#pragma once

#include <QColor>

namespace plotcolours {

/// The least contrast ratio of a mark against its background; WCAG 2 asks 3:1 of graphics.
inline constexpr double kMinimumContrast = 3.0;

/// WCAG 2's relative luminance of `colour` (its alpha ignored): 0 for black to 1 for white.
double RelativeLuminance(const QColor& colour);
/// (L1 + 0.05) / (L2 + 0.05) with L1 the lighter of the two: 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);
/// `preferred` where its contrast against `background` is at least kMinimumContrast; else
/// the least blend of it toward white or black that reaches that contrast.
QColor Contrasting(const QColor& preferred, const QColor& background);

}  // namespace plotcolours
