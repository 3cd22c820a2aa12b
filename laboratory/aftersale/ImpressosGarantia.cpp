#include "ImpressosGarantia.h"
#include "Garantias.h"
#include "laboratory/orders/LayoutsLaboratorio.h"
#include "platform/db/Params.h"
#include "platform/report/Report.h"

using namespace Qt::StringLiterals;

namespace garantias::impressos {

namespace {

db::ResultSet le(db::Connection& conn, const QString& sql, int idSolicitacao) {
    db::Params p;
    p.ParamByName(u"id"_s).Value = idSolicitacao;
    return conn.execute(sql, p);
}

QString texto(const db::ResultSet& r, int linha, int coluna) {
    return r.cell(linha, coluna).toString().trimmed();
}

report::Value data(const QVariant& v) {
    return v.isNull() ? report::Value() : report::Value(v.toDateTime().date());
}

// The request's rows as a dataset: each column under its name, texts trimmed.
std::shared_ptr<report::TableDataSource> tabela(const QStringList& campos) {
    return std::make_shared<report::TableDataSource>(campos);
}

QString plural(int n, const QString& um, const QString& varios) {
    return QString::number(n) + u' ' + (n == 1 ? um : varios);
}

void exigeLinha(const db::ResultSet& r, int idSolicitacao) {
    if (r.rowCount() == 0)
        throw ivelo::Exception(u"Solicitação de garantia %1 não encontrada."_s.arg(idSolicitacao));
}

} // namespace

QString TempoDecorrido(const QDate& de, const QDate& ate) {
    if (!de.isValid() || !ate.isValid() || ate <= de) return u"menos de um dia"_s;
    // Whole months first (a month after 31 January is the last day of
    // February), then the days left.
    int total = (ate.year() - de.year()) * 12 + ate.month() - de.month();
    if (de.addMonths(total) > ate) --total;
    const int anos = total / 12;
    const int meses = total % 12;
    const qint64 dias = de.addMonths(total).daysTo(ate);
    QStringList partes;
    if (anos > 0) partes << plural(anos, u"ano"_s, u"anos"_s);
    if (meses > 0) partes << plural(meses, u"mês"_s, u"meses"_s);
    if (dias > 0) partes << plural(static_cast<int>(dias), u"dia"_s, u"dias"_s);
    if (partes.size() == 1) return partes.first();
    const QString ultima = partes.takeLast();
    return partes.join(u", "_s) + u" e "_s + ultima;
}

void DadosComprovanteSolicitacao(report::Report& rep, db::Connection& conn, int idSolicitacao,
                                 const QDate& hoje) {
    const db::ResultSet r = le(conn,
                               u"SELECT S.dtRegistro, S.cdSolicitacao, V.cdVenda, C.nmPessoa, "
                               u"PR.cdProduto, PR.dsProduto, PR.cdReferencia, L.nmLoja, "
                               "L.nmCidade, L.sgEstado FROM comSolicitacaoGarantia S "
                               "LEFT JOIN tbgVenda V ON V.idVenda = S.idVenda LEFT JOIN tbgPessoa "
                               "C ON C.idPessoa = V.idPessoa "
                               "JOIN tbgProduto PR ON PR.idProduto = S.idProduto LEFT JOIN vwLoja "
                               "L ON L.idLoja = S.idLoja "
                               "WHERE S.idSolicitacao = :id"_s,
                               idSolicitacao);
    exigeLinha(r, idSolicitacao);
    auto ficha = tabela({u"dtSolicitacao"_s, u"cdSolicitacao"_s, u"cdVenda"_s, u"nmPessoa"_s,
                         u"cdProduto"_s, u"dsProduto"_s, u"cdReferencia"_s, u"nmLoja"_s,
                         u"dtAtual"_s, u"nmCidade"_s});
    // A stock request has no sale: "ESTOQUE", and the store stands for the customer.
    const bool semVenda = r.cell(0, 2).isNull();
    ficha->appendRow(
            {report::Value(r.cell(0, 0).toDateTime().date().toString(u"dd/MM/yyyy"_s)),
             report::Value(texto(r, 0, 1)), report::Value(semVenda ? u"ESTOQUE"_s : texto(r, 0, 2)),
             report::Value(semVenda ? texto(r, 0, 7) : texto(r, 0, 3)),
             report::Value(texto(r, 0, 4)), report::Value(texto(r, 0, 5)),
             report::Value(texto(r, 0, 6)), report::Value(texto(r, 0, 7)), report::Value(hoje),
             report::Value(texto(r, 0, 8) + u" / "_s + texto(r, 0, 9))});
    rep.setDataset(u"FichaSolicitacao"_s, ficha);

    const db::ResultSet partes =
            le(conn,
               u"SELECT P.idParte, P.dsParte FROM comSolicitacaoParteOculos SP JOIN comParteOculos "
               u"P ON P.idParte = SP.idParte "
               "WHERE SP.idSolicitacao = :id ORDER BY SP.idSolicitacaoParteOculos"_s,
               idSolicitacao);
    auto tPartes = tabela({u"idParte"_s, u"dsParte"_s});
    for (int i = 0; i < partes.rowCount(); ++i)
        tPartes->appendRow(
                {report::Value(partes.cell(i, 0).toInt()), report::Value(texto(partes, i, 1))});
    rep.setDataset(u"FichaSolicitacaoParteOculos"_s, tPartes);

    const db::ResultSet avarias =
            le(conn,
               u"SELECT A.idAvaria, A.dsAvaria FROM comSolicitacaoAvaria SA JOIN comAvaria A ON "
               u"A.idAvaria = SA.idAvaria "
               "WHERE SA.idSolicitacao = :id ORDER BY SA.idSolicitacaoAvaria"_s,
               idSolicitacao);
    auto tAvarias = tabela({u"idAvaria"_s, u"dsAvaria"_s});
    for (int i = 0; i < avarias.rowCount(); ++i)
        tAvarias->appendRow(
                {report::Value(avarias.cell(i, 0).toInt()), report::Value(texto(avarias, i, 1))});
    rep.setDataset(u"FichaSolicitacaoAvaria"_s, tAvarias);
}

void DadosSolicitacaoAssistencia(report::Report& rep, db::Connection& conn, int idSolicitacao,
                                 const QDate& hoje) {
    const db::ResultSet r = le(
            conn,
            u"SELECT S.dtRegistro, S.cdSolicitacao, L.nmLoja, T.nmTipoSolicitacao, C.nmPessoa, "
            u"V.dtVenda, S.idTipoSolicitacao "
            "FROM comSolicitacaoGarantia S LEFT JOIN vwLoja L ON L.idLoja = S.idLoja "
            "LEFT JOIN comTipoSolicitacaoGarantia T ON T.idTipoSolicitacao = S.idTipoSolicitacao "
            "LEFT JOIN tbgVenda V ON V.idVenda = S.idVenda LEFT JOIN tbgPessoa C ON C.idPessoa = "
            "V.idPessoa "
            "WHERE S.idSolicitacao = :id"_s,
            idSolicitacao);
    exigeLinha(r, idSolicitacao);
    const db::ResultSet avarias =
            le(conn,
               u"SELECT A.dsAvaria FROM comSolicitacaoAvaria SA JOIN comAvaria A ON A.idAvaria = "
               u"SA.idAvaria "
               "WHERE SA.idSolicitacao = :id ORDER BY SA.idSolicitacaoAvaria"_s,
               idSolicitacao);
    QStringList danos;
    for (int i = 0; i < avarias.rowCount(); ++i) danos << texto(avarias, i, 0);
    const bool naVenda = r.cell(0, 6).toInt() == TipoSolicitacaoVenda && !r.cell(0, 5).isNull();
    auto t = tabela({u"dtRegistro"_s, u"cdSolicitacao"_s, u"nmLoja"_s, u"nmTipoSolicitacao"_s,
                     u"nmPessoa"_s, u"dtVenda"_s, u"TempoDeCompra"_s, u"dsAvaria"_s});
    t->appendRow({data(r.cell(0, 0)), report::Value(texto(r, 0, 1)), report::Value(texto(r, 0, 2)),
                  report::Value(texto(r, 0, 3)), report::Value(texto(r, 0, 4)), data(r.cell(0, 5)),
                  report::Value(naVenda ? TempoDecorrido(r.cell(0, 5).toDateTime().date(), hoje)
                                        : QString()),
                  report::Value(danos.join(u", "_s))});
    rep.setDataset(u"Garantia"_s, t);
}

void DadosComprovanteGarantia(report::Report& rep, db::Connection& conn, int idSolicitacao) {
    const db::ResultSet r =
            le(conn,
               u"SELECT L.nmLoja, C.nmPessoa, PR.dsProduto, PR.cdReferencia, S.dtRegistro, "
               u"S.cdSolicitacao, S.dsObservacaoGarantia "
               "FROM comSolicitacaoGarantia S LEFT JOIN vwLoja L ON L.idLoja = S.idLoja "
               "LEFT JOIN tbgVenda V ON V.idVenda = S.idVenda LEFT JOIN tbgPessoa C ON C.idPessoa "
               "= V.idPessoa "
               "JOIN tbgProduto PR ON PR.idProduto = S.idProduto WHERE S.idSolicitacao = :id"_s,
               idSolicitacao);
    exigeLinha(r, idSolicitacao);
    auto t = tabela({u"nmLoja"_s, u"nmPessoa"_s, u"dsProduto"_s, u"cdReferencia"_s, u"dtRegistro"_s,
                     u"cdSolicitacao"_s, u"dsObservacaoGarantia"_s});
    t->appendRow({report::Value(texto(r, 0, 0)), report::Value(texto(r, 0, 1)),
                  report::Value(texto(r, 0, 2)), report::Value(texto(r, 0, 3)), data(r.cell(0, 4)),
                  report::Value(texto(r, 0, 5)), report::Value(texto(r, 0, 6))});
    rep.setDataset(u"Comprovante"_s, t);
}

void PreparaComprovanteSolicitacao(report::Report& rep, db::Connection& conn, int idSolicitacao,
                                   const QDate& hoje) {
    lab::CarregaLayout(rep, LayoutComprovanteSolicitacao);
    DadosComprovanteSolicitacao(rep, conn, idSolicitacao, hoje);
}

void PreparaSolicitacaoAssistencia(report::Report& rep, db::Connection& conn, int idSolicitacao,
                                   const QDate& hoje) {
    lab::CarregaLayout(rep, LayoutSolicitacaoAssistencia);
    DadosSolicitacaoAssistencia(rep, conn, idSolicitacao, hoje);
}

void PreparaComprovanteGarantia(report::Report& rep, db::Connection& conn, int idSolicitacao) {
    lab::CarregaLayout(rep, LayoutComprovanteGarantia);
    DadosComprovanteGarantia(rep, conn, idSolicitacao);
}

} // namespace garantias::impressos
