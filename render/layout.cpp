// Area layout: the fit loops of the three kinds, their fallbacks and the greedy wrap.
//
// Every fit condition only gets easier as the font gets smaller (text extents grow with the
// font height), so "the first size that fits, trying one pixel at a time from the maximum
// down" is "the largest size that fits". LayoutArea finds it with a few probes (the maximum
// first, then a guess from the extents measured at the maximum, then bisection);
// LayoutAreaStepwise tries every size and is the reference the tests compare against.
#include "render/layout.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <functional>

#include "common/rounding.h"
#include "render/printer_setup.h"
#include "render/qstring_ansi.h"

namespace pagina {
namespace {

using ts::gdi::Canvas;

// The text "W" that probes multi-line capacity and the full-width yuan sign of split cells.
const QString kWidthProbe = QStringLiteral("W");
const QString kSplitProbe = QString(QChar(0xFFE5));
// Pixels kept free: vertically in split cells, horizontally in the capacity estimate.
constexpr int32_t kSplitMargin = 4;
constexpr int32_t kMultiLineMargin = 4;

// The character at 1-based position p of a UTF-16 text (one UTF-16 unit), or "" past the end.
QString CharAt(const QString& text, qsizetype p) {
  return p >= 1 && p <= text.size() ? text.mid(p - 1, 1) : QString();
}

// Everything a fit needs about one area on LayoutBitmap.
struct Frame {
  Canvas* canvas = nullptr;
  TPixelRect r;
  int32_t sMax = 0;   // font height in pixels at the area's maximum font size
  int32_t sMin = 0;   // font height in pixels at 2 mm
  QString value;      // the value in UTF-16
  int64_t bytes = 0;  // the value's length in code page 936 bytes
  int32_t Width() const { return r.Right - r.Left; }
  int32_t Height() const { return r.Bottom - r.Top; }
};

// Steps 1 to 5 of a layout. Returns false (nothing changed) when there is nothing to lay out.
bool BeginLayout(const TTemplate* tmpl, TArea& area, Frame& f) {
  if (tmpl == nullptr) return false;
  if (LayoutBitmap() == nullptr) PrepareLayoutBitmap(tmpl, AnsiString());
  if (area.Value.empty()) return false;
  ts::gdi::Bitmap* bmp = LayoutBitmap();
  if (bmp == nullptr || !(tmpl->Height > 0) || !(tmpl->Width > 0)) return false;
  const int32_t hl = bmp->Height();
  f.canvas = &bmp->GetCanvas();
  f.r = AreaPixelRect(*tmpl, area, bmp->Width(), hl);
  const double maxMm = FontSizeTable[ClampFontSizeIndex(area.MaxFontSize)];
  f.sMax = ts::Round(static_cast<long double>(hl) * maxMm / tmpl->Height);
  // A font of 0 pixels would mean "the default size": the floor is at least one pixel.
  f.sMin = std::max(1, ts::Round(2.0L * hl / tmpl->Height));
  area.FontHeight = -f.sMax - 1;
  area.Lines.clear();
  f.canvas->SetFontName(ToQString(area.FontName));
  f.value = ToQString(area.Value);
  f.bytes = static_cast<int64_t>(area.Value.size());
  return true;
}

// Sets the size `s` (pixels) on the canvas, as the fit loops do.
void UseSize(Frame& f, int32_t s) { f.canvas->SetFontHeight(-s); }

// --- fit conditions, each evaluated at the canvas's current font ---

bool SingleLineFits(Frame& f) {
  Canvas& c = *f.canvas;
  return c.TextHeight(f.value) < f.Height() && c.TextWidth(f.value) < f.Width();
}

bool MultiLineFits(Frame& f, int32_t lineCount) {
  Canvas& c = *f.canvas;
  if (lineCount > 1) {
    const long double perLine = static_cast<long double>(f.Width()) / c.TextWidth(kWidthProbe);
    return f.bytes < static_cast<int64_t>(lineCount) * ts::Round64(perLine);
  }
  const long double rows = static_cast<long double>(f.Height()) / c.TextHeight(kWidthProbe);
  const long double cols =
      static_cast<long double>(f.Width() - kMultiLineMargin) / c.TextWidth(kWidthProbe);
  return f.bytes < ts::Round64(rows) * ts::Round64(cols);
}

int32_t Cells(const TArea& area) { return std::max(1, area.SplitCount); }

bool SplitFits(Frame& f, int32_t cells) {
  Canvas& c = *f.canvas;
  return c
      .TextHeight(
          kSplitProbe)<f.Height() - kSplitMargin&& static_cast<long double>(f.Width()) / cells>
          c.TextWidth(kSplitProbe);
}

// --- the two ways of finding the size ---

using FitTest = std::function<bool(Frame&)>;
// Guesses the largest fitting size from the extents at sMax (the font then set to sMax).
using Guess = std::function<int32_t(Frame&)>;

// Tries s = sMax, sMax-1, ... sMin; returns the first size that fits, or 0.
int32_t StepwiseSize(Frame& f, const FitTest& fits) {
  for (int32_t s = f.sMax; s >= f.sMin; --s) {
    UseSize(f, s);
    if (fits(f)) return s;
  }
  return 0;
}

// The same answer by probing: sMax, then a guess and its neighbour, then bisection between
// the largest size known to fit and the smallest known not to.
int32_t SearchedSize(Frame& f, const FitTest& fits, const Guess& guess) {
  if (f.sMax < f.sMin) return 0;
  auto test = [&](int32_t s) {
    UseSize(f, s);
    return fits(f);
  };
  if (test(f.sMax)) return f.sMax;
  // With the maximum at the floor there is nothing left to try (and no room for a guess:
  // the range below would be empty).
  if (f.sMax == f.sMin) return 0;
  int32_t bad = f.sMax;  // known not to fit
  int32_t good = 0;      // known to fit (0: none known)
  UseSize(f, f.sMax);
  const int32_t g = std::clamp(guess(f), f.sMin, f.sMax - 1);
  if (test(g)) {
    good = g;
    if (g + 1 < bad) {
      if (test(g + 1))
        good = g + 1;
      else
        bad = g + 1;
    }
  } else {
    bad = g;
    if (g - 1 >= f.sMin) {
      if (test(g - 1))
        good = g - 1;
      else
        bad = g - 1;
    }
  }
  if (good == 0) {
    if (bad == f.sMin || !test(f.sMin)) return 0;
    good = f.sMin;
  }
  while (bad - good > 1) {
    const int32_t mid = good + (bad - good) / 2;
    if (test(mid))
      good = mid;
    else
      bad = mid;
  }
  return good;
}

// Largest s with `extentAtMax * s / sMax < limit`, for guesses.
int32_t Scaled(const Frame& f, int64_t limit, int32_t extentAtMax) {
  if (extentAtMax <= 0) return f.sMax;
  return static_cast<int32_t>(std::floor((static_cast<double>(limit) - 1) * f.sMax / extentAtMax));
}

int32_t SingleLineGuess(Frame& f) {
  Canvas& c = *f.canvas;
  return std::min(Scaled(f, f.Width(), c.TextWidth(f.value)),
                  Scaled(f, f.Height(), c.TextHeight(f.value)));
}

int32_t MultiLineGuess(Frame& f, int32_t lineCount) {
  Canvas& c = *f.canvas;
  const double w = std::max(1, c.TextWidth(kWidthProbe));
  if (lineCount > 1) {
    // Needs Round(width / W(s)) >= bytes / lineCount + 1.
    const double perLine = static_cast<double>(f.bytes / lineCount + 1) - 0.5;
    return static_cast<int32_t>(std::floor(f.Width() / (perLine * w / f.sMax)));
  }
  const double h = std::max(1, c.TextHeight(kWidthProbe));
  const double area = static_cast<double>(f.Height()) * (f.Width() - kMultiLineMargin);
  if (area <= 0) return f.sMin;
  return static_cast<int32_t>(
      std::floor(f.sMax * std::sqrt(area / (w * h * (static_cast<double>(f.bytes) + 0.5)))));
}

int32_t SplitGuess(Frame& f, int32_t cells) {
  Canvas& c = *f.canvas;
  const int64_t cellWidth = static_cast<int64_t>(std::ceil(static_cast<double>(f.Width()) / cells));
  return std::min(Scaled(f, cellWidth, c.TextWidth(kSplitProbe)),
                  Scaled(f, f.Height() - kSplitMargin, c.TextHeight(kSplitProbe)));
}

// --- fallbacks and the wrap ---

// The longest prefix of the value that fits the width (at least its first character).
AnsiString LongestPrefix(Frame& f) {
  Canvas& c = *f.canvas;
  QString line;
  QString ch;
  for (int64_t p = 1; p <= f.bytes + 1; ++p) {
    line += ch;
    ch = CharAt(f.value, p);
    if (ch.isEmpty() || c.TextWidth(line + ch) > f.Width()) break;
  }
  if (line.isEmpty()) line = ch;
  return FromQString(line);
}

// Greedy wrap of `text` into `width`, handing each produced line to `produce`.
void Wrap(Canvas& c, const QString& text, int64_t bytes, int32_t width,
          const std::function<void(const QString&)>& produce) {
  QString line;
  QString ch;
  for (int64_t p = 1; p <= bytes + 1; ++p) {
    line += ch;
    ch = CharAt(text, p);
    if (c.TextWidth(line + ch) > width) {
      produce(line);
      line.clear();
    } else if (ch.isEmpty()) {
      break;
    }
  }
  if (!ch.isEmpty()) line += ch;
  produce(line);
}

void WrapAll(Frame& f, TArea& area) {
  Wrap(*f.canvas, f.value, f.bytes, f.Width(),
       [&](const QString& line) { area.Lines.push_back(FromQString(line)); });
}

// The lines that fit the height and the line count, at the 2 mm size.
void WrapWhatFits(Frame& f, TArea& area) {
  Canvas& c = *f.canvas;
  Wrap(c, f.value, f.bytes, f.Width(), [&](const QString& line) {
    const bool countAllows =
        area.LineCount <= 1 || static_cast<int64_t>(area.Lines.size()) < area.LineCount;
    if (countAllows && static_cast<int64_t>(c.TextHeight(kWidthProbe)) *
                               (static_cast<int64_t>(area.Lines.size()) + 1) <
                           f.Height()) {
      area.Lines.push_back(FromQString(line));
    }
  });
}

// One layout with the size found by `find` (stepwise or searched).
using SizeFinder = std::function<int32_t(Frame&, const FitTest&, const Guess&)>;

LayoutOutcome Layout(const TTemplate* tmpl, TArea& area, const SizeFinder& find) {
  Frame f;
  if (!BeginLayout(tmpl, area, f)) return LayoutOutcome::Skipped;
  auto finish = [&](int32_t size, const std::function<void()>& onFit,
                    const std::function<void()>& fallback) {
    if (size > 0) {
      area.FontHeight = -size;
      UseSize(f, size);
      onFit();
      return LayoutOutcome::Fitted;
    }
    // No size fit: the fallback runs at the floor (or at the starting height when the
    // maximum is below the floor and no size was tried).
    area.FontHeight = f.sMax >= f.sMin ? -f.sMin : -f.sMax - 1;
    f.canvas->SetFontHeight(area.FontHeight);
    fallback();
    return LayoutOutcome::Overflow;
  };

  switch (area.AreaType) {
    case atText:
      if (!area.IsAutoWrap) {
        const int32_t s = find(f, SingleLineFits, SingleLineGuess);
        return finish(
            s, [&] { area.Lines.push_back(area.Value); },
            [&] { area.Lines.push_back(LongestPrefix(f)); });
      }
      area.LineCount = 1;
      [[fallthrough]];
    case atMultiLineText: {
      const int32_t lc = area.LineCount;
      const int32_t s = find(
          f, [lc](Frame& fr) { return MultiLineFits(fr, lc); },
          [lc](Frame& fr) { return MultiLineGuess(fr, lc); });
      return finish(
          s, [&] { WrapAll(f, area); }, [&] { WrapWhatFits(f, area); });
    }
    case atSplitText: {
      const int32_t cells = Cells(area);
      const int32_t s = find(
          f, [cells](Frame& fr) { return SplitFits(fr, cells); },
          [cells](Frame& fr) { return SplitGuess(fr, cells); });
      const LayoutOutcome sized = finish(
          s, [] {}, [] {});
      // The cells take the value's last characters and drop the leading ones that have no
      // cell: such a value does not fit at any size.
      return f.value.size() > cells ? LayoutOutcome::Overflow : sized;
    }
  }
  return LayoutOutcome::Skipped;
}

}  // namespace

LayoutOutcome LayoutArea(const TTemplate* tmpl, TArea& area) {
  return Layout(tmpl, area, SearchedSize);
}

LayoutOutcome LayoutAreaStepwise(const TTemplate* tmpl, TArea& area) {
  return Layout(tmpl, area,
                [](Frame& f, const FitTest& fits, const Guess&) { return StepwiseSize(f, fits); });
}

std::vector<AnsiString> WrapText(Canvas& canvas, const AnsiString& text, int32_t width) {
  std::vector<AnsiString> lines;
  Wrap(canvas, ToQString(text), static_cast<int64_t>(text.size()), width,
       [&](const QString& line) { lines.push_back(FromQString(line)); });
  return lines;
}

}  // namespace pagina
