/*
 * Previews the duplicata instalments of one store that fall due within a period, narrowed by
 * status and payment method. FormShow sets the starting ticks once the lists are filled. A run
 * goes through Prepara, which insists on a store, has MontaRelatorio query the rows into
 * Relatorio, and hands that table to the report only when it has rows.
 */
#include "ufrmImpContasReceberDuplicatas.h"
#include "CarteiraInadimplencia.h"
#include "ContasReceber.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmImpContasReceberDuplicatas::TfrmImpContasReceberDuplicatas(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Atribuidas, parent) {
    inadimplencia::IniciaModelos();
    setObjectName(QStringLiteral("frmImpContasReceberDuplicatas"));
    setWindowTitle(QStringLiteral("Impressão do Relatório"));
    cmbLoja = Filtro->CriaComboLoja(this, QStringLiteral("-- SEM FILTRO POR LOJA --"));
    clbAdimplencia = Filtro->CriaLista(
            this, QStringLiteral("Status da Adimplência"), QStringLiteral("Adimplencia"),
            QStringLiteral("SELECT idStatusAdimplencia AS id, nmStatusAdimplencia AS nome "
                           "FROM tbgStatusAdimplencia ORDER BY idStatusAdimplencia"));
    clbAdimplencia->chkTodos->setObjectName(QStringLiteral("chkMarcaTudo"));
    clbFormaPagamento = Filtro->CriaLista(
            this, QStringLiteral("Forma de Pagamento:"), QStringLiteral("FormaPagamento"),
            QStringLiteral("SELECT idFormaPagamento AS id, dsFormaPagamento AS nome "
                           "FROM finFormaPagamento ORDER BY dsFormaPagamento"));
    clbFormaPagamento->chkTodos->setObjectName(QStringLiteral("chkForma"));
    TDefinicaoPeriodo definicao;
    definicao.NomeInicio = QStringLiteral("dtpIni");
    definicao.NomeFim = QStringLiteral("dtpFim");
    definicao.RotuloInicio = QStringLiteral("Vendas do Dia");
    definicao.RotuloFim = QStringLiteral("Ao Dia");
    // Asks for date pickers in place of edit boxes, which is why dtpInicio and dtpFim are the
    // members taken from the period field below.
    definicao.Controle = TControlePeriodo::Seletor;
    TCampoPeriodo* periodo = Filtro->CriaPeriodo(this, definicao);
    dtpIni = periodo->dtpInicio;
    dtpFim = periodo->dtpFim;
    btnGerarResumo = CriaVisualizar(QStringLiteral("btnGerarResumo"));
    ArquivoRelatorio = QStringLiteral("ContasAReceber.fr3");

    auto* g = new QGridLayout;
    g->addWidget(periodo, 0, 0, 2, 2);
    g->addWidget(new QLabel(QStringLiteral("Loja"), this), 2, 0, 1, 2);
    g->addWidget(cmbLoja, 3, 0, 1, 2);
    g->addWidget(clbAdimplencia, 4, 0);
    g->addWidget(clbFormaPagamento, 4, 1);
    g->addWidget(btnGerarResumo, 5, 1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(g);
    resize(560, 480);
}

void TfrmImpContasReceberDuplicatas::FormShow() {
    // The base class has to run first, as the loop below can tick only items already in the list.
    TfrmRelatorio::FormShow();
    // The two booklet methods the collection staff read this report for.
    for (int i = 0; i < clbFormaPagamento->clb->count(); ++i) {
        QListWidgetItem* item = clbFormaPagamento->clb->item(i);
        const int id = item->data(Qt::UserRole).toInt();
        // Sets the state of each item both ways, so whatever was ticked before is replaced each
        // time the form is shown. The ids come from the item data, not from the order of the
        // names.
        item->setCheckState(id == 99 || id == 104 ? Qt::Checked : Qt::Unchecked);
    }
}

