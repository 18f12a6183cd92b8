// Calibration profiles: the JSON store and the calibration arithmetic.
#include "render/calibration_profile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "common/file_replace.h"
#include "common/settings_file.h"

namespace pagina {
namespace {

// The member names of the object "printers" in the file's text, as written (a JSON reader
// keeps one member of each name, so a name given twice is only seen in the text). The text is
// valid JSON.
QStringList PrinterNamesAsWritten(const QByteArray& text) {
  QStringList names;
  int depth = 0;
  bool inPrinters = false;
  QByteArray lastRootKey;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '{' || c == '[') {
      ++depth;
      if (depth == 2 && c == '{' && lastRootKey == "\"printers\"") inPrinters = true;
    } else if (c == '}' || c == ']') {
      if (depth == 2) inPrinters = false;
      --depth;
    } else if (c == '"') {
      const qsizetype start = i;
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\') ++i;
      }
      const QByteArray token = text.mid(start, i - start + 1);
      qsizetype next = i + 1;
      while (next < text.size() && QByteArrayView(" \t\r\n").contains(text[next])) ++next;
      if (next >= text.size() || text[next] != ':') continue;  // a value, not a name
      if (depth == 1) lastRootKey = token;
      if (depth == 2 && inPrinters)
        names << QJsonDocument::fromJson("[" + token + "]").array().at(0).toString();
    }
  }
  return names;
}

// The file's object, or an empty one when there is no file. Throws ProfileError.
QJsonObject ReadRoot(const std::string& path) {
  std::optional<std::string> bytes;
  try {
    bytes = ts::ReadSettingsFile(path, "the printer profiles");
  } catch (const ts::SettingsFileError& e) {
    throw ProfileError(e.what());
  }
  if (!bytes) return {};
  const QByteArray text = QByteArray::fromStdString(*bytes);
  QJsonParseError err;
  const QJsonDocument doc = QJsonDocument::fromJson(text, &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject() ||
      (doc.object().contains("printers") && !doc.object()["printers"].isObject())) {
    throw ProfileError("The printer profiles " + path + " are not a valid profile file.");
  }
  // Names match without regard to case: two entries that match one name are one too many.
  QSet<QString> seen;
  for (const QString& name : PrinterNamesAsWritten(text)) {
    if (!seen.contains(name.toCaseFolded())) {
      seen.insert(name.toCaseFolded());
      continue;
    }
    throw ProfileError("The printer profiles " + path + " name printer \"" + name.toStdString() +
                       "\" twice.");
  }
  return doc.object();
}

// A number as it was read: the shortest text that reads back as the same value.
std::string NumberText(double x) {
  char text[64];
  const auto r = std::to_chars(text, text + sizeof text, x);
  return std::string(text, r.ptr);
}

// A number field of printer `printer`'s entry: `fallback` when absent; throws when present but
// not a finite number from `min` to `max`.
double Field(const QJsonObject& o, const char* key, double fallback, double min, double max,
             const std::string& printer, const std::string& path) {
  if (!o.contains(key)) return fallback;
  const QJsonValue v = o[key];
  const std::string where =
      "The printer profiles " + path + ": printer \"" + printer + "\": " + key;
  if (!v.isDouble() || !std::isfinite(v.toDouble()))
    throw ProfileError(where + " is not a number.");
  const double x = v.toDouble();
  if (x < min || x > max) {
    throw ProfileError(where + " " + NumberText(x) + " is outside " +
                       QString::number(min).toStdString() + " to " +
                       QString::number(max).toStdString() + ".");
  }
  return x;
}

PrintCorrection ReadEntry(const QString& printer, const QJsonValue& v, const std::string& path) {
  const std::string name = printer.toStdString();
  if (!v.isObject()) {
    throw ProfileError("The printer profiles " + path + ": printer \"" + name +
                       "\": the entry is not an object.");
  }
  const QJsonObject o = v.toObject();
  return {Field(o, "offset_h", 0, -kMaxOffsetMm, kMaxOffsetMm, name, path),
          Field(o, "offset_v", 0, -kMaxOffsetMm, kMaxOffsetMm, name, path),
          Field(o, "scale_x", 1, kMinScale, kMaxScale, name, path),
          Field(o, "scale_y", 1, kMinScale, kMaxScale, name, path)};
}

void CheckDistance(double mm, const char* what) {
  if (!std::isfinite(mm) || mm < -100 || mm > 500) {
    throw std::invalid_argument(std::string(what) + " must be a distance from -100 to 500 mm.");
  }
}

// The factor a of one axis: measured ruler length over its nominal length, or 1.
double Factor(const std::optional<double>& ruler, double nominal, const char* what) {
  if (!ruler) return 1;
  if (!std::isfinite(*ruler) || *ruler < nominal / 2 || *ruler > nominal * 2) {
    throw std::invalid_argument(std::string(what) + " must be between half and twice its " +
                                std::to_string(static_cast<int>(nominal)) + " mm.");
  }
  return *ruler / nominal;
}

