/*
 * Prints the waivers of a period with their instalments, narrowed by store, status and requesting
 * user. The constructor builds the filter controls, and Prepara then does the work: it has
 * MontaDados turn the choices into one query, stops with a message if no row came back, and
 * otherwise binds the open query to the report as "Relatorio". The column list and the report
 * variables are filled last. The query object is shared by both steps, so it has to stay open
 * while the report reads it.
 */
#include "ufrmImpDispensas.h"
#include "Dispensas.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Query.h"
#include "database/SqlPessoa.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmImpDispensas::TfrmImpDispensas(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Atribuidas, parent) {
    setObjectName(QStringLiteral("frmImpDispensas"));
    setWindowTitle(QStringLiteral("Impressão de Dispensas Realizadas"));
    setTag(recebiveis::OpRelatorioDispensas);
    qryDispensa = new db::Query(DM->ADOConnection1, this);
    qryDispensa->setObjectName(QStringLiteral("qryDispensa"));
    Filtro->CriaLojas(this, QStringLiteral("LOJAS"));
    Filtro->Lojas->chkTodos->setObjectName(QStringLiteral("chkLoja"));
    // Both list queries rename their columns to id and nome, which gives CriaLista the same shape
    // whatever the table.
    StatusDispensa = Filtro->CriaLista(
            this, QStringLiteral("STATUS DA DISPENSA"), QStringLiteral("StatusDispensa"),
            QStringLiteral("SELECT idStatusDispensa AS id, nmStatusDispensa AS nome FROM "
                           "finStatusDispensa "
                           "ORDER BY nmStatusDispensa"));
    StatusDispensa->chkTodos->hide();
    // Offers only users who appear as requester of at least one waiver, so someone who never asked
    // for one is not listed.
    Funcionarios = Filtro->CriaLista(
            this, QStringLiteral("SOLICITANTE"), QStringLiteral("Funcionario"),
            QStringLiteral("SELECT U.idUsuario AS id, UPPER(U.nmUsuario) AS nome FROM vwUsuario U "
                           "WHERE U.idUsuario IN (SELECT D.idUsuarioSolicita FROM finDispensa D) "
                           "ORDER BY U.nmUsuario"));
    Funcionarios->chkTodos->setObjectName(QStringLiteral("chkVendedor"));
    TDefinicaoPeriodo definicao;
    definicao.NomeInicio = QStringLiteral("dtpIni");
    definicao.NomeFim = QStringLiteral("dtpFim");
    definicao.RotuloInicio = QStringLiteral("Acordos Entre");
    definicao.RotuloFim = QString();
    definicao.Controle = TControlePeriodo::Seletor;
    TCampoPeriodo* datas = Filtro->CriaPeriodo(this, definicao);
    // These point at the period field's own date controls; they are shortcuts, not a second pair
    // of dates.
    dtpIni = datas->dtpInicio;
    dtpFim = datas->dtpFim;
    CriaVisualizar()->setAutoDefault(false);
    ArquivoRelatorio = QStringLiteral("DispensasRealizadas.fr3");
    auto* periodo = new QGroupBox(QStringLiteral("PERÍODO"), this);
    auto* gp = new QHBoxLayout(periodo);
    gp->addWidget(datas);
    auto* listas = new QHBoxLayout;
    listas->addWidget(StatusDispensa);
    listas->addWidget(Funcionarios);
    listas->addWidget(Filtro->Lojas);
    auto* l = new QVBoxLayout(this);
    l->addWidget(periodo);
    l->addLayout(listas, 1);
    l->addWidget(btnVisualizar, 0, Qt::AlignRight);
    resize(820, 480);
}

