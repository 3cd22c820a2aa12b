/*
 * Reads and creates the NFC-e rows of a sale and builds the screen that shows them. NFCeDaVenda
 * turns the joined tables into LinhaNFCe values, and ItemNFCe places each one in the list that
 * MontaTelaNFCe laid out. GeraNFCe adds a row through a stored procedure, while NFCePendente and
 * NFCeSemMovimento answer yes-or-no questions with a single query. Database work uses the
 * application's shared connection and Local. The column order in ColunaNFCe ties the headers to
 * the items and must stay the same in both.
 */
#include "NFCeVenda.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ufrmSimples.h"
#include "manager/CancelamentoFiscal.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fiscal {

// The inner join on the NFC-e table makes a sale without rows return an empty list, while the left
// join on the situation keeps rows that have none yet. Numbers are stored as text, so ordering by
// length first puts "100" before "99", which plain text order would reverse. Rows without a number
// count as length 0 and come last; equal numbers fall back to the highest idNFC.
QList<LinhaNFCe> NFCeDaVenda(int idVenda) {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral(
            "SELECT V.idVenda, V.cdVenda, N.idNFC, N.cdNFC, N.chNFC, N.cdSerie, "
            "COALESCE(S.idSituacaoNFe, 0) AS idSituacao, "
            "       COALESCE(S.nmSituacaoNFe, 'PENDENTE') AS nmSituacao, L.dsIdEmpresaENotas, "
            "N.dsIDNota "
            "FROM tbgVenda V "
            "INNER JOIN fisNotaFiscalConsumidor N ON N.idVenda = V.idVenda "
            "LEFT JOIN fisSituacaoNFe S ON S.idSituacaoNFe = N.idSituacao "
            "INNER JOIN tbgLoja L ON L.idLoja = V.idLoja "
            "WHERE V.idVenda = :v "
            "ORDER BY COALESCE(LENGTH(N.cdNFC), 0) DESC, N.cdNFC DESC, N.idNFC DESC"));
    q.ParamByName(QStringLiteral("v")).Value = idVenda;
    Local->AbreConexao(q);
    QList<LinhaNFCe> linhas;
    for (; !q.Eof(); q.Next()) {
        LinhaNFCe l;
        l.idNFC = q.FieldByName(QStringLiteral("idNFC")).AsInteger();
        l.cdVenda = q.FieldByName(QStringLiteral("cdVenda")).AsString();
        l.idSituacao = q.FieldByName(QStringLiteral("idSituacao")).AsInteger();
        l.nmSituacao = q.FieldByName(QStringLiteral("nmSituacao")).AsString();
        l.cdNFC = q.FieldByName(QStringLiteral("cdNFC")).AsString();
        l.cdSerie = q.FieldByName(QStringLiteral("cdSerie")).AsString();
        l.chNFC = q.FieldByName(QStringLiteral("chNFC")).AsString();
        l.dsIdEmpresaENotas = q.FieldByName(QStringLiteral("dsIdEmpresaENotas")).AsString();
        l.dsIDNota = q.FieldByName(QStringLiteral("dsIDNota")).AsString();
        linhas << l;
    }
    return linhas;
}

// Tests the column itself for NULL, the state that NFCeDaVenda reports as situation 0, "PENDENTE".
bool NFCePendente(int idVenda) {
    return Local->Volte(QStringLiteral("SELECT COUNT(*) AS qt FROM fisNotaFiscalConsumidor WHERE "
                                       "idVenda = :v AND idSituacao IS NULL"),
                        QStringLiteral("qt"), {{QStringLiteral("v"), idVenda}}, 0)
                   .toInt() > 0;
}

bool GeraNFCe(int idVenda, int idLoja) {
    db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPIfisNotaFiscalConsumidor"));
    // The procedure may hand a key back here, but it is not read; the new row is found by loading
    // the list again.
    sp.ParamByName(QStringLiteral("@idNFC")).Direction = db::ParamDirection::InputOutput;
    sp.ParamByName(QStringLiteral("@idVenda")).Value = idVenda;
    sp.ParamByName(QStringLiteral("@idLoja")).Value = idLoja;
    sp.ParamByName(QStringLiteral("@cdSerie")).Value = SerieNFCe;
    sp.ParamByName(QStringLiteral("@idCFOP")).Value = CFOPNFCe;
    sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
    sp.ExecProc();
    // Success is what the procedure reports, so a call that ran without an exception can still
    // give false.
    return sp.Sucesso();
}

