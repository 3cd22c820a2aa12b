// Bank accounts that issue boletos, the stores each one collects for, and the
// homologation with the PIX columns, kept apart from the account's own form.
#include "ContaBancaria.h"
#include "database/Procedures.h"
#include "database/procedures/seg/Operacoes.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace database {

namespace {

using db::ProcContext;

const QString pIdBanco = u"@idBanco"_s;
const QString flGeraPix = u"@flGeraPix"_s;
const QString dsURLWebServicePIX = u"@dsURLWebServicePIX"_s;
const QString cdChavePix = u"@cdChavePix"_s;
const QString flHomologada = u"@flHomologada"_s;

bool casa(const QString& texto, const char* padrao) {
    return QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(padrao)))
            .match(texto)
            .hasMatch();
}

} // namespace

std::optional<ProblemaContaBancaria> VerificaContaBancaria(const CamposContaBancaria& c) {
    const auto problema = [](const char* coluna, const QString& mensagem) {
        return std::optional<ProblemaContaBancaria>(
                ProblemaContaBancaria{QLatin1String(coluna), mensagem});
    };
    if (c.idBanco != 1 && c.idBanco != 2) return problema("idBanco", u"Informe o Banco"_s);
    const bool bradesco = c.idBanco == 1;
    if (c.nmCedente.trimmed().isEmpty())
        return problema("nmCedente", u"Informe o Nome do Beneficiário"_s);
    if (!casa(c.cdCNPJ, "[0-9]{14}"))
        return problema("cdCNPJ", u"Informe os 14 dígitos do CNPJ do Beneficiário"_s);
    if (bradesco ? !casa(c.cdCedente, "[0-9]{7}-[0-9]") : !casa(c.cdCedente, "[0-9]{7}"))
        return problema("cdCedente", bradesco
                                             ? u"Informe o Cód. Beneficiário completo (9999999-9)"_s
                                             : u"Informe os 7 dígitos do Convênio"_s);
    if (bradesco ? !casa(c.cdAgencia, "[0-9]{3}-[0-9]") : !casa(c.cdAgencia, "[0-9]{4}-[0-9]"))
        return problema("cdAgencia", bradesco ? u"Informe a Agência completa (999-9)"_s
                                              : u"Informe a Agência completa (9999-9)"_s);
    if (bradesco ? !casa(c.cdConta, "[0-9]{7}-[0-9A-Za-z]") : !casa(c.cdConta, "[0-9]{9}"))
        return problema("cdConta", bradesco ? u"Informe a Conta completa (9999999-X)"_s
                                            : u"Informe os 9 dígitos da Conta"_s);
    if (bradesco ? !casa(c.cdCarteira, "[0-9A-Za-z]{2}") : !casa(c.cdCarteira, "[0-9A-Za-z]"))
        return problema("cdCarteira", bradesco ? u"Informe os 2 caracteres da Carteira"_s
                                               : u"Informe o caractere da Carteira"_s);
    if (c.cdAceite != QLatin1String("N") && c.cdAceite != QLatin1String("A"))
        return problema("cdAceite", u"Informe o Aceite (N ou A)"_s);
    // The remittance of bank 2 writes these two as they are, in fixed widths.
    if (!bradesco && c.cdTransmissao400.size() != 20)
        return problema("cdTransmissao400", u"O Cód. Chave 400 deve ter 20 caracteres"_s);
    // The bank reads the first of the three (position 383 of a detail) as
    // the complement's marker, which must be "I".
    if (!bradesco && (c.cdComplemento.size() != 3 || !c.cdComplemento.startsWith(QLatin1Char('I'))))
        return problema("cdComplemento", u"O Complemento deve ter 3 caracteres, começando por I"_s);
    return std::nullopt;
}