void TfrmImpContasReceberDuplicatas::MontaRelatorio() {
    db::Query q(DM->ADOConnection1);
    // The period condition follows a written "AND " and so must come bare, while each CondicaoIn
    // text has to bring its own " AND". The join on vwLojaVisibilidade applies on top of the
    // chosen store: a store the user may not see gives no rows. idFatura closes the ordering, so
    // instalments of one duplicata due on the same day keep a fixed order.
    q.SQL.setText(
            QStringLiteral(
                    "SELECT D.idDuplicata, D.cdDuplicata, D.dtRegistro AS dtRegistroDuplicata, "
                    "L.idLoja, L.nmLoja, P.nmPessoa, "
                    "F.idFatura, F.vlFatura, F.cdReferencia, F.dtVencimento "
                    "FROM tbgFatura F "
                    "JOIN finDuplicata D ON D.idDuplicata = F.idDuplicata "
                    "JOIN vwPessoa P ON P.idPessoa = D.idPessoa "
                    "JOIN tbgLoja L ON L.idLoja = D.idLoja "
                    "JOIN vwLojaVisibilidade LV ON LV.idLoja = D.idLoja AND LV.idPessoa = :usuario "
                    "WHERE F.flExcluida = 0 AND D.idLoja = :loja AND ") +
            TPeriodo::Condicao(QStringLiteral("F.dtVencimento")) +
            TFiltroRelatorio::CondicaoIn(QStringLiteral("D.idStatusAdimplencia"),
                                         clbAdimplencia->Selecao().Ids) +
            TFiltroRelatorio::CondicaoIn(QStringLiteral("F.idFormaPagamento"),
                                         clbFormaPagamento->Selecao().Ids) +
            QStringLiteral(" ORDER BY L.idLoja, D.idDuplicata, F.dtVencimento, F.idFatura"));
    q.ParamByName(QStringLiteral("usuario")).Value = Local->idUsuario;
    // The statement compares the store for equality, so this key must be that of a real store;
    // Prepara makes sure of a choice before calling.
    q.ParamByName(QStringLiteral("loja")).Value = TGeralControles::ChaveComboBox(cmbLoja);
    Filtro->Periodo->Le()->Vincula(q);
    Local->AbreConexao(q);
    // The statement returns the registration date as dtRegistroDuplicata, which leaves the name
    // dtRegistro free for the text computed here.
    Relatorio = contasreceber::Tabela(
            q,
            {{QStringLiteral("dtRegistroDuplicata"), QStringLiteral("dtVencimento")},
             {QStringLiteral("vlFatura")}},
            {QStringLiteral("dtRegistro")}, [](db::Query& r) {
                const db::Field f = r.FieldByName(QStringLiteral("dtRegistroDuplicata"));
                // A null date stays null instead of being formatted. Otherwise day and month take
                // two digits and the year four, so the fifth of March begins "05/03/".
                return std::vector<report::Value>{
                        f.IsNull()
                                ? report::Value()
                                : report::Value(f.AsDate().toString(QStringLiteral("dd/MM/yyyy")))};
            });
}

bool TfrmImpContasReceberDuplicatas::Prepara() {
    Status = clbAdimplencia->Selecao().IdLista();
    Formas = clbFormaPagamento->Selecao().IdLista();
    // Checked before the query, which has no form for "all stores"; a refusal leaves Relatorio as
    // it was.
    if (!Filtro->ExigeLoja(QStringLiteral("Informe a Loja que deseja visualizar!"))) return false;
    MontaRelatorio();
    // An empty result ends here, before anything is bound, so the report keeps the dataset it had.
    if (Relatorio->rowCount() == 0) {
        Local->MSG_OK(QStringLiteral("Nenhum lançamento localizado!"));
        return false;
    }
    frxReport.setDataset(QStringLiteral("Relatorio"), Relatorio);
    using report::ColumnKind;
    // dtRegistro is declared Text because MontaRelatorio has already formatted it; dtVencimento is
    // still a date and is declared as one. The field names must match those of the table, computed
    // ones included.
    frxReport.setColumns(
            QStringLiteral("Relatorio"),
            {{QStringLiteral("nmLoja"), QStringLiteral("Loja"), ColumnKind::Text},
             {QStringLiteral("cdDuplicata"), QStringLiteral("Duplicata"), ColumnKind::Text},
             {QStringLiteral("dtRegistro"), QStringLiteral("Registro"), ColumnKind::Text},
             {QStringLiteral("nmPessoa"), QStringLiteral("Cliente"), ColumnKind::Text},
             {QStringLiteral("cdReferencia"), QStringLiteral("Referência"), ColumnKind::Text},
             {QStringLiteral("dtVencimento"), QStringLiteral("Vencimento"), ColumnKind::Date},
             {QStringLiteral("vlFatura"), QStringLiteral("Valor"), ColumnKind::Money}});
    return true;
}
