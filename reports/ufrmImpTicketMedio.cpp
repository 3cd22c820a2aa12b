/*
 * Works out the average ticket of each store for one month, sets it beside a second month, and
 * breaks the main month down by product group. Prepara checks both months and the store choice
 * before any query runs, then calls MontaLojas four times and MontaRelatorio once. Both copy their
 * query into rows, compute the ticket through ticket::Ticket, sort with ordenaTicket and fill an
 * in-memory table. The SQL leaves the rows unordered, so the order printed comes from those sorts.
 */
#include "ufrmImpTicketMedio.h"
#include "ModelosRelatorios.h"
#include "TicketMedio.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/ui/EditMask.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;
using report::ColumnKind;

namespace {

// Shared by the two month fields, so both give Prepara the same form of text to read.
const QString MascaraMesTicket = u"!99/9999;1;_"_s;

// Every listed store, with what its counted sales of the month add up to
// (a store without sales gives zeros). The unit mode picks the sales.
QString sqlTicketLojas(TfrmImpTicketMedio::ModoUnidade modo, const QList<int>& lojas,
                       const QList<int>& unidades) {
    // Stays empty when all units count and none is ticked; the text then has no unit condition.
    QString unidade;
    switch (modo) {
    case TfrmImpTicketMedio::ModoUnidade::SoLoja: unidade = u" AND V.idUnidade IS NULL"_s; break;
    case TfrmImpTicketMedio::ModoUnidade::SoUnidades:
        // A sale without a unit is already ruled out here, so the ticked units can only narrow the
        // list further.
        unidade = u" AND V.idUnidade IS NOT NULL"_s +
                  TFiltroRelatorio::CondicaoIn(u"V.idUnidade"_s, unidades);
        break;
    case TfrmImpTicketMedio::ModoUnidade::Todas:
        // The store's own sales always count, beside the units ticked.
        if (!unidades.isEmpty()) {
            // Works on a copy, as the caller uses the same list for the other tables. Units {3, 5}
            // become {0, 3, 5}, and a list that already has 0 is left alone. Without the test for
            // an empty list, the added 0 would turn "no filter" into a filter on unit 0.
            QList<int> comLoja = unidades;
            if (!comLoja.contains(0)) comLoja.prepend(0);
            unidade = TFiltroRelatorio::CondicaoUnidades(u"V.idUnidade"_s, comLoja);
        }
        break;
    }
    // The inner SELECT first adds up each sale, so COUNT counts sales and not rows of the view:
    // rows of 100.00 and 50.00 with one idVenda make one sale of 150.00. The period and unit
    // conditions must stay inside it; in the outer WHERE they would drop the stores without sales
    // that the LEFT JOIN keeps.
    return u"SELECT L.cdLoja, L.nmLoja, COALESCE(SUM(X.vlFinal), 0) AS vlTotal, COUNT(X.idVenda) "
           u"AS qtVendas FROM tbgLoja L "
           "LEFT JOIN (SELECT V.idLoja, V.idVenda, SUM(V.vlFinal) AS vlFinal FROM "
           "vwDetalhamentoVenda V "
           "WHERE V.qtProdutos > 0 AND "_s +
           TPeriodo::Condicao(u"V.dtVenda"_s) + unidade +
           u" GROUP BY V.idLoja, V.idVenda) X ON X.idLoja = L.idLoja WHERE L.idLoja IN "_s +
           db::Dialect::inList(lojas) + u" GROUP BY L.cdLoja, L.nmLoja"_s;
}

// The groups' products of the month per listed store; with groups ticked,
// only those (the prescription row is group 0).
QString sqlTicketProduto(const QList<int>& lojas, const QList<int>& grupos) {
    // The inner join means that a store gets a row only for groups it sold in the month, unlike
    // sqlTicketLojas, which keeps every store. The month is matched by its text, not by a date
    // range.
    return u"SELECT L.cdLoja, L.nmLoja, T.flReceituario, T.idGrupo, T.nmGrupo, T.flVendaPar, "
           u"T.nnOrdem, "
           "SUM(T.qtProdutos) AS qtProdutos, SUM(T.vlFinal) AS vlFinal FROM tbgLoja L "
           "JOIN vwTicketVendaProduto T ON T.idLoja = L.idLoja AND T.cdCompetencia = :competencia "
           "AND T.qtProdutos > 0 "
           "WHERE L.idLoja IN "_s +
           db::Dialect::inList(lojas) + TFiltroRelatorio::CondicaoIn(u"T.idGrupo"_s, grupos) +
           u" GROUP BY L.cdLoja, L.nmLoja, T.flReceituario, T.idGrupo, T.nmGrupo, T.flVendaPar, T.nnOrdem"_s;
}

// appendRow fills by position, so this order must match the values in MontaLojas.
const QStringList CamposTicketLojas{u"cdLoja"_s,        u"nmLoja"_s,  u"cdCompetencia"_s,
                                    u"dsCompetencia"_s, u"vlTotal"_s, u"qtVendas"_s,
                                    u"vlTicket"_s};
// The same holds here for the values in MontaRelatorio. vlTotal takes the query's vlFinal, after
// any doubling for pairs.
const QStringList CamposTicketProduto{u"cdLoja"_s,        u"nmLoja"_s,        u"flReceituario"_s,
                                      u"idGrupo"_s,       u"nmGrupo"_s,       u"nnOrdem"_s,
                                      u"cdCompetencia"_s, u"dsCompetencia"_s, u"qtProdutos"_s,
                                      u"vlTotal"_s,       u"vlTicket"_s};

// Expects the first day of the month: from 01/02/2024 it goes to 01/03/2024 and back one day, to
// 29/02/2024.
TPeriodo mesInteiroTicket(const QDate& mes) { return {mes, mes.addMonths(1).addDays(-1)}; }

// A store's place in the order chosen: its code, or its ticket (ties by code).
template <class Linha>
void ordenaTicket(std::vector<Linha>& linhas, int ordem) {
    // Takes any row type with cdLoja and ticket, which lets both builders use their own local
    // struct. In descending order, tickets of 300.00, 250.00 and 300.00 for stores 7, 2 and 4 come
    // out as 4, 7, 2. An index that is neither of the two value orders sorts by code.
    std::stable_sort(linhas.begin(), linhas.end(), [ordem](const Linha& a, const Linha& b) {
        if (ordem == TfrmImpTicketMedio::ValorCrescente && a.ticket != b.ticket)
            return a.ticket < b.ticket;
        if (ordem == TfrmImpTicketMedio::ValorDecrescente && a.ticket != b.ticket)
            return b.ticket < a.ticket;
        return a.cdLoja < b.cdLoja;
    });
}

} // namespace

