#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

namespace imagempng {

// The largest picture accepted: bytes and pixels per side.
constexpr qint64 MaxBytes = 10 * 1024 * 1024;
constexpr int MaxLado = 8000;

// Decodes bytes that must be a PNG image: the signature is checked, the size
// is read from the header and bounded before any pixel is decoded, and the
// decoder's memory is capped. A null image, with the reason in `erro`, for
// anything else.
QImage Decodifica(const QByteArray& dados, QString& erro);
// The image written again as PNG (what is stored: no chunk of the original file survives).
QByteArray Codifica(const QImage& imagem);

} // namespace imagempng
