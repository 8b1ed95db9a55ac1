#pragma once
// Rounding of figures to the decimals a user sees.

// The value rounded to the given decimals (0..255) half away from zero, on the
// decimal value a user sees (1.115 -> 1.12, -2.345 -> -2.35). Throws Platform::Error
// "Cannot convert floating point value." for a value that is not a number or
// infinite: a failure never becomes a stored figure.
double RoundToDecimals(double value, int decimals);
