// Shops: the tbgLoja row and the legal person behind it, written together.
// The shop registration sends the company's data as plain fields; the
// procedures find the legal person by its CNPJ (a company picked in the
// registration has that CNPJ), update it, or create it. A shop of type 3 sells
// under no company of its own and has no legal person.
//
// Shop writes are serialised (SQLite's write transaction; on PostgreSQL a lock
// on tbgLoja that only writers of shops take), so the duplicate tests on the
// code and the request key hold with several workstations saving at once.
#include "ParametrosPessoa.h"
#include "Referencias.h"
#include "database/Procedures.h"

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;

constexpr qint64 TipoSemPessoaJuridica = 3;

const QString idLoja = QStringLiteral("@idLoja");
const QString cdLoja = QStringLiteral("@cdLoja");
const QString nmLoja = QStringLiteral("@nmLoja");
const QString idTipoLoja = QStringLiteral("@idTipoLoja");
const QString idResponsavel = QStringLiteral("@idResponsavel");
const QString idRegiao = QStringLiteral("@idRegiao");
const QString nmPessoa = QStringLiteral("@nmPessoa");
const QString nmRazaoSocial = QStringLiteral("@nmRazaoSocial");
const QString cdCNPJ = QStringLiteral("@cdCNPJ");
const QString cdIE = QStringLiteral("@cdIE");
const QString cdIM = QStringLiteral("@cdIM");
const QString cdTelefoneFixo = QStringLiteral("@cdTelefoneFixo");
const QString cdTelefoneC1 = QStringLiteral("@cdTelefoneC1");
const QString cdTelefoneC2 = QStringLiteral("@cdTelefoneC2");
const QString dsEmail = QStringLiteral("@dsEmail");
const QString idCRT = QStringLiteral("@idCRT");
const QString idLogradouro = QStringLiteral("@idLogradouro");
const QString nnEndereco = QStringLiteral("@nnEndereco");
const QString dsComplemento = QStringLiteral("@dsComplemento");
const QString SignAC = QStringLiteral("@SignAC");
const QString chAcessoValidador = QStringLiteral("@chAcessoValidador");
const QString chRequisicao = QStringLiteral("@chRequisicao");
const QString cdAtivacao = QStringLiteral("@cdAtivacao");
const QString cdSerie = QStringLiteral("@cdSerie");
const QString cdUltimaNFe = QStringLiteral("@cdUltimaNFe");
const QString flDesativada = QStringLiteral("@flDesativada");
const QString QtdDiasRetroativoVenda = QStringLiteral("@QtdDiasRetroativoVenda");
const QString dsIdEmpresaENotas = QStringLiteral("@dsIdEmpresaENotas");
const QString flENotas = QStringLiteral("@flENotas");
const QString idFilialFinanceira = QStringLiteral("@idFilialFinanceira");
const QString idPessoa = QStringLiteral("@idPessoa");

// Insert and update take the same parameters.
const QStringList parametrosLoja{idLoja, cdLoja, nmLoja, idTipoLoja, idResponsavel, idRegiao, nmPessoa, nmRazaoSocial,
                                 cdCNPJ, cdIE, cdIM, cdTelefoneFixo, cdTelefoneC1, cdTelefoneC2, dsEmail, idCRT,
                                 idLogradouro, nnEndereco, dsComplemento, SignAC, chAcessoValidador, chRequisicao,
                                 cdAtivacao, cdSerie, cdUltimaNFe, flDesativada, QtdDiasRetroativoVenda,
                                 dsIdEmpresaENotas, flENotas, idFilialFinanceira, idPessoa};

void travaLojas(ProcContext& c) {
    if (c.dialect().isPostgres()) c.exec(QStringLiteral("LOCK TABLE tbgLoja IN SHARE ROW EXCLUSIVE MODE"));
}

// Whether another shop than `proprio` (0: none) already has the value.
bool emUso(ProcContext& c, const QString& coluna, const QVariant& valor, qint64 proprio) {
    if (valor.isNull()) return false;
    return !c.scalar(QStringLiteral("SELECT 1 FROM tbgLoja WHERE %1 = :v AND idLoja <> :id").arg(coluna) + db::Dialect::limit(1),
                     {{QStringLiteral("v"), valor}, {QStringLiteral("id"), proprio}})
                .isNull();
}

