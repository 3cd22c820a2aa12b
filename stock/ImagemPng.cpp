/*
 * Converts between PNG bytes and QImage. Decodifica orders its checks so that the pixel decoder
 * runs last, after emptiness, byte count, signature and header dimensions have passed; Codifica
 * writes through an in-memory buffer and gives an empty array for a null image or a failed save.
 */
#include "ImagemPng.h"

#include <QBuffer>
#include <QImageReader>

namespace imagempng {

QImage Decodifica(const QByteArray& dados, QString& erro) {
    static const QByteArray assinatura("\x89PNG\r\n\x1a\n", 8);
    if (dados.isEmpty()) {
        erro = QStringLiteral("Imagem vazia.");
        return {};
    }
    if (dados.size() > MaxBytes) {
        erro = QStringLiteral("Imagem maior que %1 MB.").arg(MaxBytes / (1024 * 1024));
        return {};
    }
    if (!dados.startsWith(assinatura)) {
        erro = QStringLiteral("O arquivo não é uma imagem PNG.");
        return {};
    }
    QByteArray copia = dados;
    QBuffer buffer(&copia);
    buffer.open(QIODevice::ReadOnly);
    QImageReader leitor(&buffer, "png");
    leitor.setDecideFormatFromContent(false);
    // The limit counts megabytes and holds for the whole process. At four bytes a pixel, 8000 x
    // 8000 needs 256,000,000 bytes, about 244 MB, so the largest accepted side still fits.
    leitor.setAllocationLimit(256);
    const QSize tamanho = leitor.size();
    if (!tamanho.isValid() || tamanho.width() > MaxLado || tamanho.height() > MaxLado) {
        erro = QStringLiteral("Dimensões da imagem inválidas.");
        return {};
    }
    QImage imagem;
    if (!leitor.read(&imagem) || imagem.isNull()) {
        erro = QStringLiteral("Imagem PNG inválida: %1").arg(leitor.errorString());
        return {};
    }
    return imagem;
}

QByteArray Codifica(const QImage& imagem) {
    QByteArray dados;
    QBuffer b(&dados);
    b.open(QIODevice::WriteOnly);
    if (imagem.isNull() || !imagem.save(&b, "PNG")) return {};
    return dados;
}

} // namespace imagempng
