/*
 * Holds the arithmetic, colours, texts and the query behind the monthly store goals, without any
 * window of its own. LinhasDashboard reads one row per store and passes it through Calcula, which
 * fills the balance and the three shares; Totais sums such rows and goes through Calcula too, so
 * stores and totals follow the same rules. Shares are rounded in Atingimento, and the style
 * functions choose colours from the resulting numbers, not from the text shown.
 */
#include "Metas.h"
#include "core/FiltroRelatorio.h"
#include "core/Local.h"
#include "platform/ui/Regional.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace metas {

namespace {
const Currency Cem = Currency::fromInt(100);
// The upper end is inclusive: a missing share of 20,00 is still orange and 20,01 is red.
const Currency LimiteLaranja = Currency::fromInt(20);

const QColor Verde(0, 128, 0);
const QColor Vermelho(Qt::red);
const QColor Laranja(255, 128, 0);
const QColor FundoVermelho(254, 197, 197);
const QColor FundoVerde(213, 255, 213);
} // namespace

// The pattern demands two digits for the month and four for the year, so "03/2024" gives 1 March
// 2024 while "3/2024" and "13/2024" give none.
std::optional<QDate> Competencia(const QString& texto) {
    static const QRegularExpression formato(u"^(0[1-9]|1[0-2])/([0-9]{4})$"_s);
    const QRegularExpressionMatch m = formato.match(texto);
    if (!m.hasMatch()) return std::nullopt;
    const QDate dia(m.captured(2).toInt(), m.captured(1).toInt(), 1);
    // Catches what the pattern lets through: "01/0000" matches, but QDate has no year 0.
    if (!dia.isValid()) return std::nullopt;
    return dia;
}

// The inverse of Competencia. An invalid date gives an empty text.
QString TextoCompetencia(const QDate& dia) { return dia.toString(u"MM/yyyy"_s); }

// Rounds once, after the sum: 10.000 with 10 % gives 11.000,00.
Currency Proposta(Currency standart, double percentual) {
    return (standart + standart.percent(percentual)).roundedToCents();
}

TAtingimento Atingimento(Currency realizado, Currency meta) {
    if (meta <= Currency() || realizado >= meta) return {Currency(), Cem};
    // Each share is its own expression rounded once to the cent of a percent:
    // reached = realised / goal x 100, missing = 100 - realised / goal x 100
    // (taken exactly, as (goal - realised) x 100 / goal), so the missing share
    // is never the rounded reached share taken from 100 (15.999 of 20.000 is
    // 79,995 % reached and 20,005 % missing: 80,00 and 20,01).
    const Currency atingido = realizado.mulDiv(100 * Currency::Scale, meta.raw(), 2);
    const Currency aAtingir = (meta - realizado).mulDiv(100 * Currency::Scale, meta.raw(), 2);
    return {aAtingir, atingido};
}

TEstiloCelula EstiloSaldo(Currency saldo) {
    if (saldo < Currency()) return {Vermelho, FundoVermelho, true};
    return {Verde, FundoVerde, true};
}

// Expects the missing share, not the reached one. 16.000 of 20.000 leaves 20,00 and is orange;
// 15.999 leaves 20,01 and is red.
TEstiloCelula EstiloPercentual(Currency aAtingir) {
    if (aAtingir == Currency()) return {Verde, QColor(), false};
    if (aAtingir > Currency() && aAtingir <= LimiteLaranja) return {Laranja, QColor(), false};
    return {Vermelho, QColor(), false};
}

TEstiloCelula EstiloTotais() { return {QColor(Qt::black), QColor(Qt::yellow), true}; }

// Works on its own copy and returns it. The balance is measured against the Premium goal alone,
// while each goal gets its own shares.
TLinhaMeta Calcula(TLinhaMeta linha) {
    linha.vlSaldo = linha.vlRealizado - linha.vlMetaPremium;
    linha.standart = Atingimento(linha.vlRealizado, linha.vlMetaStandart);
    linha.premium = Atingimento(linha.vlRealizado, linha.vlMetaPremium);
    linha.master = Atingimento(linha.vlRealizado, linha.vlMetaMaster);
    return linha;
}

