// The units a sound's makers think in, beside the units the table keeps: levels in dB relative
// to full scale (dBFS, 20 log10(a / 32767), so an amplitude of 32767 is 0 dBFS and an empty or
// 0 cell is minus infinity) and phases in degrees. The table file always keeps amplitudes in
// sample units and phases in radians; a value typed in dB or degrees is stored as the
// shortest decimal text that reads back as the same double, and must pass the column's check
// as any typed text does.
#pragma once

#include <string>

namespace brimsol {

/// 20 log10(amplitude / 32767); minus infinity for 0, a negative amplitude or not a number.
double AmplitudeToDbfs(double amplitude);
/// 32767 * 10^(dbfs / 20); 0 for minus infinity. Not a number stays not a number.
double DbfsToAmplitude(double dbfs);

/// The level of an amplitude cell as the renderer reads it (NumberFromText): minus infinity
/// for an empty cell or 0.
double AmplitudeCellToDbfs(const std::string& cell);

/// Degrees and radians: degrees * pi / 180 and radians * 180 / pi.
double DegreesToRadians(double degrees);
double RadiansToDegrees(double radians);
/// The phase of a phase cell in degrees (an empty cell is 0).
double PhaseCellToDegrees(const std::string& cell);

/// A level or an angle as it is shown: `decimals` digits after the point ("-6.02"), "-inf"
/// for minus infinity; no "-0.00".
std::string FormatUnitValue(double value, int decimals = 2);

/// What a text typed in a unit becomes in the table.
struct TypedCell {
    bool ok = false;
    std::string text;   // the cell's new text, when ok
    std::string error;  // a sentence for the user, when not ok
};

/// A level typed into amplitude column `column` (Main Volume or a harmonic): a number in
/// dBFS with an optional sign ("-6", "-6.5", "-1e1"), surrounding spaces allowed, or "-inf"
/// for silence (stored as "0"); an empty text empties the cell. The stored text is the
/// shortest that reads back as 32767 * 10^(dB / 20) and must pass the column's check: 0 dBFS
/// and above are refused, since the column takes amplitudes below 32767.
TypedCell AmplitudeCellFromDbfsText(int column, const std::string& typed);

/// An angle typed into phase column `column`: a number of degrees ("90", "22.5"), stored as
/// its radians; the column takes 0 to 360 degrees (2 pi). An empty text empties the cell.
TypedCell PhaseCellFromDegreesText(int column, const std::string& typed);

}  // namespace brimsol
