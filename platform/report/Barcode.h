#pragma once
// Barcodes and QR codes through libzint, kept as vector shapes so they print
// sharp at any resolution.
#include "Document.h"

namespace report {

// Null (with `error` set) when zint refuses the data, such as letters in an
// Interleaved 2 of 5 code or an EAN-13 whose check digit is wrong.
std::shared_ptr<const BarcodeShape> encodeBarcode(BarcodeType type, const QString& data,
                                                  bool showText, QString* error);

} // namespace report
