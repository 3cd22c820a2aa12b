#pragma once
// The NFC-e rows of one sale as both NFC-e screens (fiscal manager and
// eNotas) work with them: the list, the pending row, a new row and whether
// an authorised NFC-e still waits for the sale's stock movement.
#include <QList>
#include <QString>

namespace fiscal {

// The CFOP (fisCFOP key) and series a new NFC-e row of a sale is made with.
inline constexpr int CFOPNFCe = 261;
inline const QString SerieNFCe = QStringLiteral("1");

struct LinhaNFCe {
    int idNFC = 0;
    QString cdVenda;
    // The situation (0 when none, shown as "PENDENTE") and its name.
    int idSituacao = 0;
    QString nmSituacao;
    QString cdNFC, cdSerie, chNFC;
    QString dsIdEmpresaENotas, dsIDNota;
};

// The sale's rows, highest number first (numbers compared as numbers).
QList<LinhaNFCe> NFCeDaVenda(int idVenda);
// Whether the sale has a row without situation yet.
bool NFCePendente(int idVenda);
// A new pending row of the sale (SPIfisNotaFiscalConsumidor); true when made.
bool GeraNFCe(int idVenda, int idLoja);
// Whether the sale has an authorised NFC-e and no stock movement yet.
bool NFCeSemMovimento(int idVenda);

} // namespace fiscal
