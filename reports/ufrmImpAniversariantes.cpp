/*
 * Finds the customers with a birthday in a span of days and lists their sales and duplicatas, one
 * row each, with amounts summed from the instalments. Prepara reads the form and calls
 * MontaRelatorio, which queries, works out each birthday, sorts and stores the rows in Relatorio;
 * Prepara then hands that table to the preview. MontaExcel runs no query: it reads Relatorio,
 * Nascimento and the ticked names, so Prepara must have succeeded before it. The SQL builder and
 * the parameter binder go together: a marker written under a condition needs its value bound under
 * the same one.
 */
#include "ufrmImpAniversariantes.h"
#include "SqlRelatorios.h"
#include "ModelosRelatorios.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/ui/EditMask.h"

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

// MontaRelatorio fills this by position. The three id lists share one type, so a changed order
// here would still compile and would filter districts by city ids. A missing sale date leaves that
// end of the sale period open.
struct FiltrosAniversario {
    TPeriodo nascimento;
    QList<int> cidades, bairros, lojas;
    std::optional<QDate> inicioVenda, fimVenda;
};

// The instalments of the row's sale (flVenda 1) or duplicata (0) that are
// not deleted, summed with `condicao`.
QString somaFaturas(const QString& valor, const QString& condicao) {
    // The document's kind decides which instalment column is compared, so sale 7 does not add up
    // the instalments of duplicata 7. The text refers to VD and works only inside a query that
    // gives a document row that alias. COALESCE makes the sum over no instalments 0 instead of
    // null.
    return u"(SELECT COALESCE(SUM(F."_s + valor +
           u"), 0) FROM tbgFatura F WHERE F.flExcluida = 0 AND "
           "((VD.flVenda = 1 AND F.idVenda = VD.id) OR (VD.flVenda = 0 AND F.idDuplicata = VD.id))"_s +
           condicao + u")"_s;
}

QString sqlAniversariantes(const db::Dialect& d, const FiltrosAniversario& f) {
    // A birth date becomes month times 100 plus day, so 15/03/1980 is 315 and the birth year plays
    // no part in the comparison.
    const QString mesDia = u"("_s + d.month(u"P.dtNascimento"_s) + u" * 100 + "_s +
                           d.day(u"P.dtNascimento"_s) + u")"_s;
    QString sql = u"SELECT DISTINCT P.idPessoa, P.cdPessoa, P.nmPessoa, P.dtNascimento, "
                  "COALESCE(NULLIF(TRIM(P.dsEmail), ''), 'NC') AS dsEmail, "_s +
                  relatorios::Telefones(u"P"_s, u"NC"_s) +
                  u" AS tel, UPPER(E.nmLogradouro || ' ' || COALESCE(P.nnEndereco, '') || ' - ' || "
                  u"E.nmBairro) AS Endereco, "
                  "E.idCidade, E.idBairro, E.nmCidade || ', ' || E.sgEstado AS nmCidade, VD.id, "
                  "VD.cd, VD.flVenda, "
                  "VD.Tipo || ' - ' || CAST(VD.cd AS TEXT) AS Tipo, "_s +
                  somaFaturas(u"vlFatura"_s, {}) + u" AS ValorTotal, "_s +
                  somaFaturas(u"vlPago"_s, u" AND F.dtPago IS NOT NULL"_s) + u" AS ValorPago, "_s +
                  // Overdue: open and already due (the definition the overdue counts use).
                  somaFaturas(u"vlFatura"_s,
                              u" AND F.vlPago IS NULL AND F.dtVencimento <= "_s + d.now()) +
                  u" AS ValorAtrasado "
                  "FROM vwPessoa P "
                  "JOIN vwVendaDuplicata VD ON VD.idPessoa = P.idPessoa "
                  "JOIN vwEndereco E ON E.idLogradouro = P.idLogradouro "
                  "WHERE P.dtNascimento IS NOT NULL"_s;
    // Birthdays by month and day; a period of a year or more takes them all.
    if (f.nascimento.Inicio.addYears(1) > f.nascimento.Fim) {
        // Without the test above, a period from 15/03/2024 to 15/03/2025 would shrink to 315 up to
        // 315 and find a single day instead of the whole year.
        const int inicio = f.nascimento.Inicio.month() * 100 + f.nascimento.Inicio.day();
        const int fim = f.nascimento.Fim.month() * 100 + f.nascimento.Fim.day();
        // From 20/12 to 10/01 the bounds are 1220 and 110, and no number lies between them; the
        // period is then split into 1220 and later or 110 and earlier. Both forms use the same two
        // markers, so the binding does not depend on the form chosen.
        sql += inicio <= fim
                       ? u" AND "_s + mesDia + u" BETWEEN :mdInicio AND :mdFim"_s
                       : u" AND ("_s + mesDia + u" >= :mdInicio OR "_s + mesDia + u" <= :mdFim)"_s;
    }
    // These pieces bring their own AND, so they can follow the WHERE clause directly.
    sql += TFiltroRelatorio::CondicaoIn(u"E.idCidade"_s, f.cidades) +
           TFiltroRelatorio::CondicaoIn(u"E.idBairro"_s, f.bairros) +
           TFiltroRelatorio::CondicaoLojas(u"VD.idLoja"_s, f.lojas);
    if (f.inicioVenda) sql += u" AND VD.dtRegistro >= :venInicio"_s;
    // The bound is the day after the last one and is exclusive, so a document registered at 18:30
    // on the last day is still found.
    if (f.fimVenda) sql += u" AND VD.dtRegistro < :venFimMaisUm"_s;
    return sql;
}

