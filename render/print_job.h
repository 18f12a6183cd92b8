// Printing: a filled template as one print job, and the calibration page with its two
// millimetre rulers. Both set the printer up first (printer_setup.h).
//
// Threading: GUI thread only; the control facade holds its lock for the whole call.
#pragma once

#include <string>

#include "common/codepage.h"
#include "template/model.h"

namespace pagina {

// Prints one copy of the template's values (and its background when IsPrintBack) as one
// job: SetupPrinter(printerName, landscape, offsets); a print bitmap of the form's size at
// the printer's resolution; in landscape the placement shifts the form (alLeft: to the
// bottom of the page; alCenter: to the right end, centred vertically; alRight: none); then
// each printing area with a value at its millimetre rectangle moved by the origin, with its
// stored lines and its font height scaled by the print bitmap's height over LayoutBitmap's.
// Nothing happens when tmpl is null. Throws ts::print::PrintError when no printer is
// installed or the job cannot be started or is refused; a job that fails midway is aborted
// (nothing is printed) and the error is thrown. The job carries `jobTitle` (UTF-8) as its
// name in the printer's queue, so that a print server's page log shows what was printed;
// empty: the library's own name, "Pagina".
void PrintTemplate(const TTemplate* tmpl, const AnsiString& printerName, bool landscape,
                   TxAlign placement, double offsetHmm, double offsetVmm,
                   const std::string& jobTitle = {});

// SetupPrinter(printerName, landscape, offsets), then prints the calibration page: a
// vertical line 10 mm from the form's left edge with an 80 mm scale and a horizontal line
// 10 mm below its top edge with a 200 mm scale, centimetre numbers, and the captions that
// ask the user to measure each line's distance from the paper edge. Throws as PrintTemplate.
void PrintCalibrationPage(const AnsiString& printerName, bool landscape, double offsetHmm,
                          double offsetVmm);

}  // namespace pagina
