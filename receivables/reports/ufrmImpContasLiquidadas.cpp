/*
 * Produces the report of settled instalments: a details page and summaries by store, seller,
 * payment method and month. Prepara() stores the filters in members, MontaRelatorio() turns them
 * into one UNION ALL query loaded into `Relatorio`, and MontaResumos() puts that same table in
 * other orders. This sequence is fixed, because the query reads the stored filters and the
 * summaries need the loaded table. EscolhePaginas() ties the check boxes to the layout's pages by
 * position, so the order of the pages in the layout matters.
 */
#include "ufrmImpContasLiquidadas.h"
#include "CarteiraInadimplencia.h"
#include "ContasReceber.h"
#include "database/SqlPessoa.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/report/SortedDataSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using report::ColumnKind;

namespace {

// One row per settled instalment with its customer and sale, as the details
// page prints them; the summary pages print the same rows in other orders.
const report::Columns ColunasLiquidadas{{u"nmCidade"_s, u"Cidade"_s, ColumnKind::Text},
                                        {u"nmBairro"_s, u"Bairro"_s, ColumnKind::Text},
                                        {u"cdPessoa"_s, u"Cód. Cliente"_s, ColumnKind::Text},
                                        {u"nmPessoa"_s, u"Cliente"_s, ColumnKind::Text},
                                        {u"cdCPFCNPJ"_s, u"CNPJ/CPF"_s, ColumnKind::Text},
                                        {u"cdTelefoneC1"_s, u"Celular 1"_s, ColumnKind::Text},
                                        {u"cdTelefoneC2"_s, u"Celular 2"_s, ColumnKind::Text},
                                        {u"cdTelefoneFixo"_s, u"Telefone"_s, ColumnKind::Text},
                                        {u"dsApelido"_s, u"Apelido"_s, ColumnKind::Text},
                                        {u"cdCEP"_s, u"CEP"_s, ColumnKind::Text},
                                        {u"nmLogradouro"_s, u"Endereço"_s, ColumnKind::Text},
                                        {u"nnEndereco"_s, u"Nº"_s, ColumnKind::Text},
                                        {u"sgEstado"_s, u"UF"_s, ColumnKind::Text},
                                        {u"dsComplemento"_s, u"Complemento"_s, ColumnKind::Text},
                                        {u"dtNascimento"_s, u"Nascimento"_s, ColumnKind::Date},
                                        {u"dtVenda"_s, u"Data"_s, ColumnKind::Date},
                                        {u"Tipo"_s, u"Tipo"_s, ColumnKind::Text},
                                        {u"CD"_s, u"Código"_s, ColumnKind::Text},
                                        {u"SPC"_s, u"SPC"_s, ColumnKind::Text},
                                        {u"cdLoja"_s, u"Loja"_s, ColumnKind::Text},
                                        {u"nmUnidade"_s, u"Unidade"_s, ColumnKind::Text},
                                        {u"nmVendedor"_s, u"Vendedor"_s, ColumnKind::Text},
                                        {u"vlFatura"_s, u"Valor"_s, ColumnKind::Money},
                                        {u"dtVencimento"_s, u"Vencimento"_s, ColumnKind::Date},
                                        {u"cdReferencia"_s, u"Referência"_s, ColumnKind::Text},
                                        {u"qtDias"_s, u"Qt. Atraso"_s, ColumnKind::Integer},
                                        {u"vlMulta"_s, u"Multa"_s, ColumnKind::Money},
                                        {u"vlSubTotal"_s, u"Total"_s, ColumnKind::Money},
                                        {u"vlPago"_s, u"Pago"_s, ColumnKind::Money},
                                        {u"dtPago"_s, u"Pagamento"_s, ColumnKind::Date},
                                        {u"vlReter"_s, u"Reter"_s, ColumnKind::Money},
                                        {u"dsFormaPagamento"_s, u"Forma"_s, ColumnKind::Text},
                                        {u"cdCompetencia"_s, u"Competência"_s, ColumnKind::Text}};

// The three branches of the union. Sales are split by the method's flParcelamentoAvista: with 0
// they are dated by the instalment's payment, with 1 by the registration of the sale's payment
// line. As the flag cannot be both, no instalment enters through both sale branches.
enum class Ramo { Duplicata, Venda, VendaAVista };

// One branch of the selection: an owner (duplicata or sale) with its customer
// and, outer-joined, the customer's street and the seller, so a sale to a
// customer without address or by a seller no longer registered still counts;
// its store (one the user may see), settled instalments with the interest the
// store's rule gives up to the payment day and the discount posted, and what
// the method's fee needs.
QString ramo(Ramo r) {
    // Both sale branches read tbgVenda under the alias V and duplicatas read finDuplicata under
    // the same alias, so the joins and the caller's conditions can be written once.
    const bool venda = r != Ramo::Duplicata;
    const QString chave = venda ? QStringLiteral("idVenda") : QStringLiteral("idDuplicata");
    // Instalments of the same owner and method: their count and sum.
    const QString mesmas = QStringLiteral("FROM tbgFatura X WHERE X.%1 = V.%1 AND "
                                          "X.idFormaPagamento = F.idFormaPagamento")
                                   .arg(chave);
    // This date decides the month the row is summed under. VFP is joined only at the end of the
    // VendaAVista branch, so the other branches must not name it.
    const QString competencia =
            r == Ramo::VendaAVista ? QStringLiteral("VFP.dtRegistro") : QStringLiteral("F.dtPago");
    // The store's interest rule counted to the payment day, rounded as the
    // program rounds it; the interest actually charged at payment is not read.
    const db::Dialect& d = DM->ADOConnection1->dialect();
    // A store without parameters still yields rows, because PL is outer-joined; its grace days and
    // its rate then count as 0.
    const QString fimCarencia = d.addDays(QStringLiteral("F.dtVencimento"),
                                          QStringLiteral("COALESCE(PL.qtDiasJuros, 0)"));
    // The SQL counterpart of contasreceber::Juros(), with the payment day as the closing day. The
    // payment date goes through addDays() with 0 days so that both sides of the comparison are
    // built by the same dialect function. For 200.00 at rate 6 with no grace, paid 5 days late:
    // 200 × (6 × 5) ÷ 3000 = 2.00. Paid on the due date, it is 0.
    const QString multa =
            QStringLiteral("CASE WHEN %1 < %2 THEN ivelo_mul_div(F.vlFatura, COALESCE(PL.vlJuros, "
                           "0) * %3, 3000) ELSE 0 END")
                    .arg(fimCarencia, d.addDays(QStringLiteral("F.dtPago"), QStringLiteral("0")),
                         d.daysBetween(fimCarencia, QStringLiteral("F.dtPago")));
    // UNION ALL matches columns by position, so the sale and duplicata variants must list the same
    // columns in the same order; a column added to one has to be added to the other. The
    // instalment count and sum take in unpaid instalments too, as `mesmas` does not look at
    // dtPago. The fee is the row of finTaxaFormaPagamento for exactly that count: a sale with 3
    // instalments of a method uses qtParcelas = 3, and with no such row vlTaxa is null. That
    // subquery may return at most one row.
    QString sql =
            QStringLiteral("SELECT ") + contasreceber::ColunasCliente() +
            QStringLiteral(", COALESCE(V.idUnidade, 0) AS idUnidade, COALESCE(UPPER(U.nmUnidade), "
                           "'UNIDADE NÃO INFORMADA') AS nmUnidade, "
                           "S.nmStatusAdimplencia, ") +
            (venda ? QStringLiteral("V.idVenda AS ID, V.cdVenda AS CD, 1 AS cdTipo, 'VENDA' AS "
                                    "Tipo, V.dtVenda AS dtVenda, ")
                   : QStringLiteral("V.idDuplicata AS ID, V.cdDuplicata AS CD, 0 AS cdTipo, "
                                    "'DUPLICATA' AS Tipo, "
                                    "COALESCE(V.dtEmissao, V.dtRegistro) AS dtVenda, ")) +
            QStringLiteral("F.cdReferencia, F.dtVencimento, F.vlFatura, F.idFormaPagamento, "
                           "FP.dsFormaPagamento, F.dtPago, F.vlPago, "
                           "COALESCE(F.vlDesconto, 0) AS vlDesconto, ") +
            multa +
            QStringLiteral(" AS vlMulta, "
                           "V.idVendedor AS idVendedor, COALESCE(") +
            sqlpessoa::Usuario(QStringLiteral("US"), QStringLiteral("NomeEUsuario")) +
            QStringLiteral(", 'N/D') AS nmVendedor, ") + competencia +
            QStringLiteral(" AS dtCompetencia, (SELECT COUNT(*) ") + mesmas +
            QStringLiteral(") AS qtParcelasForma, (SELECT SUM(X.vlFatura) ") + mesmas +
            QStringLiteral(") AS vlParcelasForma, (SELECT T.vlTaxa FROM finTaxaFormaPagamento T "
                           "WHERE T.idFormaPagamento = "
                           "F.idFormaPagamento AND T.qtParcelas = (SELECT COUNT(*) ") +
            mesmas + QStringLiteral(")) AS vlTaxa FROM ") +
            (venda ? QStringLiteral("tbgVenda V ") : QStringLiteral("finDuplicata V ")) +
            QStringLiteral("JOIN vwPessoa P ON P.idPessoa = V.idPessoa ") +
            contasreceber::JuntaEnderecoCliente() +
            QStringLiteral(
                    "JOIN tbgLoja L ON L.idLoja = V.idLoja "
                    "LEFT JOIN tbgParametrosEmpresaLoja PLL ON PLL.idLoja = V.idLoja "
                    "LEFT JOIN tbgParametrosEmpresa PL ON PL.idParametrosEmpresa = "
                    "PLL.idParametroEmpresa "
                    "JOIN vwLojaVisibilidade LV ON LV.idLoja = V.idLoja AND LV.idPessoa = :usuario "
                    "LEFT JOIN tbgRegiao R ON R.idRegiao = L.idRegiao "
                    "LEFT JOIN tbgUnidade U ON U.idUnidade = V.idUnidade ") +
            QStringLiteral("JOIN tbgFatura F ON F.%1 = V.%1 ").arg(chave) +
            QStringLiteral("JOIN finFormaPagamento FP ON FP.idFormaPagamento = F.idFormaPagamento "
                           "JOIN tbgStatusAdimplencia S ON S.idStatusAdimplencia = "
                           "V.idStatusAdimplencia ") +
            sqlpessoa::JuntaUsuario(QStringLiteral("US"), QStringLiteral("V.idVendedor"));
    // Each case leaves the text inside an open WHERE clause, because MontaRelatorio() appends its
    // AND conditions directly to what is returned.
    switch (r) {
    case Ramo::Duplicata:
        // Duplicatas are not split by flParcelamentoAvista: whatever the method, they are selected
        // by the payment date.
        sql += QStringLiteral("WHERE ") + TPeriodo::Condicao(QStringLiteral("F.dtPago"));
        break;
    case Ramo::Venda:
        sql += QStringLiteral("WHERE FP.flParcelamentoAvista = 0 AND F.dtPago IS NOT NULL AND ") +
               TPeriodo::Condicao(QStringLiteral("F.dtPago"));
        break;
    // The extra join has to come before WHERE, which is why it is added here and not with the
    // common joins. The period tests the registration date while F.dtPago merely has to be filled,
    // so an instalment paid outside the period is listed if its payment line was registered within
    // it.
    case Ramo::VendaAVista:
        // Dated by the registration of the sale's payment line.
        sql += QStringLiteral("JOIN tbgVendaFormaPagamento VFP ON VFP.idVenda = V.idVenda AND "
                              "VFP.idFormaPagamento = F.idFormaPagamento "
                              "WHERE FP.flParcelamentoAvista = 1 AND F.dtPago IS NOT NULL AND ") +
               TPeriodo::Condicao(QStringLiteral("VFP.dtRegistro"));
        break;
    }
    return sql;
}

} // namespace

