#pragma once
#include <iosfwd>
#include <string>

namespace zuno::app {

struct Options;

// The text-contrast rule of WCAG 2.1 AA: 4.5:1, or 3:1 for large text (24 canvas pixels, or
// 18.7 in bold); the numbers on bricks always 4.5:1.
float RequiredContrast(float emCanvasPixels, bool bold, bool worldText);

// `zuno --check-contrast`: tours every screen in each language (app/ScreenTour.h), draws each
// stop with a probe on the text and measures every run of text against the pixels under its
// glyphs as they were when it was drawn. Prints each text below its threshold (stop, language,
// key, ratio) to `out`; 0 when none is, 1 when one is or the tour failed.
int RunContrastCheck(const Options& options, std::ostream& out);

// `zuno --check-texts`: the same tour on the smallest and on the largest screen of the fitting
// table; each label on show is laid out in its box. Prints each text that overflows its box or
// lies partly off the screen; 0 when none does, 1 when one does or the tour failed.
int RunTextFitCheck(const Options& options, std::ostream& out);

}  // namespace zuno::app