struct Axis {
  double offset;
  double scale;
};

Axis SolveAxis(double oldOffset, double oldScale, double distance, double a) {
  const double b = distance - kCalibrationLineMm * a;
  const double k = a / oldScale;
  return {oldOffset + b / k, oldScale / a};
}

}  // namespace

std::string DefaultProfilePath() {
  // A relative XDG_CONFIG_HOME is ignored: only an absolute path names a configuration folder.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/pagina/printers.json";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config/pagina/printers.json";
  throw ProfileError(
      "Neither XDG_CONFIG_HOME nor HOME is set to a full path, so there is no place for printer "
      "profiles.");
}

std::map<std::string, PrintCorrection> ProfileStore::All() const {
  const QJsonObject printers = ReadRoot(path_)["printers"].toObject();
  std::map<std::string, PrintCorrection> out;
  for (auto it = printers.begin(); it != printers.end(); ++it) {
    out[it.key().toStdString()] = ReadEntry(it.key(), it.value(), path_);
  }
  return out;
}

std::optional<PrintCorrection> ProfileStore::Find(const std::string& printer) const {
  const QJsonObject printers = ReadRoot(path_)["printers"].toObject();
  for (auto it = printers.begin(); it != printers.end(); ++it) {
    if (it.key().compare(QString::fromStdString(printer), Qt::CaseInsensitive) == 0) {
      return ReadEntry(it.key(), it.value(), path_);
    }
  }
  return std::nullopt;
}

void ProfileStore::Save(const std::string& printer, const PrintCorrection& c) const {
  QJsonObject root = ReadRoot(path_);
  QJsonObject printers = root["printers"].toObject();
  // Every entry is checked first: a file with a wrong entry, another printer's included, is
  // left as it is for the user to mend.
  for (auto it = printers.begin(); it != printers.end(); ++it)
    ReadEntry(it.key(), it.value(), path_);
  for (const QString& key : printers.keys()) {
    if (key.compare(QString::fromStdString(printer), Qt::CaseInsensitive) == 0)
      printers.remove(key);
  }
  printers[QString::fromStdString(printer)] = QJsonObject{{"offset_h", c.OffsetHmm},
                                                          {"offset_v", c.OffsetVmm},
                                                          {"scale_x", c.ScaleX},
                                                          {"scale_y", c.ScaleY}};
  root["printers"] = printers;
  try {
    // The profiles' folder and the configuration folder above it are made when missing, never
    // the folder they belong in (a home folder that does not exist stays so).
    const QFileInfo file(QString::fromStdString(ts::ResolveSaveTarget(path_)));
    const QDir folder = file.absoluteDir();
    const QString base = QFileInfo(folder.absolutePath()).absolutePath() + "/..";
    if (!folder.exists() && !QFileInfo(QDir::cleanPath(base)).isDir()) {
      throw ProfileError("Cannot save the printer profiles " + path_ + ": the folder " +
                         QDir::cleanPath(base).toStdString() + " does not exist.");
    }
    QDir().mkpath(folder.absolutePath());
    ts::ReplaceFileContents(path_, QJsonDocument(root).toJson().toStdString(),
                            "the printer profiles");
  } catch (const ts::FileReplaceError& e) {
    throw ProfileError(e.what());
  }
}

PrintCorrection ComputeCalibration(const PrintCorrection& printedWith,
                                   const CalibrationReading& reading) {
  CheckDistance(reading.LeftMm, "The left distance");
  CheckDistance(reading.TopMm, "The top distance");
  const double ax =
      Factor(reading.HorizontalRulerMm, kHorizontalRulerMm, "The horizontal ruler's length");
  const double ay =
      Factor(reading.VerticalRulerMm, kVerticalRulerMm, "The vertical ruler's length");
  const Axis x = SolveAxis(printedWith.OffsetHmm, printedWith.ScaleX, reading.LeftMm, ax);
  const Axis y = SolveAxis(printedWith.OffsetVmm, printedWith.ScaleY, reading.TopMm, ay);
  for (const Axis& axis : {x, y}) {
    if (!(std::abs(axis.offset) <= kMaxOffsetMm) ||
        !(axis.scale >= kMinScale && axis.scale <= kMaxScale)) {
      throw std::invalid_argument(
          "These readings would need a correction beyond what a print accepts (offsets up to " +
          QString::number(kMaxOffsetMm).toStdString() + " mm, scales from " +
          QString::number(kMinScale).toStdString() + " to " +
          QString::number(kMaxScale).toStdString() + "); measure the page again.");
    }
  }
  return {x.offset, y.offset, x.scale, y.scale};
}

}  // namespace pagina
