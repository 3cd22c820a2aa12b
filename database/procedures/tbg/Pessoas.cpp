// Natural and legal persons: one tbgPessoa row and one subtype row with the
// same key, always written together. The visible code (cdPessoa) comes from
// the sequence SQ_cdPessoa, so two clients inserting at once never get the
// same one.
#include "ParametrosPessoa.h"
#include "Referencias.h"
#include "database/Procedures.h"
#include "platform/db/Currency.h"

namespace database {

namespace {

using db::ProcContext;
using namespace pessoa;

const QString idPessoa = QStringLiteral("@idPessoa");
const QString cdPessoa = QStringLiteral("@cdPessoa");
const QString nmPessoa = QStringLiteral("@nmPessoa");
const QString cdTelefoneFixo = QStringLiteral("@cdTelefoneFixo");
const QString cdTelefoneC1 = QStringLiteral("@cdTelefoneC1");
const QString cdTelefoneC2 = QStringLiteral("@cdTelefoneC2");
const QString dsEmail = QStringLiteral("@dsEmail");
const QString idLogradouro = QStringLiteral("@idLogradouro");
const QString nnEndereco = QStringLiteral("@nnEndereco");
const QString dsComplemento = QStringLiteral("@dsComplemento");
const QString idTipoContribuinteICMS = QStringLiteral("@idTipoContribuinteICMS");

const QString dsApelido = QStringLiteral("@dsApelido");
const QString idEstadoCivil = QStringLiteral("@idEstadoCivil");
const QString idProfissao = QStringLiteral("@idProfissao");
const QString idCidadeNascimento = QStringLiteral("@idCidadeNascimento");
const QString dtNascimento = QStringLiteral("@dtNascimento");
const QString flMasculino = QStringLiteral("@flMasculino");
const QString cdCPF = QStringLiteral("@cdCPF");
const QString cdRG = QStringLiteral("@cdRG");
const QString flNegativada = QStringLiteral("@flNegativada");
const QString nmPai = QStringLiteral("@nmPai");
const QString nmMae = QStringLiteral("@nmMae");
const QString vlRemuneracao = QStringLiteral("@vlRemuneracao");
const QString nmEmpresa = QStringLiteral("@nmEmpresa");
const QString cdTelefoneComercial = QStringLiteral("@cdTelefoneComercial");

const QString nmRazaoSocial = QStringLiteral("@nmRazaoSocial");
const QString cdCNPJ = QStringLiteral("@cdCNPJ");
const QString cdIE = QStringLiteral("@cdIE");
const QString cdIM = QStringLiteral("@cdIM");
const QString idCRT = QStringLiteral("@idCRT");
const QString idIndIEDest = QStringLiteral("@idIndIEDest");

// The columns of tbgPessoa the person registrations write, with their parameters.
const QStringList parametrosPessoa{nmPessoa, cdTelefoneFixo, cdTelefoneC1, cdTelefoneC2, dsEmail, idLogradouro,
                                   nnEndereco, dsComplemento, idTipoContribuinteICMS};

void valoresPessoa(const ProcContext& c, Valores& v) {
    v(QStringLiteral("nm"), texto(c, nmPessoa))
     (QStringLiteral("fixo"), textoOuNulo(c, cdTelefoneFixo))
     (QStringLiteral("c1"), textoOuNulo(c, cdTelefoneC1))
     (QStringLiteral("c2"), textoOuNulo(c, cdTelefoneC2))
     (QStringLiteral("email"), textoOuNulo(c, dsEmail))
     (QStringLiteral("log"), chaveOuNula(c, idLogradouro))
     (QStringLiteral("nn"), textoOuNulo(c, nnEndereco))
     (QStringLiteral("compl"), textoOuNulo(c, dsComplemento))
     (QStringLiteral("tipo"), chaveOuNula(c, idTipoContribuinteICMS));
}

// Inserts the tbgPessoa row and sets @idPessoa and @cdPessoa.
qint64 inserePessoa(ProcContext& c, bool fisica) {
    const PessoaInserida p = InserePessoa(c, fisica);
    c.out(idPessoa, p.id);
    c.out(cdPessoa, p.codigo);
    return p.id;
}

// Updates the tbgPessoa row of a person of the given kind; false when there is none.
bool alteraPessoa(ProcContext& c, qint64 id, bool fisica) {
    Valores v;
    valoresPessoa(c, v);
    v(QStringLiteral("id"), id)(QStringLiteral("pf"), fisica ? 1 : 0);
    return c.conn.execute(QStringLiteral("UPDATE tbgPessoa SET nmPessoa = :nm, cdTelefoneFixo = :fixo, cdTelefoneC1 = :c1, "
                                         "cdTelefoneC2 = :c2, dsEmail = :email, idLogradouro = :log, nnEndereco = :nn, "
                                         "dsComplemento = :compl, idTipoContribuinteICMS = :tipo "
                                         "WHERE idPessoa = :id AND flPessoaFisica = :pf"),
                          v.params())
               .rowsAffected == 1;
}

// ------------------------------------------------------------ natural persons

const QStringList parametrosFisica{dsApelido, idEstadoCivil, idProfissao, idCidadeNascimento, dtNascimento,
                                   flMasculino, cdCPF, cdRG, flNegativada, nmPai, nmMae, vlRemuneracao, nmEmpresa,
                                   cdTelefoneComercial};

void valoresFisica(const ProcContext& c, Valores& v) {
    const QVariant renda = c.in(vlRemuneracao);
    const Currency vl = Currency::fromVariant(renda);
    const QVariant flM = c.in(flMasculino);
    v(QStringLiteral("apelido"), textoOuNulo(c, dsApelido))
     (QStringLiteral("civil"), chaveOuNula(c, idEstadoCivil))
     (QStringLiteral("prof"), chaveOuNula(c, idProfissao))
     (QStringLiteral("cidnasc"), chaveOuNula(c, idCidadeNascimento))
     (QStringLiteral("nasc"), c.in(dtNascimento))
     (QStringLiteral("masc"), flM.isNull() ? QVariant() : QVariant(flM.toBool() ? 1 : 0))
     (QStringLiteral("cpf"), textoOuNulo(c, cdCPF))
     (QStringLiteral("rg"), textoOuNulo(c, cdRG))
     (QStringLiteral("neg"), flag(c, flNegativada))
     (QStringLiteral("pai"), textoOuNulo(c, nmPai))
     (QStringLiteral("mae"), textoOuNulo(c, nmMae))
     (QStringLiteral("renda"), vl.raw() == 0 ? QVariant() : vl.toVariant())
     (QStringLiteral("empresa"), textoOuNulo(c, nmEmpresa))
     (QStringLiteral("telcom"), textoOuNulo(c, cdTelefoneComercial));
}

QStringList com(QStringList a, const QStringList& b) {
    a += b;
    return a;
}

// Deletes a person of one kind (its subtype row, then its tbgPessoa row);
// -1 while anything else (a user, a shop, a sale, a supplier...) points to it.
void excluiPessoa(ProcContext& c, const QString& subtipo) {
    const qint64 id = chave(c, idPessoa);
    const QVariant existe = c.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE idPessoa = :id").arg(subtipo),
                                     {{QStringLiteral("id"), id}});
    if (id <= 0 || existe.isNull() || PessoaEmUso(c.conn, id, subtipo)) {
        c.setRetorno(-1);
        return;
    }
    db::Params p;
    p.ParamByName(QStringLiteral("id")).Value = id;
    c.conn.execute(QStringLiteral("DELETE FROM %1 WHERE idPessoa = :id").arg(subtipo), p);
    c.conn.execute(QStringLiteral("DELETE FROM tbgPessoa WHERE idPessoa = :id"), p);
    c.setRetorno(id);
}

void registraFisica() {
    // Inserts a natural person; @idPessoa, @cdPessoa and @Retorno return it.
    db::ProcRegistry::add(QStringLiteral("SPItbgPessoaFisica"),
                          com(com({idPessoa, cdPessoa}, parametrosPessoa), parametrosFisica), [](ProcContext& c) {
        if (texto(c, nmPessoa).isEmpty()) {
            c.setRetorno(-1);
            return;
        }
        const qint64 id = inserePessoa(c, true);
        Valores v;
        valoresFisica(c, v);
        v(QStringLiteral("id"), id);
        c.conn.execute(QStringLiteral("INSERT INTO tbgPessoaFisica (idPessoa, dsApelido, idEstadoCivil, idProfissao, "
                                      "idCidadeNascimento, dtNascimento, flMasculino, cdCPF, cdRG, flNegativada, nmPai, nmMae, "
                                      "vlRemuneracao, nmEmpresa, cdTelefoneComercial) VALUES (:id, :apelido, :civil, :prof, "
                                      ":cidnasc, :nasc, :masc, :cpf, :rg, :neg, :pai, :mae, :renda, :empresa, :telcom)"),
                       v.params());
        c.setRetorno(id);
    });

    // Updates a natural person; -1 when there is no such person.
    db::ProcRegistry::add(QStringLiteral("SPUtbgPessoaFisica"), com(com({idPessoa}, parametrosPessoa), parametrosFisica),
                          [](ProcContext& c) {
        const qint64 id = chave(c, idPessoa);
        const QVariant existe = c.scalar(QStringLiteral("SELECT 1 FROM tbgPessoaFisica WHERE idPessoa = :id"),
                                         {{QStringLiteral("id"), id}});
        if (existe.isNull() || texto(c, nmPessoa).isEmpty() || !alteraPessoa(c, id, true)) {
            c.setRetorno(-1);
            return;
        }
        Valores v;
        valoresFisica(c, v);
        v(QStringLiteral("id"), id);
        c.conn.execute(QStringLiteral("UPDATE tbgPessoaFisica SET dsApelido = :apelido, idEstadoCivil = :civil, "
                                      "idProfissao = :prof, idCidadeNascimento = :cidnasc, dtNascimento = :nasc, "
                                      "flMasculino = :masc, cdCPF = :cpf, cdRG = :rg, flNegativada = :neg, nmPai = :pai, "
                                      "nmMae = :mae, vlRemuneracao = :renda, nmEmpresa = :empresa, "
                                      "cdTelefoneComercial = :telcom WHERE idPessoa = :id"),
                       v.params());
        c.setRetorno(id);
    });

    db::ProcRegistry::add(QStringLiteral("SPDtbgPessoaFisica"), {idPessoa},
                          [](ProcContext& c) { excluiPessoa(c, QStringLiteral("tbgPessoaFisica")); });
}

// -------------------------------------------------------------- legal persons

const QStringList parametrosJuridica{nmRazaoSocial, cdCNPJ, cdIE, cdIM, idCRT, idIndIEDest};

// The recipient IE indicator: the one sent, else the one that matches the
// person's ICMS type (contributor, exempt, non-contributor), else `atual`.
QVariant indicadorIE(ProcContext& c, const QVariant& atual) {
    const QVariant dado = chaveOuNula(c, idIndIEDest);
    if (!dado.isNull()) return dado;
    const qint64 tipo = chave(c, idTipoContribuinteICMS);
    int codigo = 0;
    if (tipo == 1) codigo = 1;
    else if (tipo == 2) codigo = 9;
    else if (tipo == 3) codigo = 2;
    if (codigo == 0) return atual;
    const QVariant id = c.scalar(QStringLiteral("SELECT idIndIEDest FROM fisIndIEDest WHERE cdIndIEDest = :cd"),
                                 {{QStringLiteral("cd"), codigo}});
    return id.isNull() ? atual : id;
}

void valoresJuridica(ProcContext& c, Valores& v, const QVariant& indicadorAtual) {
    v(QStringLiteral("razao"), texto(c, nmRazaoSocial))
     (QStringLiteral("cnpj"), textoOuNulo(c, cdCNPJ))
     (QStringLiteral("ie"), textoOuNulo(c, cdIE))
     (QStringLiteral("im"), textoOuNulo(c, cdIM))
     (QStringLiteral("crt"), chaveOuNula(c, idCRT))
     (QStringLiteral("ind"), indicadorIE(c, indicadorAtual));
}

void registraJuridica() {
    // Inserts a legal person; @idPessoa, @cdPessoa and @Retorno return it.
    db::ProcRegistry::add(QStringLiteral("SPItbgPessoaJuridica2"),
                          com(com({idPessoa, cdPessoa}, parametrosPessoa), parametrosJuridica), [](ProcContext& c) {
        if (texto(c, nmRazaoSocial).isEmpty()) {
            c.setRetorno(-1);
            return;
        }
        const qint64 id = inserePessoa(c, false);
        Valores v;
        valoresJuridica(c, v, {});
        v(QStringLiteral("id"), id);
        c.conn.execute(QStringLiteral("INSERT INTO tbgPessoaJuridica (idPessoa, nmRazaoSocial, cdCNPJ, cdIE, cdIM, idCRT, "
                                      "idIndIEDest) VALUES (:id, :razao, :cnpj, :ie, :im, :crt, :ind)"),
                       v.params());
        c.setRetorno(id);
    });

    // Updates a legal person; -1 when there is no such person.
    db::ProcRegistry::add(QStringLiteral("SPUtbgPessoaJuridica2"), com(com({idPessoa}, parametrosPessoa), parametrosJuridica),
                          [](ProcContext& c) {
        const qint64 id = chave(c, idPessoa);
        const db::ResultSet atual = c.exec(QStringLiteral("SELECT idIndIEDest FROM tbgPessoaJuridica WHERE idPessoa = :id"),
                                           {{QStringLiteral("id"), id}});
        if (atual.rowCount() == 0 || texto(c, nmRazaoSocial).isEmpty() || !alteraPessoa(c, id, false)) {
            c.setRetorno(-1);
            return;
        }
        Valores v;
        valoresJuridica(c, v, atual.cell(0, 0));
        v(QStringLiteral("id"), id);
        c.conn.execute(QStringLiteral("UPDATE tbgPessoaJuridica SET nmRazaoSocial = :razao, cdCNPJ = :cnpj, cdIE = :ie, "
                                      "cdIM = :im, idCRT = :crt, idIndIEDest = :ind WHERE idPessoa = :id"),
                       v.params());
        c.setRetorno(id);
    });

    db::ProcRegistry::add(QStringLiteral("SPDtbgPessoaJuridica"), {idPessoa},
                          [](ProcContext& c) { excluiPessoa(c, QStringLiteral("tbgPessoaJuridica")); });
}

} // namespace

