/*
 * Supplies the shared parts of the receivables reports: SQL text for the customer block and its
 * filters, interest arithmetic, and the copying of an open query into an in-memory table. The SQL
 * fragments work together through fixed aliases: E is the address that JuntaEnderecoCliente()
 * joins, while P, L and R have to be joined by the calling statement. In the address filter, a
 * change in the city list updates `Cidades` first and then rebuilds the districts, because the
 * district query reads that string. Tabela() walks the query once, and the caller's calculation
 * runs on the row being copied.
 */
#include "ContasReceber.h"
#include "core/FiltroRelatorio.h"
#include "core/ufrmSimples.h"
#include "platform/db/Exception.h"
#include "database/SqlPessoa.h"

#include <QCheckBox>

using namespace Qt::StringLiterals;

namespace contasreceber {

const QString SqlStatus = QStringLiteral(
        "SELECT idStatusAdimplencia AS id, nmStatusAdimplencia AS nome FROM tbgStatusAdimplencia "
        "ORDER BY nnOrdem, idStatusAdimplencia");
const QString SqlConvenios = QStringLiteral(
        "SELECT idConvenio AS id, nmConvenio AS nome FROM tbgConvenio ORDER BY nmConvenio");

// An empty text gives an empty list, because empty parts are skipped. A part that is not a number
// becomes key 0, since toInt() returns 0 on failure.
QList<int> Chaves(const QString& lista) {
    QList<int> out;
    for (const QString& p : lista.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << p.trimmed().toInt();
    return out;
}

TFiltroEndereco::TFiltroEndereco(TFiltroRelatorio& filtro, QWidget* parent) : QObject(parent) {
    clbCidade = filtro.CriaLista(
            parent, QStringLiteral("Cidades:"), QStringLiteral("Cidade"),
            QStringLiteral("SELECT C.idCidade AS id, UPPER(C.nmCidade) AS nome FROM tbgCidade C "
                           "WHERE EXISTS (SELECT 1 FROM tbgBairro B WHERE B.idCidade = C.idCidade) "
                           "ORDER BY UPPER(C.nmCidade)"));
    clbCidade->chkTodos->setObjectName(QStringLiteral("chkCidades"));
    clbCidade->RecarregaComTodos = true;
    clbBairro = new TListaFiltro(QStringLiteral("Bairros"), QStringLiteral("Bairro"), parent);
    // The lambda reads `Cidades` when the list is built, not when it is assigned here, so one
    // function serves every rebuild. "WHERE 1 = 1" lets the city condition be appended with its
    // AND, or left out when no city is ticked.
    clbBairro->Consulta = [this](db::Query& q) {
        q.Close();
        q.Parameters.Clear();
        q.SQL.setText(
                QStringLiteral(
                        "SELECT idBairro AS id, nmBairro AS nome FROM tbgBairro WHERE 1 = 1") +
                TFiltroRelatorio::CondicaoIn(QStringLiteral("idCidade"), Chaves(Cidades)) +
                QStringLiteral(" ORDER BY nmBairro, idBairro"));
    };
    connect(clbCidade, &TListaFiltro::alterada, this, [this] {
        // Errors of a reload reach the application's handler like any handler's.
        try {
            MontaBairros();
        } catch (const std::exception& e) {
            // Qt does not support an exception leaving a slot, so it has to be caught inside the
            // lambda.
            TfrmSimples::TrataExcecao(e);
        }
    });
}

void TFiltroEndereco::MontaBairros() {
    Cidades = clbCidade->Selecao().IdLista();
    clbBairro->Monta();
}

// Cities come from the stored string and districts from the live selection. The two conditions are
// joined by AND, so a ticked district counts only within the ticked cities.
QString TFiltroEndereco::Condicoes() const {
    return TFiltroRelatorio::CondicaoIn(sqlpessoa::Endereco(u"E"_s, u"idCidade"_s),
                                        Chaves(Cidades)) +
           TFiltroRelatorio::CondicaoIn(sqlpessoa::Endereco(u"E"_s, u"idBairro"_s),
                                        clbBairro->Selecao().Ids);
}

QString JuntaEnderecoCliente() { return sqlpessoa::JuntaEndereco(u"E"_s, u"P.idLogradouro"_s); }

// The address is outer-joined, so a customer without one gets id 0 and 'N/D' for city and
// district, while state, street and CEP have no such fallback. The single arg() call fills all six
// places in one pass, so a % inside an expression is not taken for a placeholder.
QString ColunasCliente() {
    const auto e = [](const QString& c) { return sqlpessoa::Endereco(u"E"_s, c); };
    return u"P.idPessoa, P.cdPessoa, P.nmPessoa, P.dtNascimento, formatarCPF(P.cdCPFCNPJ) AS "
           "cdCPFCNPJ, P.dsApelido, "
           "E.nmLogradouro, %1 AS nmEstado, %2 AS sgEstado, formatarCEP(E.cdCEP) AS cdCEP, "
           "COALESCE(%3, 0) AS idCidade, "
           "COALESCE(%4, 'N/D') AS nmCidade, COALESCE(%5, 0) AS idBairro, "
           "COALESCE(%6, 'N/D') AS nmBairro, "
           "P.nnEndereco, P.dsComplemento, L.idLoja, L.nmLoja, L.cdLoja, R.nmRegiao, "
           "CASE WHEN P.flNegativada = 1 THEN 'SIM' ELSE 'NÃO' END AS SPC, "
           "formatarCelular(P.cdTelefoneC1) AS cdTelefoneC1, "
           "formatarCelular(P.cdTelefoneC2) AS cdTelefoneC2, "
           "formatarTelefoneFixo(P.cdTelefoneFixo) AS cdTelefoneFixo"_s.arg(
                   e(u"nmEstado"_s), e(u"sgEstado"_s), e(u"idCidade"_s), e(u"nmCidade"_s),
                   e(u"idBairro"_s), e(u"nmBairro"_s));
}

// Counts calendar dates and ignores the hour: due on the 10th at 23:00 and paid on the 11th at
// 01:00 is 1 day.
int DiasAtraso(const QDateTime& dtVencimento, const QDateTime& ate) {
    if (!dtVencimento.isValid() || !ate.isValid()) return 0;
    return static_cast<int>(std::max<qint64>(0, dtVencimento.date().daysTo(ate.date())));
}

// b.raw() carries the factor Currency::Scale, so the divisor is multiplied by it too and the
// factor cancels. With a = 200, b = 3 and divisor 100 the result is 6.
Currency Proporcao(Currency a, Currency b, int64_t divisor) {
    return a.mulDiv(b.raw(), divisor * Currency::Scale);
}

// Multiplying before the one division leaves a single rounding. For 300.00 at rate 3, due on 1
// March with 5 grace days and counted to 16 March, the grace ends on the 6th and 10 days remain:
// 300 × 30 ÷ 3000 = 3.00.
Currency Juros(Currency vlFatura, Currency vlJuros, int qtDiasJuros, const QDateTime& dtVencimento,
               const QDateTime& ate) {
    if (!dtVencimento.isValid() || !ate.isValid()) return {};
    const QDateTime fimCarencia = dtVencimento.addDays(qtDiasJuros);
    if (!(fimCarencia < ate)) return {};
    const qint64 dias = fimCarencia.date().daysTo(ate.date());
    // value × (rate ÷ 30) × days ÷ 100
    return Proporcao(vlFatura, vlJuros * static_cast<int64_t>(dias), 3000);
}

std::shared_ptr<report::TableDataSource>
Tabela(db::Query& q, const Colunas& tipos, const QStringList& extras,
       const std::function<std::vector<report::Value>(db::Query&)>& calcula) {
    QStringList nomes;
    for (int c = 0; c < q.FieldCount(); ++c) nomes << q.FieldName(c);
    enum class Tipo { Outro, Data, Dinheiro };
    QList<Tipo> tipo;
    for (const QString& n : std::as_const(nomes)) {
        // Each column's type is settled once, before the rows are read. The match ignores case
        // because the database may return the names lower-cased.
        if (tipos.datas.contains(n, Qt::CaseInsensitive))
            tipo << Tipo::Data;
        else if (tipos.dinheiro.contains(n, Qt::CaseInsensitive))
            tipo << Tipo::Dinheiro;
        else
            tipo << Tipo::Outro;
    }
    // The names as the SQL writes them (PostgreSQL gives them lower-cased).
    QStringList colunas;
    auto nomeSql = [&](const QString& n) {
        for (const QStringList* l : {&tipos.datas, &tipos.dinheiro})
            for (const QString& x : *l)
                if (x.compare(n, Qt::CaseInsensitive) == 0) return x;
        return n;
    };
    for (const QString& n : std::as_const(nomes)) colunas << nomeSql(n);
    auto t = std::make_shared<report::TableDataSource>(colunas + extras);
    t->reserve(q.RecordCount());
    // Columns named neither as date nor as money are read through this adapter, which keeps the
    // query's own value type.
    const report::QueryDataSource origem(q);
    for (q.First(); !q.Eof(); q.Next()) {
        std::vector<report::Value> linha;
        linha.reserve(static_cast<size_t>(colunas.size() + extras.size()));
        for (int c = 0; c < nomes.size(); ++c) {
            const db::Field f = q.Fields(c);
            // A null stays an empty value instead of turning into a zero amount or an invalid
            // date.
            if (f.IsNull())
                linha.emplace_back();
            else if (tipo[c] == Tipo::Data)
                linha.emplace_back(f.AsDateTime());
            else if (tipo[c] == Tipo::Dinheiro)
                linha.emplace_back(tipos.centavos ? f.AsCurrency().roundedToCents()
                                                  : f.AsCurrency());
            else
                linha.push_back(origem.value(q.currentRow(), c));
        }
        if (calcula) {
            std::vector<report::Value> mais = calcula(q);
            // A row must be as wide as the column list. Without this check a missing or surplus
            // value would leave the row out of step with the headings.
            if (mais.size() != static_cast<size_t>(extras.size()))
                throw ivelo::Exception(
                        QStringLiteral("Colunas calculadas: %1 esperadas, %2 recebidas")
                                .arg(extras.size())
                                .arg(mais.size()));
            for (report::Value& v : mais) linha.push_back(std::move(v));
        }
        t->appendRow(std::move(linha));
    }
    return t;
}

report::Value Valor(const report::DataSource& t, int linha, const QString& coluna) {
    const int c = t.columnIndex(coluna);
    if (c < 0) throw ivelo::Exception(QStringLiteral("Coluna inexistente: %1").arg(coluna));
    return t.value(linha, c);
}

QString CondicaoNegativacao(const QString& escolha) {
    if (escolha == QLatin1String("SIM")) return QStringLiteral(" AND P.flNegativada = 1");
    if (escolha == QStringLiteral("NÃO")) return QStringLiteral(" AND P.flNegativada = 0");
    return {};
}

} // namespace contasreceber