// Shares come from the sums and are no average of the rows: 50 of 100 and 300 of 300 give 350 of
// 400, which is 87,50, not 75. An empty list has goals of 0, which count as reached.
TLinhaMeta Totais(const QList<TLinhaMeta>& linhas) {
    TLinhaMeta t;
    t.nmRegiao = u"-"_s;
    t.nmLoja = u"Totais"_s;
    for (const TLinhaMeta& l : linhas) {
        t.vlRealizado += l.vlRealizado;
        t.vlMetaStandart += l.vlMetaStandart;
        t.vlMetaPremium += l.vlMetaPremium;
        t.vlMetaMaster += l.vlMetaMaster;
    }
    return Calcula(t);
}

QList<TLinhaMeta> LinhasDashboard(db::Query& q, const TFiltroDashboard& filtro) {
    // The month's active sales (financial status 1 or 2) per store, beside the goals.
    q.Close();
    q.Parameters.Clear();
    // Sales are summed per store before the join, so a goal row is not multiplied by its sales.
    // The left join and COALESCE keep a store that sold nothing, with 0; a store without a goal
    // row for the month does not appear.
    q.SQL.setText(
            u"SELECT L.idLoja, R.nmRegiao, L.nmLoja, ML.vlMetaStandart, ML.vlMetaPremium, "
            u"ML.vlMetaMaster, "
            "COALESCE(S.vlRealizado, 0) AS vlRealizado "
            "FROM comMetaCompetenciaLoja ML "
            "JOIN comMetaCompetencia MC ON MC.idCompetencia = ML.idCompetencia "
            "JOIN vwLojaVisibilidade L ON L.idLoja = ML.idLoja AND L.idPessoa = :usuario "
            "LEFT JOIN tbgRegiao R ON R.idRegiao = L.idRegiao "
            "LEFT JOIN (SELECT D.idLoja, SUM(D.vlFinal) AS vlRealizado FROM vwDetalhamentoVenda D "
            "           WHERE D.idStatus IN (1, 2) AND D.dtVenda >= :inicio AND D.dtVenda < :fim "
            "           GROUP BY D.idLoja) S ON S.idLoja = ML.idLoja "
            "WHERE MC.cdCompetencia = :competencia"_s +
            TFiltroRelatorio::CondicaoIn(u"L.idRegiao"_s, filtro.regioes) +
            TFiltroRelatorio::CondicaoIn(u"L.idLoja"_s, filtro.lojas) +
            u" ORDER BY R.nmRegiao, L.nmLoja"_s);
    q.ParamByName(u"usuario"_s).Value = filtro.idUsuario;
    q.ParamByName(u"inicio"_s).Value = QDateTime(filtro.inicio, QTime(0, 0));
    // The end is exclusive: for March the range runs from 1 March 00:00 to just before 1 April
    // 00:00, so sales at any hour of the last day count. This needs inicio to be the first of the
    // month.
    q.ParamByName(u"fim"_s).Value = QDateTime(filtro.inicio.addMonths(1), QTime(0, 0));
    // Goals are chosen by this text and sales by inicio; nothing in the query ties the two, so the
    // caller has to set both to the same month.
    q.ParamByName(u"competencia"_s).Value = filtro.cdCompetencia;
    Local->AbreConexao(q);
    QList<TLinhaMeta> linhas;
    for (q.First(); !q.Eof(); q.Next()) {
        TLinhaMeta l;
        l.idLoja = q.FieldByName(u"idLoja"_s).AsInteger();
        l.nmRegiao = q.FieldByName(u"nmRegiao"_s).AsString().trimmed();
        l.nmLoja = q.FieldByName(u"nmLoja"_s).AsString().trimmed();
        l.vlRealizado = q.FieldByName(u"vlRealizado"_s).AsCurrency();
        l.vlMetaStandart = q.FieldByName(u"vlMetaStandart"_s).AsCurrency();
        l.vlMetaPremium = q.FieldByName(u"vlMetaPremium"_s).AsCurrency();
        l.vlMetaMaster = q.FieldByName(u"vlMetaMaster"_s).AsCurrency();
        linhas << Calcula(l);
    }
    return linhas;
}

// Rounds before looking at the sign, so -0,001 shows as "R$ 0,00" without a minus. The minus goes
// before the currency sign: "-R$ 1.234,50".
QString TextoMoeda(Currency valor) {
    const Currency centavos = valor.roundedToCents();
    const QString numero =
            regional::formatGrouped((centavos < Currency() ? -centavos : centavos).toDouble(), 2);
    return (centavos < Currency() ? u"-R$ "_s : u"R$ "_s) + numero;
}

QString TextoPercentual(Currency valor) {
    return regional::formatGrouped(valor.roundedToCents().toDouble(), 2);
}

} // namespace metas
