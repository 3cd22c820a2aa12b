/*
 * Shows the history entries of a single supplier note in a read-only list. The caller sets idNota
 * before showing the form; FormShow then runs the query and fills the list, so showing the form
 * again reads the entries afresh.
 */
#include "ufrmHistoricoNotaFiscal.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Query.h"

#include <QTreeWidget>
#include <QVBoxLayout>

TfrmHistoricoNotaFiscal::TfrmHistoricoNotaFiscal(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmHistoricoNotaFiscal"));
    setWindowTitle(QStringLiteral("Histórico"));
    auto* layout = new QVBoxLayout(this);
    lsvHistorico = NovaLista(this, "lsvHistorico",
                             {QStringLiteral("Nota Fiscal"), QStringLiteral("Mensagem"),
                              QStringLiteral("Data"), QStringLiteral("Usuário")});
    layout->addWidget(lsvHistorico);
    resize(720, 320);
}

void TfrmHistoricoNotaFiscal::FormShow() {
    TfrmSimples::FormShow();
    MontaHistorico();
}

void TfrmHistoricoNotaFiscal::MontaHistorico() {
    db::Query qry(DM->ADOConnection1);
    // The note is joined only for its number. The user comes through a left join, so an entry
    // whose user has no match still appears in the list. No order is asked for, so the rows stand
    // as the database returns them.
    qry.SQL.setText(QStringLiteral("SELECT N.cdNota, H.dsHistorico, H.dtRegistro, U.NomeEUsuario "
                                   "FROM fisHistoricoNotaFiscal H "
                                   "JOIN fisNotaFiscal N ON N.idNota = H.idNota "
                                   "LEFT JOIN vwUsuario U ON U.idUsuario = H.idUsuario "
                                   "WHERE H.idNota = :n"));
    qry.ParamByName(QStringLiteral("n")).Value = idNota;
    Local->AbreConexao(qry);
    // Emptied first, since the form can be shown more than once and the rows would otherwise pile
    // up.
    lsvHistorico->clear();
    for (qry.First(); !qry.Eof(); qry.Next()) {
        auto* item = new QTreeWidgetItem(lsvHistorico);
        item->setText(0, qry.FieldByName(QStringLiteral("cdNota")).AsString());
        item->setText(1, qry.FieldByName(QStringLiteral("dsHistorico")).AsString());
        item->setText(2, qry.FieldByName(QStringLiteral("dtRegistro"))
                                 .AsDateTime()
                                 .toString(QStringLiteral("dd/MM/yyyy HH:mm")));
        item->setText(3, qry.FieldByName(QStringLiteral("NomeEUsuario")).AsString());
    }
}
