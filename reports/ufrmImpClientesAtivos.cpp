/*
 * Lists the customers who had a sale or a duplicata in a period, one row per customer however many
 * documents they had. Prepara turns the form into a UNION of two similar selections, binds the
 * period to both and leaves the open query in qryRelatorio, which feeds the preview. It also sets
 * the captions for preview and sheet. The sheet's last row comes from RodapePlanilha, which relies
 * on the column order in Colunas and on the row where the data starts.
 */
#include "ufrmImpClientesAtivos.h"
#include "SqlRelatorios.h"
#include "ModelosRelatorios.h"
#include "core/DM.h"
#include "core/Local.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using report::ColumnKind;

namespace {

// Filled by position in Prepara; the four lists have the same type, so their order here and there
// must agree.
struct FiltrosClientes {
    TPeriodo periodo;
    QList<int> regioes, lojas, unidades, cidades;
};

// One selection of the union: the customers of `tabela` (sales or duplicatas)
// dated in the period named `nome`.
QString sqlClientes(const QString& tabela, const QString& data, const QString& nome,
                    const FiltrosClientes& f) {
    // Both halves of the union come from this one text, which keeps their columns equal in number
    // and order. The LEFT JOIN keeps a customer without an address, unless cities are ticked: a
    // null idCidade fails that condition. COALESCE saves the street when the house number is null,
    // since joining text with null gives null.
    return u"SELECT P.idPessoa AS idPessoa, P.cdPessoa, P.Tipo, P.nmPessoa AS nmPessoa, "_s +
           relatorios::Telefones(u"P"_s, u"N/D"_s) +
           u" AS Telefones, E.nmLogradouro || ', ' || COALESCE(P.nnEndereco, '') AS nmLogradouro, "
           u"E.nmBairro, E.nmCidade, "
           "E.sgEstado, E.nmCidade || ' - ' || E.sgEstado AS CidadeUF, formatarCEP(E.cdCEP) AS "
           "cdCEP, "
           "CASE WHEN P.flPessoaFisica = 1 THEN formatarCPF(P.cdCPFCNPJ) ELSE "
           "formatarCNPJ(P.cdCPFCNPJ) END AS cdCPFCNPJ "
           "FROM "_s +
           tabela +
           u" X JOIN tbgLoja L ON L.idLoja = X.idLoja JOIN vwPessoa P ON P.idPessoa = X.idPessoa "
           "LEFT JOIN vwEndereco E ON E.idLogradouro = P.idLogradouro WHERE "_s +
           TPeriodo::Condicao(u"X."_s + data, nome) +
           TFiltroRelatorio::CondicaoIn(u"L.idRegiao"_s, f.regioes) +
           TFiltroRelatorio::CondicaoLojas(u"X.idLoja"_s, f.lojas) +
           TFiltroRelatorio::CondicaoUnidades(u"X.idUnidade"_s, f.unidades) +
           TFiltroRelatorio::CondicaoIn(u"E.idCidade"_s, f.cidades);
}

// No status condition: a cancelled sale was still business in the period.
QString sqlClientesAtivos(const FiltrosClientes& f) {
    // UNION drops equal rows, so a customer with three sales and a duplicata appears once; a
    // document's date or code added to the SELECT would bring the repeats back. Because idPessoa
    // is selected, two customers with the same name remain two rows. The period markers are named
    // apart, dtv and dtd, and Prepara binds each.
    return sqlClientes(u"tbgVenda"_s, u"dtVenda"_s, u"dtv"_s, f) + u" UNION "_s +
           sqlClientes(u"finDuplicata"_s, u"dtEmissao"_s, u"dtd"_s, f) +
           u" ORDER BY nmPessoa, idPessoa"_s;
}

} // namespace

// The document must remain the second column, because RodapePlanilha counts the cells of column B.
const report::Columns TfrmImpClientesAtivos::Colunas{
        {u"nmPessoa"_s, u"Nome / Razão Social"_s, ColumnKind::Text},
        {u"cdCPFCNPJ"_s, u"CPF / CNPJ"_s, ColumnKind::Text},
        {u"Telefones"_s, u"Contatos "_s, ColumnKind::Text},
        {u"nmLogradouro"_s, u"Endereço"_s, ColumnKind::Text},
        {u"nmBairro"_s, u"Bairro"_s, ColumnKind::Text},
        {u"CidadeUF"_s, u"Cidade - UF"_s, ColumnKind::Text},
        {u"cdCEP"_s, u"CEP"_s, ColumnKind::Text}};