TfrmImpContasLiquidadas::TfrmImpContasLiquidadas(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Atribuidas, parent) {
    // The layouts under ":/reports/" have to be available before a report is loaded, so this comes
    // ahead of the rest of the setup.
    inadimplencia::IniciaModelos();
    setObjectName(QStringLiteral("frmImpContasLiquidadas"));
    setWindowTitle(QStringLiteral("Relatório de Contas a Receber - Liquidadas"));
    Filtro->CriaRegioes(this, QStringLiteral("REGIÃO"));
    Filtro->CriaLojas(this, QStringLiteral("LOJAS"));
    Filtro->CriaUnidades(this, QStringLiteral("- UNIDADE NÃO INFORMADA -"),
                         QStringLiteral("UNIDADES"));
    Filtro->Unidades->clb->setObjectName(QStringLiteral("clbUnidades"));
    Filtro->Unidades->chkTodos->setObjectName(QStringLiteral("chkUnidades"));
    clbFormaPagamento = Filtro->CriaLista(
            this, QStringLiteral("FORMAS DE PAGAMENTO"), QStringLiteral("FormaPagamento"),
            QStringLiteral("SELECT idFormaPagamento AS id, dsFormaPagamento AS nome "
                           "FROM finFormaPagamento ORDER BY dsFormaPagamento"));
    clbFormaPagamento->chkTodos->setObjectName(QStringLiteral("chkForma"));
    // The form is passed as parent, so it owns this object and deletes it. The city and district
    // lists are created with the form as parent too.
    Endereco = new contasreceber::TFiltroEndereco(*Filtro, this);
    Endereco->clbCidade->setTitle(QStringLiteral("CIDADES"));
    Endereco->clbBairro->setTitle(QStringLiteral("BAIRROS"));
    clbConvenio = Filtro->CriaLista(this, QStringLiteral("CONVÊNIOS"), QStringLiteral("Convenio"),
                                    contasreceber::SqlConvenios);
    clbConvenio->chkTodos->setObjectName(QStringLiteral("chkConvenios"));
    // The keys chosen here are compared with V.idVendedor in the duplicata branch and with
    // V.idConsultor in the sale branches.
    clbVendedorDomiciliar = Filtro->CriaLista(
            this, QStringLiteral("VENDEDOR DOMICILIAR"), QStringLiteral("VendedorDomiciliar"),
            QStringLiteral("SELECT idUsuario AS id, NomeEUsuario AS nome FROM vwUsuario "
                           "WHERE idFuncao = 16 ORDER BY NomeEUsuario"));
    cmbNegativacao = new QComboBox(this);
    cmbNegativacao->setObjectName(QStringLiteral("cmbNegativacao"));
    // These texts are also the filter's values: CondicaoNegativacao() compares them literally, so
    // rewording "SIM" or "NÃO" here alone would silently drop the condition.
    cmbNegativacao->addItems(
            {QStringLiteral("TODOS"), QStringLiteral("SIM"), QStringLiteral("NÃO")});
    TDefinicaoPeriodo definicao;
    definicao.NomeInicio = QStringLiteral("edtInicio");
    definicao.NomeFim = QStringLiteral("edtFinal");
    definicao.RotuloInicio = QStringLiteral("Parcelas pagas entre:");
    definicao.RotuloFim = QStringLiteral("e");
    definicao.Padrao = TPadraoPeriodo::Hoje;
    TCampoPeriodo* periodo = Filtro->CriaPeriodo(this, definicao);
    edtInicio = periodo->edtInicio;
    edtFinal = periodo->edtFim;
    // Page boxes start ticked, so a report requested without touching them prints all the pages
    // they control.
    auto pagina = [this](const char* nome, const QString& texto) {
        auto* c = new QCheckBox(texto, this);
        c->setObjectName(QLatin1String(nome));
        c->setChecked(true);
        return c;
    };
    chkDetalhes = pagina("chkDetalhes", QStringLiteral("Exibir Detalhes"));
    chkResumoGeral = pagina("chkResumoGeral", QStringLiteral("Resumo Loja"));
    chkVendedor = pagina("chkVendedor", QStringLiteral("Resumo por Vendedor"));
    chkFormaPagamento =
            pagina("chkFormaPagamento", QStringLiteral("Resumo Por Forma de Pagamento"));
    chkCompetencia = pagina("chkCompetencia", QStringLiteral("Resumo Competência"));
    Button1 = CriaVisualizar(QStringLiteral("Button1"));
    ArquivoRelatorio = QStringLiteral("ContasLiquidadas.fr3");

    auto* topo = new QHBoxLayout;
    topo->addWidget(periodo);
    topo->addStretch();
    topo->addWidget(new QLabel(QStringLiteral("Negativação no SPC"), this));
    topo->addWidget(cmbNegativacao);
    auto* listas = new QGridLayout;
    listas->addWidget(Filtro->Regioes, 0, 0);
    listas->addWidget(Filtro->Lojas, 0, 1);
    listas->addWidget(Filtro->Unidades, 0, 2);
    listas->addWidget(clbFormaPagamento, 0, 3);
    listas->addWidget(Endereco->clbCidade, 1, 0);
    listas->addWidget(Endereco->clbBairro, 1, 1);
    listas->addWidget(clbConvenio, 1, 2);
    listas->addWidget(clbVendedorDomiciliar, 1, 3);
    auto* paginas = new QHBoxLayout;
    for (QCheckBox* c :
         {chkDetalhes, chkResumoGeral, chkVendedor, chkFormaPagamento, chkCompetencia})
        paginas->addWidget(c);
    paginas->addStretch();
    paginas->addWidget(Button1);
    // This layout is installed on the form, and the three built above become its children when
    // added. Stretch 1 gives the lists the spare height when the window grows.
    auto* l = new QVBoxLayout(this);
    l->addLayout(topo);
    l->addLayout(listas, 1);
    l->addLayout(paginas);
    resize(1000, 640);
}