// A number sent as text or integer; Null when blank.
QVariant inteiroOuNulo(const ProcContext& c, const QString& param) {
    const QString t = texto(c, param);
    if (t.isEmpty()) return {};
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    return ok ? QVariant(n) : QVariant();
}

bool semPessoaJuridica(const ProcContext& c) { return chave(c, idTipoLoja) == TipoSemPessoaJuridica; }

// The company's own fields, as the shop registration shows them. The ICMS
// type and the recipient IE indicator are not among them and stay as they are.
void alteraPessoaJuridica(ProcContext& c, qint64 id) {
    Valores v;
    v(QStringLiteral("id"), id)
     (QStringLiteral("nm"), texto(c, nmPessoa))
     (QStringLiteral("fixo"), textoOuNulo(c, cdTelefoneFixo))
     (QStringLiteral("c1"), textoOuNulo(c, cdTelefoneC1))
     (QStringLiteral("c2"), textoOuNulo(c, cdTelefoneC2))
     (QStringLiteral("email"), textoOuNulo(c, dsEmail))
     (QStringLiteral("log"), chaveOuNula(c, idLogradouro))
     (QStringLiteral("nn"), textoOuNulo(c, nnEndereco))
     (QStringLiteral("compl"), textoOuNulo(c, dsComplemento));
    c.conn.execute(QStringLiteral("UPDATE tbgPessoa SET nmPessoa = :nm, cdTelefoneFixo = :fixo, cdTelefoneC1 = :c1, "
                                  "cdTelefoneC2 = :c2, dsEmail = :email, idLogradouro = :log, nnEndereco = :nn, "
                                  "dsComplemento = :compl WHERE idPessoa = :id"),
                   v.params());
    Valores j;
    j(QStringLiteral("id"), id)
     (QStringLiteral("razao"), texto(c, nmRazaoSocial))
     (QStringLiteral("cnpj"), texto(c, cdCNPJ))
     (QStringLiteral("ie"), textoOuNulo(c, cdIE))
     (QStringLiteral("im"), textoOuNulo(c, cdIM))
     (QStringLiteral("crt"), chaveOuNula(c, idCRT));
    c.conn.execute(QStringLiteral("UPDATE tbgPessoaJuridica SET nmRazaoSocial = :razao, cdCNPJ = :cnpj, cdIE = :ie, cdIM = :im, "
                                  "idCRT = :crt WHERE idPessoa = :id"),
                   j.params());
}

qint64 inserePessoaJuridica(ProcContext& c) {
    const qint64 id = InserePessoa(c, false).id;
    Valores j;
    j(QStringLiteral("id"), id)
     (QStringLiteral("razao"), texto(c, nmRazaoSocial))
     (QStringLiteral("cnpj"), texto(c, cdCNPJ))
     (QStringLiteral("ie"), textoOuNulo(c, cdIE))
     (QStringLiteral("im"), textoOuNulo(c, cdIM))
     (QStringLiteral("crt"), chaveOuNula(c, idCRT));
    c.conn.execute(QStringLiteral("INSERT INTO tbgPessoaJuridica (idPessoa, nmRazaoSocial, cdCNPJ, cdIE, cdIM, idCRT) "
                                  "VALUES (:id, :razao, :cnpj, :ie, :im, :crt)"),
                   j.params());
    return id;
}

// The shop's legal person after the write: the legal person with the CNPJ
// sent (the shop's current one first, when it still has it), updated from the
// fields; a new one when no legal person has that CNPJ. A changed CNPJ never
// rewrites the current person, which other shops, suppliers or company
// parameters may share.
qint64 gravaPessoaJuridica(ProcContext& c, qint64 atual) {
    const QVariant achada = c.scalar(QStringLiteral("SELECT idPessoa FROM tbgPessoaJuridica WHERE cdCNPJ = :cnpj "
                                                    "ORDER BY CASE WHEN idPessoa = :atual THEN 0 ELSE 1 END, idPessoa") +
                                         db::Dialect::limit(1),
                                     {{QStringLiteral("cnpj"), texto(c, cdCNPJ)}, {QStringLiteral("atual"), atual}});
    if (achada.isNull()) return inserePessoaJuridica(c);
    const qint64 id = achada.toLongLong();
    alteraPessoaJuridica(c, id);
    return id;
}