TfrmImpClientesAtivos::TfrmImpClientesAtivos(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Atribuidas, parent) {
    setObjectName(u"frmImpClientesAtivos"_s);
    relatorios::IniciaModelos();
    setWindowTitle(u"Clientes Ativos"_s);
    // The lists are independent: each is filled once.
    Filtro->Cascata = false;
    Filtro->CriaRegioes(this);
    Filtro->CriaLojas(this);
    Filtro->CriaUnidades(this, u"- LOJA MATRIZ -"_s);
    clbCidades = Filtro->CriaLista(
            this, u"CIDADES"_s, u"Cidades"_s,
            u"SELECT C.idCidade AS id, C.nmCidade || ' - ' || E.sgEstado AS nome FROM tbgCidade C "
            "JOIN tbgEstado E ON E.idEstado = C.idEstado ORDER BY C.nmCidade, E.sgEstado"_s);
    TDefinicaoPeriodo periodo;
    periodo.NomeInicio = u"edtInicio"_s;
    periodo.NomeFim = u"edtFinal"_s;
    periodo.RotuloInicio = u"Período de"_s;
    periodo.RotuloFim = u"até"_s;
    periodo.Padrao = TPadraoPeriodo::MesCorrente;
    TCampoPeriodo* datas = Filtro->CriaPeriodo(this, periodo);
    edtInicio = datas->edtInicio;
    edtFinal = datas->edtFim;
    // These calls come before the layout below, which places the btnVisualizar and btnExcel they
    // provide.
    CriaVisualizar();
    CriaExcel();
    ArquivoRelatorio = u"ClientesAtivos.fr3"_s;
    AbaPlanilha = u"Clientes"_s;
    TituloPlanilha = u"Clientes Ativos"_s;
    NomeExcel = u"ClientesAtivos"_s;
    // The form is the query's parent and deletes it.
    qryRelatorio = new db::Query(DM->ADOConnection1, this);
    qryRelatorio->setObjectName(u"qryRelatorio"_s);

    auto* listas = new QGridLayout;
    listas->addWidget(Filtro->Regioes, 0, 0);
    listas->addWidget(Filtro->Lojas, 0, 1);
    listas->addWidget(Filtro->Unidades, 1, 0);
    listas->addWidget(clbCidades, 1, 1);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(datas);
    rodape->addStretch();
    rodape->addWidget(btnVisualizar);
    rodape->addWidget(btnExcel);
    auto* l = new QVBoxLayout(this);
    l->addLayout(listas, 1);
    l->addLayout(rodape);
    resize(760, 620);
}

// Returns false, with no dataset handed over, when the period cannot be read or no customer is
// found.
bool TfrmImpClientesAtivos::Prepara() {
    Lojas = Filtro->LegendaLojas(u"--TODAS AS LOJAS"_s);
    const std::optional<TPeriodo> periodo = Filtro->LePeriodo();
    if (!periodo) return false;
    Periodo = *periodo;
    const FiltrosClientes f{Periodo, Filtro->SelecaoRegioes().Ids, Filtro->LojasDoRelatorio(),
                            Filtro->SelecaoUnidades().Ids, clbCidades->Selecao().Ids};
    // The query object is reused from one run to the next, so the old result and parameters go
    // before the new text is set.
    qryRelatorio->Close();
    qryRelatorio->Parameters.Clear();
    qryRelatorio->SQL.setText(sqlClientesAtivos(f));
    Periodo.Vincula(*qryRelatorio, u"dtv"_s);
    Periodo.Vincula(*qryRelatorio, u"dtd"_s);
    Local->AbreConexao(*qryRelatorio);
    if (qryRelatorio->RecordCount() == 0) {
        Local->MSG_OK(u"Nenhum lançamento encontrado!"_s);
        return false;
    }
    // The report reads from the query itself, not from a copy made here, so it is a member that
    // outlives this call.
    frxReport.setDataset(u"Relatorio"_s, *qryRelatorio);
    frxReport.setColumns(u"Relatorio"_s, Colunas);
    const QString inicio = Periodo.Inicio.toString(u"dd/MM/yyyy"_s);
    const QString fim = Periodo.Fim.toString(u"dd/MM/yyyy"_s);
    Variaveis = {{u"Lojas"_s, u"Lojas: "_s + Lojas},
                 {u"PerIodo"_s, u"PerÍodo: "_s + inicio + u" a "_s + fim}};
    FiltrosPlanilha = {u"Periodo de: "_s + inicio + u" até "_s + fim, u"Lojas: "_s + Lojas};
    return true;
}

void TfrmImpClientesAtivos::RodapePlanilha(excel::Worksheet& planilha, int Linha) {
    // Counts the customers with a document: one without is listed, not counted.
    Local->AddRodapeExcel(Linha, 1, u"TOTAIS"_s, false, false, planilha);
    // With ten customers the data fills rows 6 to 15 and Linha is 16, which gives =COUNTA(B6:B15).
    // If the first data row moves, the 6 must move with it.
    Local->AddRodapeExcel(Linha, 2, u"=COUNTA(B6:B%1)"_s.arg(Linha - 1), false, true, planilha);
    // Columns 3 to 7 get empty footer cells, so the totals row runs the full width of the table.
    for (int c = 3; c <= static_cast<int>(Colunas.size()); ++c)
        Local->AddRodapeExcel(Linha, c, QString(), false, false, planilha);
}