// The base class runs first, so the districts are built from the city selection as it stands once
// the base has finished.
void TfrmImpContasLiquidadas::FormShow() {
    TfrmRelatorio::FormShow();
    Endereco->MontaBairros();
}

// Most conditions come from the strings stored by Prepara(), so it must have run first; the
// address and credit-bureau conditions are read from the controls now. One text serves all three
// branches because they share the aliases F, L, V, P and E.
void TfrmImpContasLiquidadas::MontaRelatorio() {
    using contasreceber::Chaves;
    const QString condicoes =
            TFiltroRelatorio::CondicaoIn(QStringLiteral("F.idFormaPagamento"), Chaves(Pagamento)) +
            TFiltroRelatorio::CondicaoIn(QStringLiteral("L.idRegiao"), Chaves(Regiao)) +
            Filtro->CondicaoLojas(QStringLiteral("V.idLoja")) +
            TFiltroRelatorio::CondicaoUnidades(QStringLiteral("V.idUnidade"), Chaves(Unidades)) +
            Endereco->Condicoes() +
            TFiltroRelatorio::CondicaoIn(QStringLiteral("V.idConvenio"), Chaves(Convenios)) +
            contasreceber::CondicaoNegativacao(cmbNegativacao->currentText());
    // The home-visit seller is the duplicata's seller or the sale's consultant.
    const QList<int> domiciliares = Chaves(idVendedorDomiciliar);
    db::Query q(DM->ADOConnection1);
    // The conditions go inside each branch, and the outer SELECT exists so that one ORDER BY
    // covers the whole union. UNION ALL keeps rows that happen to be equal, which a plain UNION
    // would merge and so lose from the totals. State is the one address key that can be null,
    // hence its COALESCE. cdTipo precedes ID because a sale and a duplicata come from different
    // tables and may have the same number.
    q.SQL.setText(QStringLiteral("SELECT X.* FROM (") + ramo(Ramo::Duplicata) + condicoes +
                  TFiltroRelatorio::CondicaoIn(QStringLiteral("V.idVendedor"), domiciliares) +
                  QStringLiteral(" UNION ALL ") + ramo(Ramo::Venda) + condicoes +
                  TFiltroRelatorio::CondicaoIn(QStringLiteral("V.idConsultor"), domiciliares) +
                  QStringLiteral(" UNION ALL ") + ramo(Ramo::VendaAVista) + condicoes +
                  TFiltroRelatorio::CondicaoIn(QStringLiteral("V.idConsultor"), domiciliares) +
                  QStringLiteral(") X ORDER BY COALESCE(X.nmEstado, ''), X.nmCidade, X.nmBairro, "
                                 "X.dtVenda, X.cdTipo, X.ID, X.cdReferencia, "
                                 "X.dtPago"));
    // Each branch uses this parameter in its inner join to vwLojaVisibilidade, which drops the
    // stores this user may not see. It and the period have to be bound before the query is opened.
    q.ParamByName(QStringLiteral("usuario")).Value = Local->idUsuario;
    TPeriodo{dtInicio, dtFinal}.Vincula(q);
    Local->AbreConexao(q);
    // The final false keeps amounts as they were read, without rounding to the cent. That matters
    // for vlTaxa, which is a percentage: rounding would lose the third decimal of a rate such as
    // 2.345.
    contasreceber::Colunas tipos{{QStringLiteral("dtNascimento"), QStringLiteral("dtVenda"),
                                  QStringLiteral("dtVencimento"), QStringLiteral("dtPago"),
                                  QStringLiteral("dtCompetencia")},
                                 {QStringLiteral("vlFatura"), QStringLiteral("vlPago"),
                                  QStringLiteral("vlDesconto"), QStringLiteral("vlMulta"),
                                  QStringLiteral("vlParcelasForma"), QStringLiteral("vlTaxa")},
                                 false};
    // Year and month are added as numbers beside the printed "MM/yyyy" because that text does not
    // sort by time: "01/2025" would come before "12/2024".
    Relatorio = contasreceber::Tabela(
            q, tipos,
            {QStringLiteral("qtDias"), QStringLiteral("vlReter"), QStringLiteral("cdCompetencia"),
             QStringLiteral("ano"), QStringLiteral("mes"), QStringLiteral("vlSubTotal")},
            [](db::Query& r) {
                auto f = [&r](const char* nome) { return r.FieldByName(QLatin1String(nome)); };
                // The fee of the method for the owner's count of its instalments,
                // shared equally among them.
                const int n = f("qtParcelasForma").AsInteger();
                // The fee is a percentage of the sum of the owner's instalments in this method,
                // divided by their number. With 300.00 in 3 instalments at 5: 300 × 5 ÷ (100 × 3)
                // = 5.00 on each row, 15.00 in all. No rate gives zero, and the test on n prevents
                // a division by zero.
                const Currency reter =
                        f("vlTaxa").IsNull() || n <= 0
                                ? Currency()
                                : contasreceber::Proporcao(f("vlParcelasForma").AsCurrency(),
                                                           f("vlTaxa").AsCurrency(), 100LL * n);
                const QDate competencia = f("dtCompetencia").AsDate();
                // Value plus interest, less discount and fee: 100.00 + 2.00 − (5.00 + 3.00) =
                // 94.00. The amount actually paid plays no part in it.
                const Currency subTotal = (f("vlFatura").AsCurrency() + f("vlMulta").AsCurrency()) -
                                          (f("vlDesconto").AsCurrency() + reter);
                // These values must follow the order of the six names passed above; Tabela()
                // checks their number but not their order. The days late are counted from the due
                // date without the grace, so a row can show 3 days late and no interest.
                return std::vector<report::Value>{
                        contasreceber::DiasAtraso(f("dtVencimento").AsDateTime(),
                                                  f("dtPago").AsDateTime()),
                        reter,
                        competencia.toString(QStringLiteral("MM/yyyy")),
                        competencia.year(),
                        competencia.month(),
                        subTotal};
            });
}