// What a shop needs whatever its type, and what a shop with a legal person
// needs besides: the fields the registration requires before it saves.
bool dadosValidos(const ProcContext& c) {
    if (chave(c, cdLoja) <= 0 || texto(c, nmLoja).isEmpty()) return false;
    if (semPessoaJuridica(c)) return true;
    return !texto(c, cdCNPJ).isEmpty() && !texto(c, nmPessoa).isEmpty() && !texto(c, nmRazaoSocial).isEmpty();
}

// The values of the shop's own columns that insert and update write alike.
void valoresLoja(const ProcContext& c, Valores& v) {
    v(QStringLiteral("cd"), chave(c, cdLoja))
     (QStringLiteral("nm"), texto(c, nmLoja).left(100))
     (QStringLiteral("tipo"), chaveOuNula(c, idTipoLoja))
     (QStringLiteral("resp"), chaveOuNula(c, idResponsavel))
     (QStringLiteral("reg"), chaveOuNula(c, idRegiao))
     (QStringLiteral("sign"), textoOuNulo(c, SignAC))
     (QStringLiteral("valid"), textoOuNulo(c, chAcessoValidador))
     (QStringLiteral("req"), textoOuNulo(c, chRequisicao))
     (QStringLiteral("ativ"), textoOuNulo(c, cdAtivacao))
     (QStringLiteral("desat"), flag(c, flDesativada))
     (QStringLiteral("dias"), chave(c, QtdDiasRetroativoVenda) > 0 ? chave(c, QtdDiasRetroativoVenda) : 0)
     // The company id at eNotas is never Null: an empty text means none.
     (QStringLiteral("enotasid"), c.isNull(dsIdEmpresaENotas) ? QStringLiteral("") : c.inText(dsIdEmpresaENotas))
     (QStringLiteral("enotas"), flag(c, flENotas))
     (QStringLiteral("filial"), chaveOuNula(c, idFilialFinanceira));
}

// Code and request key taken by another shop.
bool duplicada(ProcContext& c, qint64 proprio) {
    return emUso(c, QStringLiteral("cdLoja"), chave(c, cdLoja), proprio) ||
           emUso(c, QStringLiteral("chRequisicao"), textoOuNulo(c, chRequisicao), proprio);
}

