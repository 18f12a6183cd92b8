// Design view figures, printed as `name: value` lines:
//   drag_step_ms_zoom100, drag_step_ms_zoom1000   one drag step (move of the dragged area,
//       its layout and the redraw) on a 40-area template with a background, in a 1046 x 494
//       view, averaged over many steps;
//   view_peak_mb_zoom100, view_peak_mb_zoom1000   the process's peak resident memory after
//       loading, zooming and dragging, each measured in a fresh child process;
//   view_peak_mb_zoom1000_vs_zoom100              their ratio;
//   nudge_ms_big_background   one arrow-key nudge as the designer makes it (undo checkpoint,
//       the selected area moved 0.1 mm, the redraw, the area list for the panels) on the
//       40-area template with a 4800 x 1600 background picture, averaged over many nudges.
#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "designer/design_document_impl.h"
#include "designer/uShowFrame.h"
#include "template/sample_template.h"
#include "template/template_file.h"

namespace {

using pagina::TShowFrame;

// The sample cheque with its background, grown to 40 areas (copies of its areas moved down a
// little and filled with values).
std::string WriteFortyAreaTemplate(const QTemporaryDir& dir, int pictureWidth = 1920,
                                   int pictureHeight = 640) {
  pagina::TTemplate t =
      pagina::SampleChequeTemplate(pagina::SampleChequeJpeg(pictureWidth, pictureHeight, 40));
  t.IsDrawBack = true;
  const size_t base = t.Areas.size();
  for (size_t i = 0; t.Areas.size() < 40; ++i) {
    auto copy = std::make_unique<pagina::TArea>(*t.Areas[i % base]);
    copy->ID += "_" + std::to_string(i);
    copy->Top = std::min(copy->Top + 1.0 + (i % 5), t.Height - copy->Height - 0.5);
    t.Areas.push_back(std::move(copy));
  }
  const std::string path = dir.filePath("forty.tpl").toStdString();
  pagina::SaveTemplateFile(t, path);
  return path;
}

void FillValues(TShowFrame& view) {
  const char* values[] = {"20261212",
                          "北京某某贸易有限公司",
                          "中国工商银行北京分行",
                          "6222020200112233",
                          "人民币壹拾贰万叁仟肆佰伍拾陆元柒角捌分整",
                          "123456.78",
                          "货款及运费 payment for invoice 2026-118",
                          "5821930467120938"};
  int i = 0;
  for (const auto& area : view.CurrentTemplate()->Areas) {
    view.SetValue(area->ID, values[i++ % 8]);
  }
}

// Loads, zooms, selects the payee area and scrolls it into view. Returns its centre in image
// pixels.
QPoint Prepare(TShowFrame& view, const std::string& path, int zoom) {
  view.LoadTemplate(path, "");
  FillValues(view);
  view.CanModify = true;
  while (view.Zoom < zoom) view.ZoomStep(1);
  const pagina::TArea& payee = *view.CurrentTemplate()->Areas[1];
  const pagina::TPixelRect r = view.AreaRect(payee);
  const QPoint centre((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  view.horizontalScrollBar()->setValue(centre.x() - view.viewport()->width() / 2);
  view.verticalScrollBar()->setValue(centre.y() - view.viewport()->height() / 2);
  view.Image1MouseDown(0, centre.x(), centre.y());
  view.Image1MouseUp(0, centre.x(), centre.y());
  view.Image1MouseMove(0, centre.x(), centre.y());  // hover: the move zone
  view.Image1MouseDown(0, centre.x(), centre.y());
  return centre;
}

double DragStepMs(TShowFrame& view, QPoint centre, int steps) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < steps; ++i) {
    view.Image1MouseMove(0, centre.x() + (i % 2 == 0 ? 1 : 0), centre.y());
  }
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / steps;
}

long PeakKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

// A 1046 x 494 view and the 40-area template file it loads.
struct BenchView {
  BenchView() : path(WriteFortyAreaTemplate(dir)) {
    view.resize(1046, 494);
    view.show();
  }
  QTemporaryDir dir;
  std::string path;
  TShowFrame view;
};

// Runs in a child: prepares the view at `zoom`, drags, and writes its peak memory in kB.
int MemoryChild(int argc, char** argv, int zoom, int fd) {
  QApplication app(argc, argv);
  BenchView bench;
  const QPoint centre = Prepare(bench.view, bench.path, zoom);
  DragStepMs(bench.view, centre, 20);
  bench.view.Image1()->repaint();
  const long kb = PeakKb();
  return write(fd, &kb, sizeof kb) == sizeof kb ? 0 : 1;
}

double PeakMbInChild(int argc, char** argv, int zoom) {
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeFd[0]);
    _exit(MemoryChild(argc, argv, zoom, pipeFd[1]));
  }
  close(pipeFd[1]);
  long kb = 0;
  const bool got = read(pipeFd[0], &kb, sizeof kb) == sizeof kb;
  close(pipeFd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return got ? kb / 1024.0 : -1;
}

double NudgeMs(int steps) {
  QTemporaryDir dir;
  const std::string path = WriteFortyAreaTemplate(dir, 4800, 1600);
  TShowFrame view;
  view.resize(1046, 494);
  view.show();
  pagina::TDesignDocument doc(view);
  view.LoadTemplate(path, "");
  FillValues(view);
  doc.ResetHistory();
  doc.SelectIndex(1);
  pagina::TArea& area = *view.CurrentTemplate()->Areas[1];
  auto nudge = [&](int i) {
    doc.Checkpoint("Nudge", true);
    area.Left += i % 2 == 0 ? 0.1 : -0.1;  // what MoveSelectedArea does, then its redraw
    view.Redraw();
    (void)doc.Areas();
  };
  for (int i = 0; i < 5; ++i) nudge(i);  // warm caches (fonts, decoded picture)
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < steps; ++i) nudge(i);
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / steps;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Memory first, in fresh processes, before this process has grown.
  const double mb100 = PeakMbInChild(argc, argv, 100);
  const double mb1000 = PeakMbInChild(argc, argv, 1000);

  QApplication app(argc, argv);
  BenchView bench;
  QPoint centre = Prepare(bench.view, bench.path, 100);
  DragStepMs(bench.view, centre, 10);  // warm caches (fonts, decoded picture)
  const double ms100 = DragStepMs(bench.view, centre, 200);
  centre = Prepare(bench.view, bench.path, 1000);
  DragStepMs(bench.view, centre, 10);
  const double ms1000 = DragStepMs(bench.view, centre, 200);

  const double nudge = NudgeMs(200);

  std::printf("drag_step_ms_zoom100: %.3f\n", ms100);
  std::printf("drag_step_ms_zoom1000: %.3f\n", ms1000);
  std::printf("view_peak_mb_zoom100: %.1f\n", mb100);
  std::printf("view_peak_mb_zoom1000: %.1f\n", mb1000);
  std::printf("nudge_ms_big_background: %.3f\n", nudge);
  std::printf("view_peak_mb_zoom1000_vs_zoom100: %.3f\n", mb100 > 0 ? mb1000 / mb100 : -1.0);
  return 0;
}