void vinculaAniversario(db::Query& q, const FiltrosAniversario& f) {
    // The markers are absent for a period of a year or more. Asking the finished text keeps that
    // rule in one place, but the SQL must be set before this is called.
    if (q.SQL.Text().contains(u":mdInicio"_s)) {
        q.ParamByName(u"mdInicio"_s).Value =
                f.nascimento.Inicio.month() * 100 + f.nascimento.Inicio.day();
        q.ParamByName(u"mdFim"_s).Value = f.nascimento.Fim.month() * 100 + f.nascimento.Fim.day();
    }
    if (f.inicioVenda) q.ParamByName(u"venInicio"_s).Value = QDateTime(*f.inicioVenda, QTime(0, 0));
    // An end date of 31/05 is bound as 01/06 at 00:00, to match the exclusive comparison in the
    // SQL.
    if (f.fimVenda)
        q.ParamByName(u"venFimMaisUm"_s).Value = QDateTime(f.fimVenda->addDays(1), QTime(0, 0));
}

// A sale date is optional: a field without digits is not used.
bool leDataOpcional(QLineEdit* edt, const QString& mensagem, std::optional<QDate>& data) {
    // Cleared first, so the two outcomes stay apart: true with no date means the field is unused,
    // false means digits were typed but LeData gave no date.
    data.reset();
    const QString texto = ui::maskText(edt);
    if (std::none_of(texto.cbegin(), texto.cend(), [](QChar c) { return c.isDigit(); }))
        return true;
    data = TFiltroRelatorio::LeData(edt, mensagem);
    return data.has_value();
}

// Both the column names of Relatorio and the order of the values in each row: MontaRelatorio walks
// this list for both. A name added here must be a column of the query; dtAniversario is the
// exception, being computed.
const QStringList CamposAniversario{
        u"idPessoa"_s,  u"cdPessoa"_s,     u"nmPessoa"_s, u"dtNascimento"_s, u"dtAniversario"_s,
        u"dsEmail"_s,   u"tel"_s,          u"Endereco"_s, u"idCidade"_s,     u"idBairro"_s,
        u"nmCidade"_s,  u"id"_s,           u"cd"_s,       u"Tipo"_s,         u"ValorTotal"_s,
        u"ValorPago"_s, u"ValorAtrasado"_s};

} // namespace

// The city has no column here because MontaExcel writes it once above each block.
const report::Columns TfrmImpAniversariantes::ColunasPlanilha{
        {u"Tipo"_s, u"Tipo"_s, ColumnKind::Text},
        {u"nmPessoa"_s, u"Cliente"_s, ColumnKind::Text},
        {u"dtAniversario"_s, u"Aniversário"_s, ColumnKind::Date},
        {u"Endereco"_s, u"Endereço"_s, ColumnKind::Text},
        {u"tel"_s, u"Contatos"_s, ColumnKind::Text},
        {u"ValorTotal"_s, u"Total Fatura"_s, ColumnKind::Money},
        {u"ValorPago"_s, u"Total Pago"_s, ColumnKind::Money},
        {u"ValorAtrasado"_s, u"Total Atrasado"_s, ColumnKind::Money}};