bool pessoa::PessoaEmUso(db::Connection& conn, qint64 id, const QString& subtipo) {
    db::Params p;
    p.ParamByName(QStringLiteral("id")).Value = id;
    for (const Referencia& r : referenciasPara(conn, QStringLiteral("tbgPessoa"))) {
        QString tabela = r.tabela.toLower();
        tabela.remove(QLatin1Char('"'));
        if (tabela.section(QLatin1Char('.'), -1) == subtipo.toLower()) continue;
        const QVariant usado =
            conn.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :id").arg(r.tabela, r.coluna) + db::Dialect::limit(1), p);
        if (!usado.isNull()) return true;
    }
    return false;
}

pessoa::PessoaInserida pessoa::InserePessoa(db::ProcContext& c, bool fisica) {
    Valores v;
    valoresPessoa(c, v);
    v(QStringLiteral("pf"), fisica ? 1 : 0);
    const qint64 codigo = chave(c, cdPessoa);
    QString expressaoCodigo = c.dialect().nextValue(QStringLiteral("SQ_cdPessoa"));
    if (codigo > 0) {
        expressaoCodigo = QStringLiteral(":cd");
        v(QStringLiteral("cd"), codigo);
    }
    const db::ResultSet r = c.conn.execute(
        QStringLiteral("INSERT INTO tbgPessoa (cdPessoa, nmPessoa, flPessoaFisica, cdTelefoneFixo, cdTelefoneC1, cdTelefoneC2, "
                       "dsEmail, idLogradouro, nnEndereco, dsComplemento, idTipoContribuinteICMS) "
                       "VALUES (%1, :nm, :pf, :fixo, :c1, :c2, :email, :log, :nn, :compl, :tipo) "
                       "RETURNING idPessoa, cdPessoa").arg(expressaoCodigo),
        v.params());
    return {r.cell(0, 0).toLongLong(), r.cell(0, 1)};
}

void registerTbgPessoa() {
    registraFisica();
    registraJuridica();
}

} // namespace database