void registraLojas() {
    // Inserts a shop and, unless it is of type 3, its legal person (found by
    // CNPJ or created). Returns @idLoja, @idPessoa and @Retorno = the shop's key.
    db::ProcRegistry::add(QStringLiteral("SPItbgLoja"), parametrosLoja, [](ProcContext& c) {
        travaLojas(c);
        if (!dadosValidos(c) || duplicada(c, 0)) {
            c.setRetorno(-1);
            return;
        }
        const QVariant pessoa = semPessoaJuridica(c) ? QVariant() : QVariant(gravaPessoaJuridica(c, 0));
        Valores v;
        valoresLoja(c, v);
        // The numbering is set at once here; the next number follows the last.
        const QVariant ultima = inteiroOuNulo(c, cdUltimaNFe);
        v(QStringLiteral("pj"), pessoa)
         (QStringLiteral("serie"), textoOuNulo(c, cdSerie))
         (QStringLiteral("ultima"), ultima)
         (QStringLiteral("proxima"), ultima.isNull() ? QVariant() : QVariant(ultima.toLongLong() + 1));
        const qint64 id =
            c.conn.execute(QStringLiteral(
                "INSERT INTO tbgLoja (cdLoja, nmLoja, idPessoaJuridica, idTipoLoja, idResponsavel, idRegiao, SignAC, "
                "chAcessoValidador, chRequisicao, cdAtivacao, cdSerie, cdUltimaNFe, cdProximaNFe, flDesativada, "
                "QtdDiasRetroativoVenda, dsIdEmpresaENotas, flENotas, idFilialFinanceira) VALUES (:cd, :nm, :pj, :tipo, "
                ":resp, :reg, :sign, :valid, :req, :ativ, :serie, :ultima, :proxima, :desat, :dias, :enotasid, :enotas, "
                ":filial) RETURNING idLoja"),
                v.params()).cell(0, 0).toLongLong();
        c.out(idLoja, id);
        c.out(idPessoa, pessoa);
        c.setRetorno(id);
    });

    // Updates a shop and its legal person (relinked when the CNPJ now names
    // another). The series and the last NF-e number are written only while the
    // shop has none; setting the last number sets the next one after it.
    db::ProcRegistry::add(QStringLiteral("SPUtbgLoja"), parametrosLoja, [](ProcContext& c) {
        travaLojas(c);
        const qint64 id = chave(c, idLoja);
        const db::ResultSet atual =
            c.exec(QStringLiteral("SELECT idPessoaJuridica, cdSerie, cdUltimaNFe, cdProximaNFe FROM tbgLoja WHERE idLoja = :id") +
                       c.dialect().forUpdate(),
                   {{QStringLiteral("id"), id}});
        if (id <= 0 || atual.rowCount() == 0 || !dadosValidos(c) || duplicada(c, id)) {
            c.setRetorno(-1);
            return;
        }
        const qint64 pessoaAtual = atual.cell(0, 0).isNull() ? 0 : atual.cell(0, 0).toLongLong();
        const QVariant pessoa = semPessoaJuridica(c) ? QVariant() : QVariant(gravaPessoaJuridica(c, pessoaAtual));
        QVariant serie = atual.cell(0, 1);
        if (serie.isNull()) serie = textoOuNulo(c, cdSerie);
        QVariant ultima = atual.cell(0, 2);
        QVariant proxima = atual.cell(0, 3);
        if (ultima.isNull()) {
            ultima = inteiroOuNulo(c, cdUltimaNFe);
            if (!ultima.isNull()) proxima = ultima.toLongLong() + 1;
        }
        Valores v;
        valoresLoja(c, v);
        v(QStringLiteral("id"), id)
         (QStringLiteral("pj"), pessoa)
         (QStringLiteral("serie"), serie)
         (QStringLiteral("ultima"), ultima)
         (QStringLiteral("proxima"), proxima);
        c.conn.execute(QStringLiteral(
                           "UPDATE tbgLoja SET cdLoja = :cd, nmLoja = :nm, idPessoaJuridica = :pj, idTipoLoja = :tipo, "
                           "idResponsavel = :resp, idRegiao = :reg, SignAC = :sign, chAcessoValidador = :valid, "
                           "chRequisicao = :req, cdAtivacao = :ativ, cdSerie = :serie, cdUltimaNFe = :ultima, "
                           "cdProximaNFe = :proxima, flDesativada = :desat, QtdDiasRetroativoVenda = :dias, "
                           "dsIdEmpresaENotas = :enotasid, flENotas = :enotas, idFilialFinanceira = :filial "
                           "WHERE idLoja = :id"),
                       v.params());
        c.out(idPessoa, pessoa);
        c.setRetorno(id);
    });

    // A shop that users, stock, units, sales or anything else still point to
    // stays. Its legal person stays too: it is a company of its own.
    db::ProcRegistry::add(QStringLiteral("SPDtbgLoja"), {idLoja}, [](ProcContext& c) {
        travaLojas(c);
        const qint64 id = chave(c, idLoja);
        if (id <= 0 || possuiReferencias(c.conn, QStringLiteral("tbgLoja"), id)) {
            c.setRetorno(-1);
            return;
        }
        const qint64 n = c.exec(QStringLiteral("DELETE FROM tbgLoja WHERE idLoja = :id"), {{QStringLiteral("id"), id}}).rowsAffected;
        c.setRetorno(n == 1 ? QVariant(id) : QVariant(-1));
    });
}

} // namespace

void registerTbgLoja() { registraLojas(); }

} // namespace database