// Must stay below ColunasPlanilha: statics of one source file are initialised in the order of
// their definitions, and above it this would copy a list not yet built.
const report::Columns TfrmImpAniversariantes::Colunas =
        report::Columns{{u"nmCidade"_s, u"Cidade"_s, ColumnKind::Text}} +
        TfrmImpAniversariantes::ColunasPlanilha +
        report::Columns{{u"dsEmail"_s, u"E-mail"_s, ColumnKind::Text}};

// With a start of 20/12/2024, a birth on 10/01/1980 first gives 10/01/2024, which is too early, so
// the result is 10/01/2025. A birth on 28/12/1975 gives 28/12/2024 at once.
QDate TfrmImpAniversariantes::Aniversario(const QDate& nascimento, const QDate& inicio) {
    const auto noAno = [&nascimento](int ano) {
        // A valid birth date fails here only for 29 February: 2025 gives the 28th, while 2028
        // keeps the 29th.
        const QDate d(ano, nascimento.month(), nascimento.day());
        return d.isValid() ? d : QDate(ano, 2, 28);
    };
    const QDate este = noAno(inicio.year());
    return este >= inicio ? este : noAno(inicio.year() + 1);
}

TfrmImpAniversariantes::TfrmImpAniversariantes(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Atribuidas, parent) {
    setObjectName(u"frmImpAniversariantes"_s);
    relatorios::IniciaModelos();
    setWindowTitle(u"Relatório de Aniversariantes"_s);
    clbCidade = Filtro->CriaLista(
            this, u"CIDADES"_s, u"Cidade"_s,
            u"SELECT DISTINCT C.idCidade AS id, UPPER(C.nmCidade) AS nome FROM tbgBairro B "
            "JOIN tbgCidade C ON C.idCidade = B.idCidade ORDER BY nome"_s);
    // No SQL is given because the Consulta set below writes it for each load, from the cities
    // ticked at that time.
    clbBairro = Filtro->CriaLista(this, u"BAIRROS"_s, u"Bairro"_s, QString());
    // The districts of the ticked cities (all of them when none is ticked).
    clbBairro->Consulta = [this](db::Query& q) {
        q.Close();
        q.Parameters.Clear();
        // The condition 1 = 1 gives the optional city clause a WHERE to continue with its AND.
        q.SQL.setText(
                u"SELECT DISTINCT B.idBairro AS id, B.nmBairro AS nome FROM tbgBairro B WHERE 1 = 1"_s +
                TFiltroRelatorio::CondicaoIn(u"B.idCidade"_s, clbCidade->Selecao().Ids) +
                u" ORDER BY nome"_s);
    };
    // The city box, as a click on one city, reloads the districts.
    clbCidade->RecarregaComTodos = true;
    Filtro->CriaLojas(this);
    TDefinicaoPeriodo nascimento;
    nascimento.NomeInicio = u"edtIniNas"_s;
    nascimento.NomeFim = u"edtFimNas"_s;
    nascimento.RotuloInicio = u"Nascidos de"_s;
    nascimento.RotuloFim = u"até"_s;
    TCampoPeriodo* datas = Filtro->CriaPeriodo(this, nascimento);
    edtIniNas = datas->edtInicio;
    edtFimNas = datas->edtFim;
    // Made apart from the period control, as LePeriodo is for the birthdays and these two may stay
    // blank; Prepara reads them with leDataOpcional.
    edtIniVen = TFiltroRelatorio::CriaEditData(this, u"edtIniVen"_s);
    edtFimVen = TFiltroRelatorio::CriaEditData(this, u"edtFimVen"_s);
    Button1 = CriaVisualizar(u"Button1"_s);
    Button2 = CriaExcel(u"Button2"_s);
    ArquivoRelatorio = u"Aniversariantes.fr3"_s;
    NomeExcel = u"Aniversariantes"_s;

    auto* listas = new QGridLayout;
    listas->addWidget(clbCidade, 0, 0);
    listas->addWidget(clbBairro, 0, 1);
    listas->addWidget(Filtro->Lojas, 0, 2);
    auto* vendas = new QHBoxLayout;
    vendas->addWidget(new QLabel(u"Vendas de"_s, this));
    vendas->addWidget(edtIniVen);
    vendas->addWidget(new QLabel(u"até"_s, this));
    vendas->addWidget(edtFimVen);
    vendas->addStretch();
    vendas->addWidget(Button1);
    vendas->addWidget(Button2);
    auto* l = new QVBoxLayout(this);
    l->addLayout(listas, 1);
    l->addWidget(datas);
    l->addLayout(vendas);
    Liga(clbCidade, &TListaFiltro::alterada, [this] { clbBairro->Monta(); });
    resize(820, 560);
}

