// Calibration profiles: the JSON store and the calibration arithmetic.
#include "render/calibration_profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstdlib>

#include "common/file_replace.h"

namespace pagina {
namespace {

// The file's object, or an empty one when there is no file. Throws ProfileError.
QJsonObject ReadRoot(const std::string& path) {
  QFile f(QString::fromStdString(path));
  if (!f.exists()) return {};
  if (!f.open(QIODevice::ReadOnly))
    throw ProfileError("Cannot read the printer profiles " + path + ".");
  QJsonParseError err;
  const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject() ||
      (doc.object().contains("printers") && !doc.object()["printers"].isObject())) {
    throw ProfileError("The printer profiles " + path + " are not a valid profile file.");
  }
  return doc.object();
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
    throw ProfileError(where + " " + QString::number(x).toStdString() + " is outside " +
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
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && *xdg != '\0') return std::string(xdg) + "/pagina/printers.json";
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return std::string(home) + "/.config/pagina/printers.json";
  throw ProfileError(
      "Neither XDG_CONFIG_HOME nor HOME is set, so there is no place for printer profiles.");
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
    QDir().mkpath(QFileInfo(QString::fromStdString(ts::ResolveSaveTarget(path_))).absolutePath());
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
