// Figures of batch printing, printed as `name: value` lines:
//   batch_100_bills_s        100 rows of the sample cheque (background picture printed) read
//                            from CSV, checked (identifiers, fit, glyphs) and printed as one
//                            job into the virtual PDF printer at 600 dpi (median of 3 runs)
//   batch_spool_mb_per_bill  the size of that job's PDF divided by the number of bills
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gdi/gui.h"
#include "render/batch.h"
#include "render/printer_setup.h"
#include "template/sample_template.h"

namespace {

using namespace pagina;

constexpr int kBills = 100;

// A batch file of `n` cheques with different values in every printed area.
std::string ChequeCsv(int n) {
  std::string csv = "date,payee,bankname,account,amountwords,amount,purpose\n";
  for (int i = 0; i < n; ++i) {
    const std::string k = std::to_string(i);
    csv += "二〇二六年十二月" + std::to_string(i % 9 + 1) + "日,北京某某贸易有限公司第" + k +
           "分公司,中国工商银行北京分行营业部," + std::to_string(6222000000000LL + i * 7919LL) +
           ",人民币壹拾贰万叁仟肆佰伍拾陆元整," + std::to_string(100000 + i * 37) + "." +
           std::to_string(10 + i % 90) + ",\"货款, 运费 " + k + "\"\n";
  }
  return csv;
}

}  // namespace

int main() {
  ts::gdi::EnsureGuiApplication();
  const std::string csv = ChequeCsv(kBills);
  QTemporaryDir dir;
  const std::string pdf = dir.filePath("batch.pdf").toStdString();
  std::vector<double> seconds;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    ts::print::Printers().Use(ts::print::MakePdfPrinter(pdf, 600));
    TTemplate t = SampleChequeTemplate();
    t.IsPrintBack = true;
    PrepareLayoutAfterLoad(t);
    const BillTable table = ParseBillCsv(csv);
    CheckBillIds(table, t);
    size_t findings = 0;
    for (size_t r = 0; r < table.Rows.size(); ++r)
      findings += FillAndCheckBill(t, RowValues(table, r)).size();
    for (auto& a : t.Areas) a->Value.clear();
    PrintBills(t, table, "", false, alLeft, {});
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (findings != 0)
      std::fprintf(stderr, "batch_bench: %zu areas overflow or hold unprintable characters\n",
                   findings);
  }
  std::sort(seconds.begin(), seconds.end());
  const double bytes = static_cast<double>(QFileInfo(QString::fromStdString(pdf)).size());
  std::printf("batch_100_bills_s: %.3f\n", seconds[1]);
  std::printf("batch_spool_mb_per_bill: %.4f\n", bytes / kBills / 1e6);
  return 0;
}
