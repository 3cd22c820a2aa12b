#include "LeituraConciliacao.h"
#include "platform/ui/Regional.h"

#include <algorithm>
#include <cmath>

namespace conciliacao {

namespace {

enum Coluna {
    cDataPagamento = 0,
    cDataLancamento,
    cForma,
    cBruto,
    cTaxa,
    cLiquido,
    cAutorizacao,
    cNSU,
    Quantidade
};
constexpr int LinhasCabecalho = 20;

std::optional<Currency> numero(const excel::Worksheet& ws, int linha, int coluna) {
    const QVariant v = ws.value(linha, coluna);
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int ||
        v.typeId() == QMetaType::LongLong)
        return Currency::fromDouble(v.toDouble()).roundedToCents();
    Currency c;
    QString t = v.toString().trimmed();
    t.remove(QStringLiteral("R$")).remove(QLatin1Char('.'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (!t.trimmed().isEmpty() && Currency::parse(t.trimmed(), c)) return c;
    return std::nullopt;
}

} // namespace

const QStringList& Titulos() {
    static const QStringList t{
            QStringLiteral("Data de pagamento"),     QStringLiteral("Data do lançamento"),
            QStringLiteral("Forma de pagamento"),    QStringLiteral("Valor bruto"),
            QStringLiteral("Taxa/tarifa"),           QStringLiteral("Valor líquido"),
            QStringLiteral("Código da autorização"), QStringLiteral("NSU/DOC")};
    return t;
}

QString Texto(const excel::Worksheet& ws, int linha, int coluna) {
    const QVariant v = ws.value(linha, coluna);
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (std::abs(d) < 1e15 && d == std::floor(d))
            return QString::number(static_cast<qint64>(d));
        return regional::formatGeneral(d);
    }
    case QMetaType::Int:
    case QMetaType::LongLong: return QString::number(v.toLongLong());
    default: return v.toString().trimmed();
    }
}

QList<Linha> Le(const excel::Worksheet& ws, bool porAutorizacao) {
    int colunas[Quantidade];
    std::fill(std::begin(colunas), std::end(colunas), 0);
    const int ultimaColuna = ws.lastColumn();
    int inicio = 0;
    for (int r = 1; r <= LinhasCabecalho && inicio == 0; ++r) {
        for (int c = 1; c <= ultimaColuna; ++c) {
            const QString t = Texto(ws, r, c).trimmed();
            if (t.isEmpty()) continue;
            for (int k = 0; k < Quantidade; ++k)
                if (t.compare(Titulos()[k], Qt::CaseInsensitive) == 0) colunas[k] = c;
        }
        if (std::all_of(std::begin(colunas), std::end(colunas), [](int c) { return c > 0; }))
            inicio = r + 1;
    }
    if (inicio == 0) throw ColunasNaoEncontradas();

    QList<Linha> linhas;
    for (int r = inicio; r <= ws.lastRow(); ++r) {
        Linha l;
        l.linha = r;
        l.autorizacao = Texto(ws, r, colunas[cAutorizacao]);
        l.nsu = Texto(ws, r, colunas[cNSU]);
        if ((porAutorizacao ? l.autorizacao : l.nsu).isEmpty()) continue;
        l.dataPagamento = Texto(ws, r, colunas[cDataPagamento]);
        const QVariant data = ws.value(r, colunas[cDataPagamento]);
        if (data.typeId() == QMetaType::QDate)
            l.dtPagamento = data.toDate();
        else if (data.typeId() == QMetaType::QDateTime)
            l.dtPagamento = data.toDateTime().date();
        else
            l.dtPagamento =
                    QDate::fromString(l.dataPagamento.left(10), QStringLiteral("dd/MM/yyyy"));
        l.formaPagamento = Texto(ws, r, colunas[cForma]);
        l.valorBruto = Texto(ws, r, colunas[cBruto]);
        l.taxa = Texto(ws, r, colunas[cTaxa]);
        l.valorLiquido = Texto(ws, r, colunas[cLiquido]);
        l.vlBruto = numero(ws, r, colunas[cBruto]);
        l.vlTaxa = numero(ws, r, colunas[cTaxa]);
        l.vlLiquido = numero(ws, r, colunas[cLiquido]);
        linhas << l;
    }
    return linhas;
}

} // namespace conciliacao