// With no store ticked, every store the user works for (never the whole chain).
bool TfrmImpDispensas::MontaDados() {
    // Gives the SQL for an address column under alias E, which must match the alias handed to
    // JuntaEndereco below.
    const auto e = [](const char* coluna) {
        return sqlpessoa::Endereco(QStringLiteral("E"), QLatin1String(coluna));
    };
    // The same query object serves each run, so the previous result and its parameters are dropped
    // before the new text goes in.
    qryDispensa->Close();
    qryDispensa->Parameters.Clear();
    // The inner joins give one row per waived instalment, with the waiver's own data repeated on
    // each: a waiver of three instalments yields three rows, and one without instalments yields
    // none. Code and type are joined for display, so code 1234 of type Venda reads "1234 - Venda".
    // The person join comes before the address join, which uses P.idLogradouro. The period
    // condition directly follows WHERE and so can't be empty, while the filters after it must
    // bring their own AND. Sorting by waiver first keeps its rows together, in due date order.
    qryDispensa->SQL.setText(
            QStringLiteral(
                    "SELECT D.idDispensa, D.dtDispensa, D.Tipo, D.idVendaDuplicata, "
                    "D.cdVendaDuplicata, "
                    "CAST(D.cdVendaDuplicata AS TEXT) || ' - ' || D.Tipo AS dsTipo, "
                    "CAST(P.cdPessoa AS TEXT) || ' - ' || P.nmPessoa AS nmPessoa, D.dsObservacao, "
                    "D.idUsuarioSolicita, "
                    "D.nmUsuarioSolicita, D.nmLoginSolicitante, F.idFatura, F.cdReferencia, "
                    "F.dtVencimento, F.vlFatura, F.dtPago, "
                    "F.vlPago, SD.idStatusDispensa, SD.nmStatusDispensa, ") +
            e("idCidade") + QStringLiteral(" AS idCidade, ") + e("nmCidade") +
            QStringLiteral(" || ' - ' || ") + e("sgEstado") + QStringLiteral(" AS nmCidade, ") +
            e("idBairro") + QStringLiteral(" AS idBairro, ") + e("nmBairro") +
            QStringLiteral(" AS nmBairro, D.idLoja, D.nmLoja "
                           "FROM vwDispensa D INNER JOIN finFaturaDispensa FD ON FD.idDispensa = "
                           "D.idDispensa "
                           "INNER JOIN tbgFatura F ON F.idFatura = FD.idFatura "
                           "INNER JOIN finStatusDispensa SD ON SD.idStatusDispensa = "
                           "D.idStatusDispensa ") +
            sqlpessoa::JuntaPessoa(QStringLiteral("P"), QStringLiteral("D.idPessoa")) +
            sqlpessoa::JuntaEndereco(QStringLiteral("E"), QStringLiteral("P.idLogradouro")) +
            QStringLiteral("WHERE ") + TPeriodo::Condicao(QStringLiteral("D.dtDispensa")) +
            Filtro->CondicaoLojas(QStringLiteral("D.idLoja")) +
            TFiltroRelatorio::CondicaoIn(QStringLiteral("D.idUsuarioSolicita"),
                                         Funcionarios->Selecao().Ids) +
            TFiltroRelatorio::CondicaoIn(QStringLiteral("D.idStatusDispensa"),
                                         StatusDispensa->Selecao().Ids) +
            QStringLiteral(" ORDER BY D.idDispensa, F.dtVencimento"));
    // Binds the chosen dates to the period condition, so it has to come after the SQL text is set
    // and before the query opens.
    Filtro->Periodo->Le()->Vincula(*qryDispensa);
    Local->AbreConexao(*qryDispensa);
    return !qryDispensa->IsEmpty();
}

// Reads the controls anew at each call, so the text matches the query only while the dates stay
// unchanged since MontaDados.
QString TfrmImpDispensas::Periodo() const { return Filtro->Periodo->Le()->TextoCurto(); }

bool TfrmImpDispensas::Prepara() {
    // This comes first because the data source below is built over the query it opens. On an empty
    // result the method returns false before touching the dataset, columns or variables.
    if (!MontaDados()) {
        Local->MSG_OK(QStringLiteral("Nenhum lançamento localizado!"));
        return false;
    }
    frxDBDataset1 = std::make_shared<report::QueryDataSource>(*qryDispensa);
    frxReport.setDataset(QStringLiteral("Relatorio"), frxDBDataset1);
    using report::ColumnKind;
    // The first name in each entry must be a column or alias of the select in MontaDados; the
    // second is the heading shown. A column added here needs its counterpart there.
    frxReport.setColumns(
            QStringLiteral("Relatorio"),
            {{QStringLiteral("dsTipo"), QStringLiteral("Dispensa"), ColumnKind::Text},
             {QStringLiteral("nmPessoa"), QStringLiteral("Cliente"), ColumnKind::Text},
             {QStringLiteral("dtDispensa"), QStringLiteral("Data"), ColumnKind::Date},
             {QStringLiteral("nmStatusDispensa"), QStringLiteral("Status"), ColumnKind::Text},
             {QStringLiteral("nmUsuarioSolicita"), QStringLiteral("Solicitante"), ColumnKind::Text},
             {QStringLiteral("nmLoja"), QStringLiteral("Loja"), ColumnKind::Text},
             {QStringLiteral("dsObservacao"), QStringLiteral("Observação"), ColumnKind::Text},
             {QStringLiteral("cdReferencia"), QStringLiteral("Referência"), ColumnKind::Text},
             {QStringLiteral("dtVencimento"), QStringLiteral("Vencimento"), ColumnKind::Date},
             {QStringLiteral("vlFatura"), QStringLiteral("Valor"), ColumnKind::Money},
             {QStringLiteral("dtPago"), QStringLiteral("Pagamento"), ColumnKind::Date},
             {QStringLiteral("vlPago"), QStringLiteral("Valor Pago"), ColumnKind::Money},
             {QStringLiteral("nmBairro"), QStringLiteral("Bairro"), ColumnKind::Text},
             {QStringLiteral("nmCidade"), QStringLiteral("Cidade"), ColumnKind::Text}});
    // The period and the chosen stores' names, joined with commas, reach the report as variables
    // because they describe the filter and are not in its rows.
    Variaveis = {{QStringLiteral("PERIODO"), Periodo()},
                 {QStringLiteral("LOJAVISUALIZA"),
                  Filtro->SelecaoLojas().Textos.join(QStringLiteral(", "))}};
    return true;
}
