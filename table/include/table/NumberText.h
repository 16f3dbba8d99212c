// Numbers written into cells: the shortest plain decimal text that reads back as the same
// double, so that a value a program computes is stored without a digit more than it needs.
#pragma once

#include <string>

namespace brimsol {

/// The shortest text of digits with at most one '.' (no exponent, no '+') that
/// DecimalToDouble reads back as exactly `value`: 0.5 gives "0.5", 1e-5 gives "0.00001",
/// 1000.0 gives "1000". A negative value begins with '-'; -0.0 gives "0". Not a number and
/// the infinities give "nan", "inf" and "-inf", which no number cell accepts.
std::string FormatShortestNumber(double value);

}  // namespace brimsol
