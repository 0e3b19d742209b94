// The built-in font data: hex pieces of at most 200 digits, fonts 1 to 8 one after another,
// an empty piece after each font (made by scripts/make-fonts.py).
#pragma once

namespace tav {

extern const char* const BuiltinFontData[];
extern const int BuiltinFontDataPieces;

} // namespace tav
