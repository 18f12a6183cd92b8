// Calibration profiles: the correction (offsets and scale) each printer needs, kept per
// printer name in the user's configuration, and the arithmetic that turns the distances read
// off a printed calibration page into a new correction. Shared by the pagina tool and the
// designer. The file is JSON (docs/printer-profiles.md):
//   {"printers": {"NAME": {"offset_h": MM, "offset_v": MM, "scale_x": F, "scale_y": F}}}
//
// Threading: no shared state; the store reads and writes its file on each call (concurrent
// writers: the last whole file wins, a reader never sees half a file).
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "render/print_pages.h"

namespace pagina {

// A profile file that cannot be read, parsed or written; one sentence for the user.
class ProfileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The corrections a print accepts, from a profile or the command line alike: offsets of at
// most kMaxOffsetMm either way, scales from kMinScale to kMaxScale.
inline constexpr double kMaxOffsetMm = 1000;
inline constexpr double kMinScale = 0.5;
inline constexpr double kMaxScale = 2;

// The default profile file: $XDG_CONFIG_HOME/pagina/printers.json, or
// $HOME/.config/pagina/printers.json when XDG_CONFIG_HOME is unset, empty or not a full path
// (a relative one is ignored). Throws ProfileError when neither variable is a full path.
std::string DefaultProfilePath();

class ProfileStore {
 public:
  explicit ProfileStore(std::string path) : path_(std::move(path)) {}
  const std::string& Path() const { return path_; }

  // The saved correction of `printer` (names compare without regard to case), or nothing
  // when the file does not exist or has no entry. A missing scale reads as 1. Throws
  // ProfileError when the file cannot be read (ts::ReadSettingsFile: a folder, FIFO, device,
  // dangling link or more than 1 MiB is refused) or is not a valid profile file or names a
  // printer twice (in any letter case), naming the file, and for a value that is not a
  // number or lies outside the accepted corrections, the printer, the field and the value
  // as read too.
  std::optional<PrintCorrection> Find(const std::string& printer) const;

  // Saves `correction` for `printer`, replacing an entry of the same name in any letter case
  // and keeping every other entry. Creates the file's folder and the one above it when
  // needed (never further up: a missing home folder is an error) and replaces the file whole
  // (a crash leaves the old file). Throws ProfileError when the existing file is not a valid
  // profile file or any entry is wrong (it is then left as it is) or the file cannot be
  // written.
  void Save(const std::string& printer, const PrintCorrection& correction) const;

  // Every entry, by name as saved. Throws as Find.
  std::map<std::string, PrintCorrection> All() const;

 private:
  std::string path_;
};

// What the user reads off a calibration page printed with a known correction.
struct CalibrationReading {
  double LeftMm = 0;  // the vertical line's distance from the paper's left edge
  double TopMm = 0;   // the horizontal line's distance from the paper's top edge
  // Optional: the measured length of the horizontal ruler (0 to 200) and of the vertical
  // ruler (0 to 80); without them the scale in force is taken to be right.
  std::optional<double> HorizontalRulerMm;
  std::optional<double> VerticalRulerMm;
};

// The lines of the calibration page lie 10 mm from the form's left and top edges; the
// rulers are 200 mm and 80 mm long.
inline constexpr double kCalibrationLineMm = 10;
inline constexpr double kHorizontalRulerMm = 200;
inline constexpr double kVerticalRulerMm = 80;

// The correction that puts the form where it belongs, given the correction the page was
// printed with. Per axis, the paper position of a form point x mm is a*x + b; the reading
// gives a (ruler length / nominal length, or 1 without a ruler length: the scale in force is
// right) and b = distance - 10 a. The printer's own factor is k = a / oldScale (its page
// positions p land at k*p + c); then scale = oldScale / a and offset = oldOffset + b / k.
// Throws std::invalid_argument for a distance that is not finite or lies outside
// -100..500 mm, a ruler length that is not finite or not between half and twice its
// nominal length, or a result outside the accepted corrections.
PrintCorrection ComputeCalibration(const PrintCorrection& printedWith,
                                   const CalibrationReading& reading);

}  // namespace pagina