namespace {

const QString idContaBancaria = u"@idContaBancaria"_s;
const QString idUsuario = u"@idUsuario"_s;
const QString idLojaContaBancaria = u"@idLojaContaBancaria"_s;
const QString idLoja = u"@idLoja"_s;

// Parameter (without "@") -> column; the same names on both sides.
const QStringList colunas = {u"idBancoEspecie"_s,      u"idBanco"_s,       u"QtdBoletoRegistrar"_s,
                             u"QtdMaxParcelaAtraso"_s, u"cdEmpresa"_s,     u"nmLocalPag"_s,
                             u"nmCedente"_s,           u"cdCNPJ"_s,        u"cdCedente"_s,
                             u"nmEnderecoCedente"_s,   u"dsInstrucao1"_s,  u"dsInstrucao2"_s,
                             u"dsInstrucao3"_s,        u"dsInstrucao4"_s,  u"dsInstrucao5"_s,
                             u"dsInstrucao6"_s,        u"cdAgencia"_s,     u"cdConta"_s,
                             u"cdCarteira"_s,          u"cdAceite"_s,      u"cdTransmissao240"_s,
                             u"cdTransmissao400"_s,    u"cdComplemento"_s, u"cdEstacao"_s};

// What only the accounts' administrator may change once an account exists.
const QStringList identidade = {u"cdEmpresa"_s,        u"nmCedente"_s,        u"cdCNPJ"_s,
                                u"idBanco"_s,          u"cdAgencia"_s,        u"cdConta"_s,
                                u"cdCarteira"_s,       u"cdAceite"_s,         u"cdCedente"_s,
                                u"cdTransmissao240"_s, u"cdTransmissao400"_s, u"cdComplemento"_s};

QStringList parametros(bool comChave) {
    QStringList p;
    p << idContaBancaria;
    for (const QString& c : colunas) p << QLatin1Char('@') + c;
    if (comChave) p << idUsuario;
    return p;
}

QString textoDe(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

CamposContaBancaria camposDe(const ProcContext& c) {
    CamposContaBancaria k;
    k.idBanco = c.in(pIdBanco).toInt();
    k.nmCedente = textoDe(c.in(u"@nmCedente"_s));
    k.cdCNPJ = textoDe(c.in(u"@cdCNPJ"_s));
    k.cdCedente = textoDe(c.in(u"@cdCedente"_s));
    k.cdAgencia = textoDe(c.in(u"@cdAgencia"_s));
    k.cdConta = textoDe(c.in(u"@cdConta"_s));
    k.cdCarteira = textoDe(c.in(u"@cdCarteira"_s));
    k.cdAceite = textoDe(c.in(u"@cdAceite"_s));
    k.cdTransmissao400 = textoDe(c.in(u"@cdTransmissao400"_s));
    k.cdComplemento = textoDe(c.in(u"@cdComplemento"_s));
    return k;
}

const QString sqlEspecieDoBanco =
        u"SELECT 1 FROM finEspecieDocBanco WHERE idBancoEspecie = :e AND idBanco = :b"_s;

// The species must be one the account's bank accepts.
bool especieDoBanco(ProcContext& c) {
    const QVariant especie = c.in(u"@idBancoEspecie"_s);
    if (especie.isNull()) return true;
    return !c.scalar(sqlEspecieDoBanco, {{u"e"_s, especie}, {u"b"_s, c.in(pIdBanco)}}).isNull();
}

db::Params valores(const ProcContext& c) {
    db::Params p;
    for (const QString& col : colunas) p.ParamByName(col).Value = c.in(QLatin1Char('@') + col);
    return p;
}

const QString sqlLeParametro = u"SELECT vlInteger FROM tbgParametro WHERE idParametro = :p"_s;

bool administrador(ProcContext& c) {
    const QVariant adm = c.scalar(sqlLeParametro, {{u"p"_s, ParametroAdministradorContas}});
    return !adm.isNull() && adm.toLongLong() > 0 && adm.toLongLong() == c.inInt(idUsuario);
}

const QString sqlInsereConta =
        u"INSERT INTO finContaBancaria (%1) VALUES (%2) RETURNING idContaBancaria"_s;

void SPIfinContaBancaria(ProcContext& c) {
    if (VerificaContaBancaria(camposDe(c)) || !especieDoBanco(c)) {
        c.setRetorno(-1);
        return;
    }
    QStringList nomes, marcas;
    for (const QString& col : colunas) {
        nomes << col;
        marcas << QLatin1Char(':') + col;
    }
    const QString sql = sqlInsereConta.arg(nomes.join(u", "_s), marcas.join(u", "_s));
    const qint64 id = c.exec(sql, valores(c)).cell(0, 0).toLongLong();
    c.out(idContaBancaria, id);
    c.setRetorno(id);
}

const QString sqlLeConta = u"SELECT %1 FROM finContaBancaria WHERE idContaBancaria = :id"_s;
const QString sqlAlteraConta = u"UPDATE finContaBancaria SET %1 WHERE idContaBancaria = :id"_s;

// The identity of an existing account changes only by its administrator's hand.
void SPUfinContaBancaria(ProcContext& c) {
    if (VerificaContaBancaria(camposDe(c)) || !especieDoBanco(c)) {
        c.setRetorno(-1);
        return;
    }
    const db::ResultSet atual =
            c.exec(sqlLeConta.arg(identidade.join(u", "_s)), {{u"id"_s, c.in(idContaBancaria)}});
    if (atual.rowCount() != 1) {
        c.setRetorno(-1);
        return;
    }
    bool mudouIdentidade = false;
    for (int i = 0; i < identidade.size(); ++i)
        if (textoDe(atual.cell(0, i)) != textoDe(c.in(QLatin1Char('@') + identidade.at(i))))
            mudouIdentidade = true;
    if (mudouIdentidade && !administrador(c)) {
        c.setRetorno(-1);
        return;
    }
    QStringList sets;
    for (const QString& col : colunas) sets << col + u" = :"_s + col;
    const qint64 n = c.exec(sqlAlteraConta.arg(sets.join(u", "_s)), valores(c),
                            {{u"id"_s, c.in(idContaBancaria)}})
                             .rowsAffected;
    c.setRetorno(n == 1 ? c.in(idContaBancaria) : QVariant(-1));
}

const QString sqlContaComLojas =
        u"SELECT 1 FROM finContaBancariaLoja WHERE idContaBancaria = :id"_s;
const QString sqlExcluiConta = u"DELETE FROM finContaBancaria WHERE idContaBancaria = :id"_s;

// An account that still collects for a store is kept.
void SPDfinContaBancaria(ProcContext& c) {
    const QVariant id = c.in(idContaBancaria);
    if (!c.scalar(sqlContaComLojas + db::Dialect::limit(1), {{u"id"_s, id}}).isNull()) {
        c.setRetorno(-1);
        return;
    }
    const qint64 n = c.exec(sqlExcluiConta, {{u"id"_s, id}}).rowsAffected;
    c.setRetorno(n == 1 ? id : QVariant(-1));
}

const QString sqlContaHomologada =
        u"SELECT flHomologada FROM finContaBancaria WHERE idContaBancaria = :id"_s;
const QString sqlContaDaLoja =
        u"SELECT idContaBancaria FROM finContaBancariaLoja WHERE idLoja = :l"_s;
const QString sqlInsereLojaDaConta = u"INSERT INTO finContaBancariaLoja (idLoja, "
                                     "idContaBancaria) VALUES (:l, :c) RETURNING "
                                     "idLojaContaBancaria"_s;

// A store is collected by one account, and only a homologated one collects.
void SPIfinContaBancariaLoja(ProcContext& c) {
    const QVariant homologada = c.scalar(sqlContaHomologada, {{u"id"_s, c.in(idContaBancaria)}});
    if (homologada.isNull() || homologada.toInt() != 1)
        throw db::DbError(db::ErrorKind::Other, u"A conta bancária não está homologada"_s);
    const QVariant outra = c.scalar(sqlContaDaLoja, {{u"l"_s, c.in(idLoja)}});
    if (!outra.isNull())
        throw db::DbError(db::ErrorKind::Other, u"A loja já está vinculada a uma conta bancária"_s);
    const qint64 id =
            c.exec(sqlInsereLojaDaConta, {{u"l"_s, c.in(idLoja)}, {u"c"_s, c.in(idContaBancaria)}})
                    .cell(0, 0)
                    .toLongLong();
    c.out(idLojaContaBancaria, id);
    c.setRetorno(id);
}

const QString sqlExcluiLojaDaConta =
        u"DELETE FROM finContaBancariaLoja WHERE idLojaContaBancaria = :id"_s;

void SPDfinContaBancariaLoja(ProcContext& c) {
    const qint64 n =
            c.exec(sqlExcluiLojaDaConta, {{u"id"_s, c.in(idLojaContaBancaria)}}).rowsAffected;
    c.setRetorno(n == 1 ? c.in(idLojaContaBancaria) : QVariant(-1));
}

const QString sqlAlteraHomologacao =
        u"UPDATE finContaBancaria SET flHomologada = :h, flGeraPix = :g, cdTipoChave = "
        u":cdTipoChave, "
        "cdChavePix = :cdChavePix, dsMensagemPix = :dsMensagemPix, dsURLWebServicePIX = "
        ":dsURLWebServicePIX WHERE idContaBancaria = :id"_s;

// Homologation and the PIX service of an account, by holders of the operation.
void SPUfinContaBancariaHomologacao(ProcContext& c) {
    if (!UsuarioPossuiOperacao(c, c.inInt(idUsuario), OperacaoHomologaConta)) {
        c.setRetorno(-1);
        return;
    }
    const bool pix = c.in(flGeraPix).toInt() == 1;
    const QString url = textoDe(c.in(dsURLWebServicePIX)).trimmed();
    // A PIX account needs its service, over TLS.
    if (pix && (!url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) ||
                textoDe(c.in(cdChavePix)).trimmed().isEmpty())) {
        c.setRetorno(-1);
        return;
    }
    const auto textoOuNulo = [&c](const QString& param) {
        const QString t = textoDe(c.in(param)).trimmed();
        return t.isEmpty() ? QVariant() : QVariant(t);
    };
    const qint64 n = c.exec(sqlAlteraHomologacao,
                            {{u"h"_s, c.in(flHomologada).toInt() == 1 ? 1 : 0},
                             {u"g"_s, pix ? 1 : 0},
                             {u"cdTipoChave"_s, textoOuNulo(u"@cdTipoChave"_s)},
                             {u"cdChavePix"_s, textoOuNulo(cdChavePix)},
                             {u"dsMensagemPix"_s, textoOuNulo(u"@dsMensagemPix"_s)},
                             {u"dsURLWebServicePIX"_s, textoOuNulo(dsURLWebServicePIX)},
                             {u"id"_s, c.in(idContaBancaria)}})
                             .rowsAffected;
    c.setRetorno(n == 1 ? c.in(idContaBancaria) : QVariant(-1));
}

} // namespace

void registerFinContaBancaria() {
    db::ProcRegistry::add(u"SPIfinContaBancaria"_s, parametros(false), SPIfinContaBancaria);
    db::ProcRegistry::add(u"SPUfinContaBancaria"_s, parametros(true), SPUfinContaBancaria);
    db::ProcRegistry::add(u"SPDfinContaBancaria"_s, {idContaBancaria}, SPDfinContaBancaria);
    db::ProcRegistry::add(u"SPIfinContaBancariaLoja"_s,
                          {idLojaContaBancaria, idLoja, idContaBancaria}, SPIfinContaBancariaLoja);
    db::ProcRegistry::add(u"SPDfinContaBancariaLoja"_s, {idLojaContaBancaria},
                          SPDfinContaBancariaLoja);
    db::ProcRegistry::add(u"SPUfinContaBancariaHomologacao"_s,
                          {idContaBancaria, idUsuario, flHomologada, flGeraPix, u"@cdTipoChave"_s,
                           cdChavePix, u"@dsMensagemPix"_s, dsURLWebServicePIX},
                          SPUfinContaBancariaHomologacao);
}

} // namespace database
