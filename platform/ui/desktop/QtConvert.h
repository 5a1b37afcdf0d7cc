#pragma once
// Between the stored forms of fonts, colours and keys and Qt's.
#include <QColor>
#include <QFont>
#include <cstdint>

#include "LogFont.h"

// 0x00BBGGRR; -1 gives an invalid QColor.
QColor ToQColor(int32_t colorRef);
int32_t FromQColor(const QColor& color);

// A negative height is the character height in pixels, a positive one the
// cell height (the font's ascent plus descent), 0 the default size. Weights
// are on the same 1..1000 scale in both. FromQFont keeps the stored height of
// the LogFont it started from while the size is unchanged.
QFont ToQFont(const LogFont& font);
LogFont FromQFont(const QFont& font, const LogFont& basis);

// The virtual-key number of a Qt key as the configuration files store keys
// (A..Z 65..90, 0..9 48..57, F1..F12 112..123, Shift 16, Control 17, ...);
// 0 for a key without one.
int VirtualKeyFromQtKey(int qtKey);