// Given to TicketGeral alone in Prepara, though the four store tables have the same fields.
const report::Columns TfrmImpTicketMedio::ColunasLojas{
        {u"cdLoja"_s, u"Cód."_s, ColumnKind::Integer},
        {u"nmLoja"_s, u"Loja"_s, ColumnKind::Text},
        {u"dsCompetencia"_s, u"Mês"_s, ColumnKind::Text},
        {u"qtVendas"_s, u"Vendas"_s, ColumnKind::Integer},
        {u"vlTotal"_s, u"Total"_s, ColumnKind::Money},
        {u"vlTicket"_s, u"Ticket"_s, ColumnKind::Money}};

const report::Columns TfrmImpTicketMedio::ColunasProduto{
        {u"nmGrupo"_s, u"Grupo"_s, ColumnKind::Text},
        {u"cdLoja"_s, u"Cód."_s, ColumnKind::Integer},
        {u"nmLoja"_s, u"Loja"_s, ColumnKind::Text},
        {u"qtProdutos"_s, u"Produtos"_s, ColumnKind::Integer},
        {u"vlTotal"_s, u"Total"_s, ColumnKind::Money},
        {u"vlTicket"_s, u"Ticket"_s, ColumnKind::Money}};

TfrmImpTicketMedio::TfrmImpTicketMedio(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Visiveis, parent) {
    setObjectName(u"frmImpTicketMedio"_s);
    relatorios::IniciaModelos();
    setWindowTitle(u"Relatório de Ticket Médio"_s);
    Filtro->CriaRegioes(this, u"REGIÃO"_s);
    Filtro->CriaLojas(this);
    Filtro->CriaUnidades(this, u"- UNIDADE NÃO INFORMADA -"_s);
    // The prescription item comes after the groups, with id 0.
    clbGrupo = Filtro->CriaLista(this, u"GRUPOS"_s, u"Grupo"_s,
                                 u"SELECT id, nome FROM (SELECT idGrupo AS id, nmGrupo AS nome, 0 "
                                 u"AS ordem FROM tbgGrupo "
                                 "UNION ALL SELECT 0, 'RECEITUÁRIO', 1) G ORDER BY ordem, nome"_s);
    medtIni = new QLineEdit(this);
    medtIni->setObjectName(u"medtIni"_s);
    ui::setEditMask(medtIni, MascaraMesTicket);
    medtFim = new QLineEdit(this);
    medtFim->setObjectName(u"medtFim"_s);
    ui::setEditMask(medtFim, MascaraMesTicket);
    cmbOrdem = new QComboBox(this);
    cmbOrdem->setObjectName(u"cmbOrdem"_s);
    // The index of an item goes straight to ordenaTicket, so the items must keep the order of the
    // values it compares with.
    cmbOrdem->addItems({u"CÓD. LOJAS"_s, u"VALOR CRESCENTE"_s, u"VALOR DECRESCENTE"_s});
    chkTicketUnitario = new QCheckBox(
            u"Exibir o valor do TICKET UNITÁRIO para produtos vendidos em par "_s, this);
    chkTicketUnitario->setObjectName(u"chkTicketUnitario"_s);
    Button1 = CriaVisualizar(u"Button1"_s);
    ArquivoRelatorio = u"TicketMedio.fr3"_s;

    auto* listas = new QGridLayout;
    listas->addWidget(Filtro->Regioes, 0, 0);
    listas->addWidget(Filtro->Lojas, 0, 1);
    listas->addWidget(Filtro->Unidades, 1, 0);
    listas->addWidget(clbGrupo, 1, 1);
    auto* meses = new QHBoxLayout;
    meses->addWidget(new QLabel(u"Principal:"_s, this));
    meses->addWidget(medtIni);
    meses->addWidget(new QLabel(u"A Comparar:"_s, this));
    meses->addWidget(medtFim);
    meses->addWidget(new QLabel(u"Ordem:"_s, this));
    meses->addWidget(cmbOrdem);
    meses->addStretch();
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(chkTicketUnitario);
    rodape->addStretch();
    rodape->addWidget(Button1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(listas, 1);
    l->addLayout(meses);
    l->addLayout(rodape);
    resize(760, 620);
}

void TfrmImpTicketMedio::FormShow() {
    TfrmRelatorio::FormShow();
    const QDate hoje = Local->dtServidor.date();
    const QDate mes(hoje.year(), hoje.month(), 1);
    // Proposes the last full month and the one before it: in March these are February and January,
    // and in January they are December and November of the year before.
    medtIni->setText(ticket::Competencia(mes.addMonths(-1)));
    medtFim->setText(ticket::Competencia(mes.addMonths(-2)));
}

std::shared_ptr<report::TableDataSource>
TfrmImpTicketMedio::MontaLojas(const QDate& mes, ModoUnidade modo, const QList<int>& lojas,
                               const QList<int>& unidades) const {
    // The query is local and the method const: the result exists only in the table returned, so
    // the calls in Prepara do not affect one another.
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(sqlTicketLojas(modo, lojas, unidades));
    mesInteiroTicket(mes).Vincula(q);
    Local->AbreConexao(q);
    struct Linha {
        qint64 cdLoja;
        QString nmLoja;
        Currency total;
        qint64 vendas;
        Currency ticket;
    };
    std::vector<Linha> linhas;
    for (q.First(); !q.Eof(); q.Next()) {
        const Currency total = q.FieldByName(u"vlTotal"_s).AsCurrency();
        const qint64 vendas = q.FieldByName(u"qtVendas"_s).AsLargeInt();
        // A store without sales comes here with a total and a count of zero, so ticket::Ticket is
        // also called with a count of 0.
        linhas.push_back({q.FieldByName(u"cdLoja"_s).AsLargeInt(),
                          q.FieldByName(u"nmLoja"_s).AsString(), total, vendas,
                          ticket::Ticket(total, vendas)});
    }
    // Each table is sorted by its own tickets. Under a value order the same store can stand on
    // different rows in two tables, so they have to be matched by cdLoja and not by position.
    ordenaTicket(linhas, cmbOrdem->currentIndex());
    auto t = std::make_shared<report::TableDataSource>(CamposTicketLojas);
    for (const Linha& l : linhas)
        t->appendRow({l.cdLoja, l.nmLoja, ticket::Competencia(mes),
                      ticket::DescricaoCompetencia(mes), l.total, l.vendas, l.ticket});
    return t;
}

void TfrmImpTicketMedio::MontaRelatorio(const QDate& mes, const QList<int>& lojas) {
    db::Query q(DM->ADOConnection1);
    // The groups are read from the list here, while the stores come from the caller so that they
    // are the same as in the store tables.
    q.SQL.setText(sqlTicketProduto(lojas, clbGrupo->Selecao().Ids));
    q.ParamByName(u"competencia"_s).Value = ticket::Competencia(mes);
    Local->AbreConexao(q);
    struct Linha {
        qint64 cdLoja;
        QString nmLoja;
        int flReceituario, idGrupo;
        QString nmGrupo;
        int nnOrdem;
        qint64 produtos;
        Currency total, ticket;
    };
    // A pair-sold group shows the value of a pair unless the unit ticket is asked.
    const bool unitario = chkTicketUnitario->isChecked();
    std::vector<Linha> linhas;
    for (q.First(); !q.Eof(); q.Next()) {
        const qint64 produtos = q.FieldByName(u"qtProdutos"_s).AsLargeInt();
        Currency total = q.FieldByName(u"vlFinal"_s).AsCurrency();
        // The ticket is computed before any doubling. If 10 products worth 1000.00 give a ticket
        // of 100.00, a pair-sold group shows 200.00 and a total of 2000.00, and the product count
        // stays at 10.
        Currency valor = ticket::Ticket(total, produtos);
        if (!unitario && q.FieldByName(u"flVendaPar"_s).AsInteger() != 0) {
            total = total * int64_t{2};
            valor = valor * int64_t{2};
        }
        linhas.push_back(
                {q.FieldByName(u"cdLoja"_s).AsLargeInt(), q.FieldByName(u"nmLoja"_s).AsString(),
                 q.FieldByName(u"flReceituario"_s).AsInteger(),
                 q.FieldByName(u"idGrupo"_s).AsInteger(), q.FieldByName(u"nmGrupo"_s).AsString(),
                 q.FieldByName(u"nnOrdem"_s).AsInteger(), produtos, total, valor});
    }
    ordenaTicket(linhas, cmbOrdem->currentIndex());
    // Brings the groups together without losing the store order made just before, because a stable
    // sort keeps equal rows as they were. With the two sorts swapped, the rows of one group would
    // be scattered among the others.
    std::stable_sort(linhas.begin(), linhas.end(), [](const Linha& a, const Linha& b) {
        if (a.nnOrdem != b.nnOrdem) return a.nnOrdem < b.nnOrdem;
        return a.nmGrupo < b.nmGrupo;
    });
    TicketProduto = std::make_shared<report::TableDataSource>(CamposTicketProduto);
    // A row whose idGrupo is not above 0 is labelled "RECEITUÁRIO", whatever name the query
    // returned. The sort above still used the query's name.
    for (const Linha& l : linhas)
        TicketProduto->appendRow({l.cdLoja, l.nmLoja, l.flReceituario, l.idGrupo,
                                  l.idGrupo > 0 ? l.nmGrupo : u"RECEITUÁRIO"_s, l.nnOrdem,
                                  ticket::Competencia(mes), ticket::DescricaoCompetencia(mes),
                                  l.produtos, l.total, l.ticket});
}

bool TfrmImpTicketMedio::Prepara() {
    // A month that cannot be read stops the run with a message and puts the focus on its field,
    // before the tables of the last run are replaced.
    const std::optional<QDate> principal = ticket::LeCompetencia(medtIni->text());
    if (!principal) {
        Local->MSG_OK(u"Verifique a data inicial!"_s, true);
        medtIni->setFocus();
        return false;
    }
    const std::optional<QDate> comparar = ticket::LeCompetencia(medtFim->text());
    if (!comparar) {
        Local->MSG_OK(u"Verifique a data final!"_s, true);
        medtFim->setFocus();
        return false;
    }
    // The heading below reads row 0 of TicketLojas, so at least one store is needed.
    if (!Filtro->ExigeLoja(u"Informe a Loja que deseja visualizar!"_s)) return false;
    const QList<int> lojas = Filtro->LojasDoRelatorio();
    const QList<int> unidades = Filtro->SelecaoUnidades().Ids;
    // The units have no effect in the first call, as SoLoja ignores them. The last two calls
    // differ only in the month, which makes their tables comparable.
    TicketLojas = MontaLojas(*principal, ModoUnidade::SoLoja, lojas, unidades);
    TicketUnidade = MontaLojas(*principal, ModoUnidade::SoUnidades, lojas, unidades);
    TicketGeral = MontaLojas(*principal, ModoUnidade::Todas, lojas, unidades);
    TicketComparativo = MontaLojas(*comparar, ModoUnidade::Todas, lojas, unidades);
    // Leaves its result in the member TicketProduto, so it has to run before that table is handed
    // to the report.
    MontaRelatorio(*principal, lojas);
    frxReport.setDataset(u"TicketLojas"_s, TicketLojas);
    frxReport.setDataset(u"TicketUnidade"_s, TicketUnidade);
    frxReport.setDataset(u"TicketGeral"_s, TicketGeral);
    frxReport.setDataset(u"TicketComparativo"_s, TicketComparativo);
    frxReport.setDataset(u"TicketProduto"_s, TicketProduto);
    frxReport.setColumns(u"TicketGeral"_s, ColunasLojas);
    frxReport.setColumns(u"TicketProduto"_s, ColunasProduto);
    // Every ticked store has a row, so there is no empty result.
    Variaveis = {{u"PERIODO"_s,
                  TicketLojas->value(0, TicketLojas->columnIndex(u"dsCompetencia"_s)).toText()},
                 {u"LOJAVISUALIZA"_s, Filtro->LegendaLojas(u"SEM FILTRO POR LOJA"_s)},
                 {u"UNIDADESVISUALIZA"_s,
                  Filtro->SelecaoUnidades().Legenda(u"SEM FILTRO POR UNIDADE"_s)}};
    return true;
}
