#include "ufrmHistoricoVenda.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Query.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmHistoricoVenda::TfrmHistoricoVenda(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmHistoricoVenda"));
    setWindowTitle(QStringLiteral("Histórico"));
    qryHistorico = new db::Query(DM->ADOConnection1, this);
    auto* lay = new QVBoxLayout(this);
    lblTitulo = NovoTitulo(this, QStringLiteral("HISTÓRICO DA VENDA"));
    lay->addWidget(lblTitulo);
    lsvHistorico =
            NovaLista(this, "lsvHistorico",
                      {QStringLiteral("Data"), QStringLiteral("Tipo"), QStringLiteral("Resumo"),
                       QStringLiteral("Usuário"), QStringLiteral("Nome do Usuário")});
    lsvHistorico->setColumnWidth(0, 110);
    lsvHistorico->setColumnWidth(1, 150);
    lsvHistorico->setColumnWidth(2, 360);
    lsvHistorico->setColumnWidth(3, 90);
    lay->addWidget(lsvHistorico, 1);
    resize(900, 400);
}

void TfrmHistoricoVenda::FormShow() {
    TfrmSimples::FormShow();
    MontaHistorico();
}

void TfrmHistoricoVenda::MontaHistorico() {
    lsvHistorico->clear();
    qryHistorico->Close();
    qryHistorico->Parameters.Clear();
    if (idVenda > 0) {
        qryHistorico->SQL.setText(
                QStringLiteral("SELECT EV.idEventoVenda AS idEvento, EV.dtEvento, TE.nmTipoEvento, "
                               "EV.dsEvento, U.nmLogin, U.nmUsuario "
                               "FROM tbgEventoVenda EV "
                               "JOIN vwUsuario U ON U.idUsuario = EV.idPessoa "
                               "JOIN tbgTipoEvento TE ON TE.idTipoEvento = EV.idTipoEvento "
                               "WHERE EV.idVenda = :id ORDER BY EV.dtEvento, EV.idEventoVenda"));
        qryHistorico->ParamByName(QStringLiteral("id")).Value = idVenda;
    } else if (idDuplicata > 0) {
        qryHistorico->SQL.setText(QStringLiteral(
                "SELECT EV.idDuplicataEvento AS idEvento, EV.dtEvento, TE.nmTipoEvento, "
                "EV.dsEvento, U.nmLogin, U.nmUsuario "
                "FROM finDuplicataEvento EV "
                "JOIN vwUsuario U ON U.idUsuario = EV.idUsuario "
                "JOIN tbgTipoEvento TE ON TE.idTipoEvento = EV.idTipoEvento "
                "WHERE EV.idDuplicata = :id ORDER BY EV.dtEvento DESC, EV.idDuplicataEvento DESC"));
        qryHistorico->ParamByName(QStringLiteral("id")).Value = idDuplicata;
    } else {
        return;
    }
    Local->AbreConexao(*qryHistorico);
    auto campo = [this](const char* nome) {
        return qryHistorico->FieldByName(QLatin1String(nome));
    };
    for (qryHistorico->First(); !qryHistorico->Eof(); qryHistorico->Next()) {
        auto* item = new QTreeWidgetItem(lsvHistorico);
        item->setData(0, Qt::UserRole, campo("idEvento").AsInteger());
        item->setText(0,
                      campo("dtEvento").AsDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
        item->setText(1, campo("nmTipoEvento").AsString().trimmed());
        item->setText(2, campo("dsEvento").AsString().trimmed());
        item->setText(3, campo("nmLogin").AsString().trimmed());
        item->setText(4, campo("nmUsuario").AsString().trimmed());
    }
}
