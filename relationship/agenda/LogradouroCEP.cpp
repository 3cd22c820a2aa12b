#include "LogradouroCEP.h"
#include "platform/db/Connection.h"
#include "platform/db/Exception.h"
#include "platform/db/ResultSet.h"
#include "platform/db/StoredProc.h"

using namespace Qt::StringLiterals;

namespace {

bool usavel(const QString& t) { return !t.trimmed().isEmpty() && t.trimmed() != RespostaCEP::ND; }

db::Params params(std::initializer_list<std::pair<QString, QVariant>> v) {
    db::Params p;
    for (const auto& [nome, valor] : v) p.ParamByName(nome).Value = valor;
    return p;
}

const QString colunasEndereco =
        u"E.idEstado, E.sgEstado, E.nmEstado, C.idCidade, C.nmCidade, B.idBairro, B.nmBairro, "
        u"L.idLogradouro, L.nmLogradouro "_s;
const QString fromEndereco =
        u"FROM tbgLogradouro L INNER JOIN tbgBairro B ON B.idBairro = L.idBairro "
        u"INNER JOIN tbgCidade C ON C.idCidade = B.idCidade "
        u"INNER JOIN tbgEstado E ON E.idEstado = C.idEstado "_s;

void copia(const db::ResultSet& r, TLogradouro& h) {
    h.idEstado = r.cell(0, 0).toInt();
    h.sgEstado = r.cell(0, 1).toString().trimmed();
    h.nmEstado = r.cell(0, 2).toString().trimmed();
    h.idCidade = r.cell(0, 3).toInt();
    h.nmCidade = r.cell(0, 4).toString().trimmed();
    h.idBairro = r.cell(0, 5).toInt();
    h.nmBairro = r.cell(0, 6).toString().trimmed();
    h.idLogradouro = r.cell(0, 7).toInt();
    h.nmLogradouro = r.cell(0, 8).toString().trimmed();
}

} // namespace

TLogradouro LocalizaLogradouro(db::Connection& conn, const QString& S, const QString& D,
                               const QString& P, const QString& U, const QString& C) {
    const db::Dialect& d = conn.dialect();
    TLogradouro h;
    h.cdCEP = P;
    const QString cidadeEstado = d.equalsFolded(u"TRIM(C.nmCidade)"_s, u"TRIM(:cidade)"_s) +
                                 u" AND UPPER(E.sgEstado) = UPPER(:uf)"_s;
    if (usavel(S)) {
        QString sql = u"SELECT "_s + colunasEndereco + fromEndereco + u"WHERE "_s + cidadeEstado +
                      u" AND "_s + d.equalsFolded(u"TRIM(L.nmLogradouro)"_s, u"TRIM(:rua)"_s) +
                      u" AND (L.cdCEP = :cep OR COALESCE(TRIM(L.cdCEP), '') = '')"_s;
        if (usavel(D))
            sql += u" AND "_s + d.equalsFolded(u"TRIM(B.nmBairro)"_s, u"TRIM(:bairro)"_s);
        // The street carrying this CEP before one registered without any.
        sql += u" ORDER BY CASE WHEN L.cdCEP = :cep THEN 0 ELSE 1 END, L.idLogradouro"_s +
               db::Dialect::limit(1);
        db::Params p = params({{u"cidade"_s, C}, {u"uf"_s, U}, {u"rua"_s, S}, {u"cep"_s, P}});
        if (usavel(D)) p.ParamByName(u"bairro"_s).Value = D;
        const db::ResultSet r = conn.execute(sql, p);
        if (r.rowCount() > 0) {
            copia(r, h);
            return h;
        }
    }
    // No street: the city and, when the reply names one, its district.
    const db::ResultSet cidade = conn.execute(
            u"SELECT E.idEstado, E.sgEstado, E.nmEstado, C.idCidade, C.nmCidade FROM tbgCidade C "
            u"INNER JOIN tbgEstado E ON E.idEstado = C.idEstado WHERE "_s +
                    cidadeEstado + u" ORDER BY C.idCidade"_s + db::Dialect::limit(1),
            params({{u"cidade"_s, C}, {u"uf"_s, U}}));
    if (cidade.rowCount() == 0) return h;
    h.idEstado = cidade.cell(0, 0).toInt();
    h.sgEstado = cidade.cell(0, 1).toString().trimmed();
    h.nmEstado = cidade.cell(0, 2).toString().trimmed();
    h.idCidade = cidade.cell(0, 3).toInt();
    h.nmCidade = cidade.cell(0, 4).toString().trimmed();
    if (usavel(D)) {
        const db::ResultSet bairro = conn.execute(
                u"SELECT idBairro, nmBairro FROM tbgBairro WHERE idCidade = :c AND "_s +
                        d.equalsFolded(u"TRIM(nmBairro)"_s, u"TRIM(:bairro)"_s) +
                        u" ORDER BY idBairro"_s + db::Dialect::limit(1),
                params({{u"c"_s, h.idCidade}, {u"bairro"_s, D}}));
        if (bairro.rowCount() > 0) {
            h.idBairro = bairro.cell(0, 0).toInt();
            h.nmBairro = bairro.cell(0, 1).toString().trimmed();
        }
    }
    return h;
}

TLogradouro EnderecoDaResposta(db::Connection& conn, const RespostaCEP& r, const QString& cep) {
    const QString S = RespostaCEP::ouND(r.logradouro);
    const QString D = RespostaCEP::ouND(r.bairro);
    const QString U = RespostaCEP::ouND(r.uf);
    const QString C = RespostaCEP::ouND(r.localidade);
    TLogradouro h = LocalizaLogradouro(conn, S, D, cep, U, C);
    if (h.idLogradouro > 0 || !usavel(S)) return h;
    db::StoredProc sp(&conn, u"SPItbgLogradouroAPi"_s);
    sp.ParamByName(u"@idLogradouro"_s).Direction = db::ParamDirection::Output;
    sp.ParamByName(u"@nmLogradouro"_s).Value = S;
    sp.ParamByName(u"@cdCEP"_s).Value = cep;
    sp.ParamByName(u"@sgEstado"_s).Value = U;
    sp.ParamByName(u"@nmCidade"_s).Value = C;
    sp.ParamByName(u"@nmBairro"_s).Value = D;
    sp.ParamByName(u"@dsComplemento"_s).Direction = db::ParamDirection::Output;
    sp.ParamByName(u"@cdCidade"_s).Value = r.ibge > 0 ? QVariant(r.ibge) : QVariant();
    sp.ExecProc();
    if (sp.Chave() <= 0) throw ivelo::Exception(u"O logradouro não pôde ser cadastrado."_s);
    // The street is in the registry now: the second match finds it.
    return LocalizaLogradouro(conn, S, D, cep, U, C);
}

TLogradouro EnderecoDoLogradouro(db::Connection& conn, int idLogradouro) {
    TLogradouro h;
    const db::ResultSet r = conn.execute(u"SELECT "_s + colunasEndereco + u", L.cdCEP "_s +
                                                 fromEndereco + u"WHERE L.idLogradouro = :id"_s,
                                         params({{u"id"_s, idLogradouro}}));
    if (r.rowCount() == 0) return h;
    copia(r, h);
    for (const QChar ch : r.cell(0, 9).toString())
        if (ch.isDigit()) h.cdCEP += ch;
    return h;
}