void TfrmImpContasLiquidadas::MontaResumos() {
    // Copies of the rows in other orders; the database is read once. Every
    // copy is bound, so a layout page left hidden still finds its dataset.
    auto copia = [this](const char* ordem) -> std::shared_ptr<report::DataSource> {
        // The sorted source is built on the shared `Relatorio`, so the table must be fully loaded
        // before this runs.
        return std::make_shared<report::SortedDataSource>(Relatorio, QLatin1String(ordem));
    };
    // The sort keys are columns of the table, not of the printed list: idUnidade and ID, for
    // instance, are missing from ColunasLiquidadas. Renaming one in the SQL means changing it here
    // too.
    ResumoLoja = copia("cdLoja, idUnidade, ID");
    Resumo = copia("idVendedor, idFormaPagamento");
    ResumoPagamento = copia("cdLoja, idUnidade, idFormaPagamento");
    ResumoPagamentoGeral = copia("idFormaPagamento");
    // The year has to come first, or January 2024 and January 2025 would stand side by side.
    ResumoCompetencia = copia("ano, mes");
}

// Returns true only when there are rows and the report is fully bound. A false return comes before
// the binding, so the datasets and variables of frxReport stay as they were.
bool TfrmImpContasLiquidadas::Prepara() {
    const TSelecaoFiltro lojas = Filtro->SelecaoLojas();
    const TSelecaoFiltro unidades = Filtro->SelecaoUnidades();
    const TSelecaoFiltro formas = clbFormaPagamento->Selecao();
    // Ids and caption come from the same selection object, so the heading printed describes the
    // ticks that were stored.
    Lojas = lojas.IdLista();
    LegendaLojas = lojas.Legenda(QStringLiteral("TODAS AS LOJAS"));
    Unidades = unidades.IdLista();
    LegendaUnidades = unidades.Legenda(QStringLiteral("TODAS AS UNIDADES"));
    Pagamento = formas.IdLista();
    LegendaFormas = formas.Legenda(QStringLiteral("TODAS AS FORMAS DE PAGAMENTO"));
    Bairros = Endereco->clbBairro->Selecao().IdLista();
    Convenios = clbConvenio->Selecao().IdLista();
    Regiao = Filtro->SelecaoRegioes().IdLista();
    idVendedorDomiciliar = clbVendedorDomiciliar->Selecao().IdLista();
    // Without a period there is nothing to query; the method ends before dtInicio and dtFinal are
    // touched, so they keep their former values.
    const std::optional<TPeriodo> periodo = Filtro->LePeriodo();
    if (!periodo) return false;
    dtInicio = periodo->Inicio;
    dtFinal = periodo->Fim;
    // Tested before the query so that no database work is done for a report without pages. The
    // details box is ticked again, which lets the next attempt pass this test.
    if (!chkDetalhes->isChecked() && !chkResumoGeral->isChecked() && !chkVendedor->isChecked() &&
        !chkFormaPagamento->isChecked() && !chkCompetencia->isChecked()) {
        Local->MSG_OK(QStringLiteral("Selececione ao menos uma opção!"));
        chkDetalhes->setChecked(true);
        return false;
    }
    MontaRelatorio();
    // The summaries hold the same rows, so an empty main table means that they would all be empty
    // too.
    if (Relatorio->rowCount() == 0) {
        Local->MSG_OK(QStringLiteral("Nenhum lançamento encontrado!"));
        return false;
    }
    MontaResumos();
    // The table is held here through its base type so that it and the sorted sources fit in one
    // list. The layout looks its data up by these names, so they must stay as the layout has them.
    const std::pair<QString, std::shared_ptr<report::DataSource>> datasets[] = {
            {u"Relatorio"_s, Relatorio},
            {u"ResumoLoja"_s, ResumoLoja},
            {u"Resumo"_s, Resumo},
            {u"ResumoPagamento"_s, ResumoPagamento},
            {u"ResumoPagamentoGeral"_s, ResumoPagamentoGeral},
            {u"ResumoCompetencia"_s, ResumoCompetencia}};
    // Every page lists the same rows, so whichever pages are printed export them.
    for (const auto& [nome, dados] : datasets) {
        frxReport.setDataset(nome, dados);
        frxReport.setColumns(nome, ColunasLiquidadas);
    }
    // In these date formats a capital MM is the month; a lower-case mm would print minutes.
    Variaveis = {
            {QStringLiteral("LojasF"), QStringLiteral("LOJAS: ") + LegendaLojas},
            {QStringLiteral("UnidadesF"), QStringLiteral("UNIDADES: ") + LegendaUnidades},
            {QStringLiteral("FormasF"), QStringLiteral("FORMA DE PAGAMENTO: ") + LegendaFormas},
            {QStringLiteral("PeriodoF"),
             QStringLiteral("PERÍODO DE: ") + dtInicio.toString(QStringLiteral("dd/MM/yyyy")) +
                     QStringLiteral(" A ") + dtFinal.toString(QStringLiteral("dd/MM/yyyy"))}};
    return true;
}

void TfrmImpContasLiquidadas::EscolhePaginas() {
    // Six entries for five boxes: the payment-method box rules both index 3 and index 4, in line
    // with the two payment summaries, one by store and unit and one overall.
    const bool paginas[] = {chkDetalhes->isChecked(),       chkResumoGeral->isChecked(),
                            chkVendedor->isChecked(),       chkFormaPagamento->isChecked(),
                            chkFormaPagamento->isChecked(), chkCompetencia->isChecked()};
    // The second bound keeps a layout with fewer than six pages from being indexed past its end.
    // Pages beyond the sixth keep the visibility they have.
    for (int i = 0; i < 6 && i < frxReport.pageCount(); ++i)
        frxReport.setPageVisible(i, paginas[i]);
}
