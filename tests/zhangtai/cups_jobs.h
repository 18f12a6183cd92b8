// What CUPS itself says of a finished print job: its name, as a print server's page log and
// `lpstat -W completed` know it, asked with libcups (the default server, or the one `http` is
// connected to).
#pragma once

#include <cups/cups.h>

#include <QRegularExpression>
#include <QString>
#include <QThread>
#include <optional>

namespace print_testing {

// The number of the job whose PDF cups-pdf wrote as `pdf` ("…job_N.pdf"), or 0.
inline int JobOfPdf(const QString& pdf) {
  const auto m = QRegularExpression(R"(job_(\d+)\.pdf$)").match(pdf);
  return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The name of completed job `id` of `queue`, or nothing when the server lists no such job
// within 30 s (the backend may still be ending when its PDF is whole).
inline std::optional<QString> CompletedJobName(const char* queue, int id,
                                               http_t* http = CUPS_HTTP_DEFAULT) {
  for (int attempt = 0; attempt < 300; ++attempt) {
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(http, &jobs, queue, 0, CUPS_WHICHJOBS_COMPLETED);
    std::optional<QString> name;
    for (int i = 0; i < n; ++i) {
      if (jobs[i].id == id) name = QString::fromUtf8(jobs[i].title ? jobs[i].title : "");
    }
    cupsFreeJobs(n, jobs);
    if (name) return name;
    QThread::msleep(100);
  }
  return std::nullopt;
}

}  // namespace print_testing
