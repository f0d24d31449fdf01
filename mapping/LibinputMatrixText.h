#pragma once

#include "CalibrationMatrix.h"

#include <cstddef>

// Six numbers as libinput reads LIBINPUT_CALIBRATION_MATRIX: the first two
// rows of the matrix, single spaces. libinput takes only digits, signs and
// points there, and throws the whole matrix away for anything else (an
// exponent, say), keeping none: so no exponent, no "-0", and no noise where
// arithmetic meant a zero.
constexpr std::size_t LibinputMatrixSize = 6 * 40;

// Writes the text; false where it would not read back as the six numbers
// meant (a number too large for the form), and the text is then not to be
// used.
bool FormatLibinputMatrix(const TransformationMatrix &matrix, char (&text)[LibinputMatrixSize]);

// The six numbers of such a text into the first two rows of `matrix` (the
// last row 0 0 1), as libinput reads them; false where it would refuse the
// text.
bool ReadLibinputMatrix(const char *text, TransformationMatrix &matrix);
