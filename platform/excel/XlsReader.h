#pragma once
// The program's side of the .xls reading process (xls/XlsReaderMain.cpp).
#include "Workbook.h"

#include <QByteArray>

namespace excel {

// The workbook the process described in `frames` (XlsFrames.h), checked
// frame by frame: a frame out of place, a length past the end, a cell outside
// a sheet's limits, text that is not UTF-8, a date that is none or counts
// that do not add up refuse the whole file, as does an error the process
// reported. Throws ExcelError naming `path`.
Workbook workbookFromXlsFrames(const QString& path, const QByteArray& frames);

} // namespace excel