// A bad date ends the method before the database is queried. The ticked names and Nascimento are
// kept in members because MontaExcel needs them later.
bool TfrmImpAniversariantes::Prepara() {
    const std::optional<TPeriodo> periodo = Filtro->LePeriodo();
    if (!periodo) return false;
    Nascimento = *periodo;
    std::optional<QDate> inicioVenda, fimVenda;
    if (!leDataOpcional(edtIniVen, u"Verifique a data Inicial da Venda!"_s, inicioVenda))
        return false;
    if (!leDataOpcional(edtFimVen, u"Verifique a data Final da Venda!"_s, fimVenda)) return false;
    nmCidades = clbCidade->Selecao().Textos;
    nmBairros = clbBairro->Selecao().Textos;
    MontaRelatorio(inicioVenda, fimVenda);
    if (Relatorio->rowCount() == 0) {
        Local->MSG_OK(u"Nenhum lançamento encontrado!"_s);
        return false;
    }
    frxReport.setDataset(u"Relatorio"_s, Relatorio);
    frxReport.setColumns(u"Relatorio"_s, Colunas);
    Variaveis = {{u"Cidades"_s, u"Cidades: "_s + (nmCidades.isEmpty() ? u"TODAS AS CIDADES"_s
                                                                      : nmCidades.join(u", "_s))},
                 {u"Bairros"_s, u"Bairros: "_s + (nmBairros.isEmpty() ? u"TODOS OS BAIRROS"_s
                                                                      : nmBairros.join(u", "_s))},
                 {u"Periodo"_s, u"Perído: "_s + Nascimento.Texto()}};
    return true;
}

void TfrmImpAniversariantes::MontaRelatorio(const std::optional<QDate>& inicioVenda,
                                            const std::optional<QDate>& fimVenda) {
    const FiltrosAniversario f{Nascimento,
                               clbCidade->Selecao().Ids,
                               clbBairro->Selecao().Ids,
                               Filtro->LojasDoRelatorio(),
                               inicioVenda,
                               fimVenda};
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(sqlAniversariantes(DM->ADOConnection1->dialect(), f));
    vinculaAniversario(q, f);
    Local->AbreConexao(q);

    // Keeps the sort keys beside the values, since flVenda is needed for the order but is not a
    // field of Relatorio.
    struct Linha {
        std::vector<report::Value> valores;
        QString cidade, nome;
        QDate aniversario;
        int venda = 0, codigo = 0;
    };
    std::vector<Linha> linhas;
    for (q.First(); !q.Eof(); q.Next()) {
        Linha l;
        l.cidade = q.FieldByName(u"nmCidade"_s).AsString();
        l.nome = q.FieldByName(u"nmPessoa"_s).AsString();
        // The period's start decides the year, so one list can hold December birthdays of one year
        // and January birthdays of the next.
        l.aniversario = Aniversario(q.FieldByName(u"dtNascimento"_s).AsDate(), Nascimento.Inicio);
        l.venda = q.FieldByName(u"flVenda"_s).AsInteger();
        l.codigo = q.FieldByName(u"cd"_s).AsInteger();
        for (const QString& campo : CamposAniversario) {
            // Tested before the query is asked for a field, because the SELECT has no
            // dtAniversario. The prefix test below sends the three sums through AsCurrency, so a
            // new amount needs a name starting with Valor.
            if (campo == u"dtAniversario"_s)
                l.valores.emplace_back(l.aniversario);
            else if (campo.startsWith(u"Valor"_s))
                l.valores.emplace_back(q.FieldByName(campo).AsCurrency());
            else if (campo == u"dtNascimento"_s)
                l.valores.emplace_back(q.FieldByName(campo).AsDate());
            else
                l.valores.push_back(report::Value::fromVariant(q.FieldByName(campo).Value()));
        }
        linhas.push_back(std::move(l));
    }
    // By city, the latest birthday first, then by name; a customer's sales
    // before the duplicatas, each kind by code.
    std::stable_sort(linhas.begin(), linhas.end(), [](const Linha& a, const Linha& b) {
        // The city must stay the first key: MontaExcel opens a block whenever the city changes,
        // and scattered rows would repeat its heading.
        if (a.cidade != b.cidade) return a.cidade < b.cidade;
        // Compares full dates, so 10/01/2025 comes before 28/12/2024 in a period across the new
        // year.
        if (a.aniversario != b.aniversario) return a.aniversario > b.aniversario;
        if (a.nome != b.nome) return a.nome < b.nome;
        if (a.venda != b.venda) return a.venda > b.venda;
        return a.codigo < b.codigo;
    });
    Relatorio = std::make_shared<report::TableDataSource>(CamposAniversario);
    // The values are moved out, so linhas must not be read after this loop.
    for (Linha& l : linhas) Relatorio->appendRow(std::move(l.valores));
}