// Both conditions are answered by one statement, so they describe the same moment. A sale with an
// authorised row and no movement gives 1; once a movement exists, or while no row has situation 1,
// it gives 0. The sale id is bound twice, as v1 and v2.
bool NFCeSemMovimento(int idVenda) {
    return Local->Volte(QStringLiteral(
                                "SELECT CASE WHEN EXISTS (SELECT 1 FROM fisNotaFiscalConsumidor N "
                                "WHERE N.idVenda = :v1 AND N.idSituacao = 1) "
                                "             AND NOT EXISTS (SELECT 1 FROM estMovimento M WHERE "
                                "M.idVenda = :v2) THEN 1 ELSE 0 END AS flPendente"),
                        QStringLiteral("flPendente"),
                        {{QStringLiteral("v1"), idVenda}, {QStringLiteral("v2"), idVenda}}, 0)
                   .toInt() == 1;
}

TelaNFCe MontaTelaNFCe(TfrmSimples* tela, const QStringList& extras,
                       std::initializer_list<int> larguras,
                       std::initializer_list<BotaoNFCe> botoes) {
    tela->setWindowTitle(QStringLiteral("SEFAZ - Emissão Fiscal"));
    TelaNFCe t;
    t.titulo =
            TituloFiscal(tela, QStringLiteral("EMISSÃO DA NOTA FISCAL DO CONSUMIDOR ELETRÔNICA"));

    t.lista = new QTreeWidget(tela);
    t.lista->setObjectName(QStringLiteral("lsvEmissoes"));
    t.lista->setRootIsDecorated(false);
    t.lista->setSelectionMode(QAbstractItemView::SingleSelection);
    // These labels follow ColunaNFCe one for one, so the first of the extras lands at index
    // colNFCeProxima, which is 5.
    t.lista->setHeaderLabels(QStringList{QStringLiteral("Venda"), QStringLiteral("Status"),
                                         QStringLiteral("Nº NFCe"), QStringLiteral("Série"),
                                         QStringLiteral("Chave NFCe")} +
                             extras);
    // Widths are matched to columns from the left; columns beyond the last width given keep Qt's
    // default.
    int coluna = 0;
    for (int largura : larguras) t.lista->setColumnWidth(coluna++, largura);

    auto* linha = new QHBoxLayout;
    for (const BotaoNFCe& b : botoes) {
        auto* botao = new QPushButton(b.texto, tela);
        botao->setObjectName(QString::fromLatin1(b.nome));
        // In a dialog Qt would otherwise let the Enter key press one of these buttons.
        botao->setAutoDefault(false);
        linha->addWidget(botao);
        *b.destino = botao;
        // The click handler is copied because the button descriptions are gone by the time the
        // user clicks. Using the screen as context ends the connection when it is destroyed, and
        // Evento runs the handler as one of the screen's events.
        QObject::connect(botao, &QPushButton::clicked, tela,
                         [tela, clique = b.clique] { tela->Evento(clique); });
    }
    auto* lay = new QVBoxLayout(tela);
    lay->addWidget(t.titulo);
    lay->addWidget(t.lista, 1);
    lay->addLayout(linha);
    return t;
}

// The list given as parent appends the item and owns it, so the caller must not delete it
// separately. The row key is read back from Qt::UserRole of the sale column and the situation from
// the same role of the status column. The series comes as its own argument, so the text shown can
// differ from l.cdSerie.
QTreeWidgetItem* ItemNFCe(QTreeWidget* lista, const LinhaNFCe& l, const QString& serie) {
    auto* it = new QTreeWidgetItem(lista);
    it->setText(colNFCeVenda, l.cdVenda);
    it->setData(colNFCeVenda, Qt::UserRole, l.idNFC);
    it->setText(colNFCeStatus, l.nmSituacao);
    it->setData(colNFCeStatus, Qt::UserRole, l.idSituacao);
    it->setText(colNFCeNumero, l.cdNFC);
    it->setText(colNFCeSerie, serie);
    it->setText(colNFCeChave, l.chNFC);
    return it;
}

} // namespace fiscal
