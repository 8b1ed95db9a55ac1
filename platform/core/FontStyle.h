#pragma once

namespace Platform {

// The styles of a font as the settings keep them (a set: combine with |).
enum FontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using FontStyles = int;

} // namespace Platform