void TfrmImpAniversariantes::MontaExcel() {
    Excel = excel::Workbook();
    excel::Worksheet& planilha = Excel.addSheet();
    const int colunas = static_cast<int>(ColunasPlanilha.size());
    TFiltroRelatorio::CabecalhoPlanilha(planilha, colunas, u"ANIVERSARIANTES"_s,
                                        {u"Cidades: "_s + nmCidades.join(u", "_s),
                                         u"Bairros: "_s + nmBairros.join(u", "_s),
                                         u"Perído: "_s + Nascimento.Texto()});
    const int cCidade = Relatorio->columnIndex(u"nmCidade"_s);
    // Sheet columns and Relatorio fields have different orders; the positions are looked up once
    // here instead of for each cell.
    QList<int> indices;
    for (const report::Column& c : ColunasPlanilha) indices << Relatorio->columnIndex(c.field);
    // The first city name goes in row 6, under the heading. With three rows of data, its column
    // headings take row 7 and the data rows 8 to 10; the next city's name then goes in row 13.
    int linha = 6;
    for (int r = 0; r < Relatorio->rowCount(); ++r) {
        const QString cidade = Relatorio->value(r, cCidade).toText();
        // The test for the first row comes first, so the row before it is never asked for.
        if (r == 0 || cidade != Relatorio->value(r - 1, cCidade).toText()) {
            if (r > 0) linha += 2; // two blank rows close the previous city
            planilha.merge(linha, 1, linha, colunas);
            planilha.setValue(linha, 1, cidade);
            excel::Style& s = planilha.style(linha, 1);
            s.fill = Local->CorSistema;
            s.fontColor = QColor(Qt::white);
            s.bold = true;
            s.fontSize = 12;
            s.hAlign = excel::HAlign::Center;
            ++linha;
            for (int c = 0; c < colunas; ++c) {
                Local->AddCabecalhoExcel(linha, c + 1, ColunasPlanilha[c].heading, planilha);
                // Styled after AddCabecalhoExcel has filled the cell, so that white with black
                // text is what remains.
                excel::Style& h = planilha.style(linha, c + 1);
                h.fill = QColor(Qt::white);
                h.fontColor = QColor(Qt::black);
            }
            ++linha;
        }
        for (int c = 0; c < colunas; ++c) {
            const report::Column& coluna = ColunasPlanilha[c];
            const report::Value v = Relatorio->value(r, indices[c]);
            TFiltroRelatorio::CelulaPlanilha(planilha, linha, c + 1, coluna, v);
        }
        ++linha;
    }
    // Comes last, when the cells whose widths count have been written.
    planilha.autoFitColumns();
}
