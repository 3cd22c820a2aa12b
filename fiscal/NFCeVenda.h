#pragma once
// The NFC-e rows of one sale as both NFC-e screens (fiscal manager and
// eNotas) work with them: the list, the pending row, a new row and whether
// an authorised NFC-e still waits for the sale's stock movement.
#include <QList>
#include <QString>
#include <functional>
#include <initializer_list>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TfrmSimples;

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

// ---- what both NFC-e screens are built of

// The columns both lists open with; a screen may add its own after them.
enum ColunaNFCe {
    colNFCeVenda,
    colNFCeStatus,
    colNFCeNumero,
    colNFCeSerie,
    colNFCeChave,
    colNFCeProxima
};

struct BotaoNFCe {
    const char* nome;
    QString texto;
    QPushButton** destino;
    std::function<void()> clique; // run as the screen's event
};
struct TelaNFCe {
    QLabel* titulo;
    QTreeWidget* lista;
};
// Lays `tela` out as both screens are: the title, the list of the sale's
// rows (the shared columns, then `extras`, with their widths) and a row of
// buttons in the order given, each wired to its click.
TelaNFCe MontaTelaNFCe(TfrmSimples* tela, const QStringList& extras,
                       std::initializer_list<int> larguras,
                       std::initializer_list<BotaoNFCe> botoes);
// A list row with the shared columns: the sale, the situation (with the row's
// key and situation as data), the number, `serie` as shown, the access key.
QTreeWidgetItem* ItemNFCe(QTreeWidget* lista, const LinhaNFCe& l, const QString& serie);

} // namespace fiscal
