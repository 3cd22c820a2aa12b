// Bank accounts that issue boletos, the stores each one collects for, and the
// homologation with the PIX columns, kept apart from the account's own form.
#include "ContaBancaria.h"
#include "database/Procedures.h"
#include "database/procedures/seg/Operacoes.h"

#include <QRegularExpression>

namespace database {

namespace {

using db::ProcContext;

bool casa(const QString& texto, const char* padrao) {
    return QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(padrao))).match(texto).hasMatch();
}

} // namespace

std::optional<ProblemaContaBancaria> VerificaContaBancaria(const CamposContaBancaria& c) {
    const auto problema = [](const char* coluna, const QString& mensagem) {
        return std::optional<ProblemaContaBancaria>(ProblemaContaBancaria{QLatin1String(coluna), mensagem});
    };
    if (c.idBanco != 1 && c.idBanco != 2) return problema("idBanco", QStringLiteral("Informe o Banco"));
    const bool bradesco = c.idBanco == 1;
    if (c.nmCedente.trimmed().isEmpty()) return problema("nmCedente", QStringLiteral("Informe o Nome do Beneficiário"));
    if (!casa(c.cdCNPJ, "[0-9]{14}"))
        return problema("cdCNPJ", QStringLiteral("Informe os 14 dígitos do CNPJ do Beneficiário"));
    if (bradesco ? !casa(c.cdCedente, "[0-9]{7}-[0-9]") : !casa(c.cdCedente, "[0-9]{7}"))
        return problema("cdCedente", bradesco ? QStringLiteral("Informe o Cód. Beneficiário completo (9999999-9)")
                                              : QStringLiteral("Informe os 7 dígitos do Convênio"));
    if (bradesco ? !casa(c.cdAgencia, "[0-9]{3}-[0-9]") : !casa(c.cdAgencia, "[0-9]{4}-[0-9]"))
        return problema("cdAgencia", bradesco ? QStringLiteral("Informe a Agência completa (999-9)")
                                              : QStringLiteral("Informe a Agência completa (9999-9)"));
    if (bradesco ? !casa(c.cdConta, "[0-9]{7}-[0-9A-Za-z]") : !casa(c.cdConta, "[0-9]{9}"))
        return problema("cdConta", bradesco ? QStringLiteral("Informe a Conta completa (9999999-X)")
                                            : QStringLiteral("Informe os 9 dígitos da Conta"));
    if (bradesco ? !casa(c.cdCarteira, "[0-9A-Za-z]{2}") : !casa(c.cdCarteira, "[0-9A-Za-z]"))
        return problema("cdCarteira", bradesco ? QStringLiteral("Informe os 2 caracteres da Carteira")
                                               : QStringLiteral("Informe o caractere da Carteira"));
    if (c.cdAceite != QLatin1String("N") && c.cdAceite != QLatin1String("A"))
        return problema("cdAceite", QStringLiteral("Informe o Aceite (N ou A)"));
    // The remittance of bank 2 writes these two as they are, in fixed widths.
    if (!bradesco && c.cdTransmissao400.size() != 20)
        return problema("cdTransmissao400", QStringLiteral("O Cód. Chave 400 deve ter 20 caracteres"));
    // The bank reads the first of the three (position 383 of a detail) as
    // the complement's marker, which must be "I".
    if (!bradesco && (c.cdComplemento.size() != 3 || !c.cdComplemento.startsWith(QLatin1Char('I'))))
        return problema("cdComplemento", QStringLiteral("O Complemento deve ter 3 caracteres, começando por I"));
    return std::nullopt;
}

namespace {

const QString idContaBancaria = QStringLiteral("@idContaBancaria");
const QString idUsuario = QStringLiteral("@idUsuario");
const QString idLojaContaBancaria = QStringLiteral("@idLojaContaBancaria");
const QString idLoja = QStringLiteral("@idLoja");

// Parameter (without "@") -> column; the same names on both sides.
const QStringList colunas = {
    QStringLiteral("idBancoEspecie"), QStringLiteral("idBanco"), QStringLiteral("QtdBoletoRegistrar"),
    QStringLiteral("QtdMaxParcelaAtraso"), QStringLiteral("cdEmpresa"), QStringLiteral("nmLocalPag"),
    QStringLiteral("nmCedente"), QStringLiteral("cdCNPJ"), QStringLiteral("cdCedente"),
    QStringLiteral("nmEnderecoCedente"), QStringLiteral("dsInstrucao1"), QStringLiteral("dsInstrucao2"),
    QStringLiteral("dsInstrucao3"), QStringLiteral("dsInstrucao4"), QStringLiteral("dsInstrucao5"),
    QStringLiteral("dsInstrucao6"), QStringLiteral("cdAgencia"), QStringLiteral("cdConta"),
    QStringLiteral("cdCarteira"), QStringLiteral("cdAceite"), QStringLiteral("cdTransmissao240"),
    QStringLiteral("cdTransmissao400"), QStringLiteral("cdComplemento"), QStringLiteral("cdEstacao")};

// What only the accounts' administrator may change once an account exists.
const QStringList identidade = {
    QStringLiteral("cdEmpresa"), QStringLiteral("nmCedente"), QStringLiteral("cdCNPJ"), QStringLiteral("idBanco"),
    QStringLiteral("cdAgencia"), QStringLiteral("cdConta"), QStringLiteral("cdCarteira"), QStringLiteral("cdAceite"),
    QStringLiteral("cdCedente"), QStringLiteral("cdTransmissao240"), QStringLiteral("cdTransmissao400"),
    QStringLiteral("cdComplemento")};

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
    k.idBanco = c.in(QStringLiteral("@idBanco")).toInt();
    k.nmCedente = textoDe(c.in(QStringLiteral("@nmCedente")));
    k.cdCNPJ = textoDe(c.in(QStringLiteral("@cdCNPJ")));
    k.cdCedente = textoDe(c.in(QStringLiteral("@cdCedente")));
    k.cdAgencia = textoDe(c.in(QStringLiteral("@cdAgencia")));
    k.cdConta = textoDe(c.in(QStringLiteral("@cdConta")));
    k.cdCarteira = textoDe(c.in(QStringLiteral("@cdCarteira")));
    k.cdAceite = textoDe(c.in(QStringLiteral("@cdAceite")));
    k.cdTransmissao400 = textoDe(c.in(QStringLiteral("@cdTransmissao400")));
    k.cdComplemento = textoDe(c.in(QStringLiteral("@cdComplemento")));
    return k;
}

// The species must be one the account's bank accepts.
bool especieDoBanco(ProcContext& c) {
    const QVariant especie = c.in(QStringLiteral("@idBancoEspecie"));
    if (especie.isNull()) return true;
    return !c.scalar(QStringLiteral("SELECT 1 FROM finEspecieDocBanco WHERE idBancoEspecie = :e AND idBanco = :b"),
                     {{QStringLiteral("e"), especie}, {QStringLiteral("b"), c.in(QStringLiteral("@idBanco"))}})
                .isNull();
}

db::Params valores(const ProcContext& c) {
    db::Params p;
    for (const QString& col : colunas) p.ParamByName(col).Value = c.in(QLatin1Char('@') + col);
    return p;
}

bool administrador(ProcContext& c) {
    const QVariant adm = c.scalar(QStringLiteral("SELECT vlInteger FROM tbgParametro WHERE idParametro = :p"),
                                  {{QStringLiteral("p"), ParametroAdministradorContas}});
    return !adm.isNull() && adm.toLongLong() > 0 && adm.toLongLong() == c.inInt(idUsuario);
}

} // namespace

void registerFinContaBancaria() {
    db::ProcRegistry::add(QStringLiteral("SPIfinContaBancaria"), parametros(false), [](ProcContext& c) {
        if (VerificaContaBancaria(camposDe(c)) || !especieDoBanco(c)) {
            c.setRetorno(-1);
            return;
        }
        QStringList nomes, marcas;
        for (const QString& col : colunas) {
            nomes << col;
            marcas << QLatin1Char(':') + col;
        }
        const db::Params p = valores(c);
        const qint64 id = c.conn.execute(QStringLiteral("INSERT INTO finContaBancaria (%1) VALUES (%2) RETURNING idContaBancaria")
                                        .arg(nomes.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
                                    p)
                              .cell(0, 0)
                              .toLongLong();
        c.out(idContaBancaria, id);
        c.setRetorno(id);
    });

    // The identity of an existing account changes only by its administrator's hand.
    db::ProcRegistry::add(QStringLiteral("SPUfinContaBancaria"), parametros(true), [](ProcContext& c) {
        if (VerificaContaBancaria(camposDe(c)) || !especieDoBanco(c)) {
            c.setRetorno(-1);
            return;
        }
        const db::ResultSet atual = c.exec(QStringLiteral("SELECT %1 FROM finContaBancaria WHERE idContaBancaria = :id")
                                               .arg(identidade.join(QStringLiteral(", "))),
                                           {{QStringLiteral("id"), c.in(idContaBancaria)}});
        if (atual.rowCount() != 1) {
            c.setRetorno(-1);
            return;
        }
        bool mudouIdentidade = false;
        for (int i = 0; i < identidade.size(); ++i)
            if (textoDe(atual.cell(0, i)) != textoDe(c.in(QLatin1Char('@') + identidade.at(i)))) mudouIdentidade = true;
        if (mudouIdentidade && !administrador(c)) {
            c.setRetorno(-1);
            return;
        }
        QStringList sets;
        for (const QString& col : colunas) sets << col + QStringLiteral(" = :") + col;
        db::Params p = valores(c);
        p.ParamByName(QStringLiteral("id")).Value = c.in(idContaBancaria);
        const qint64 n = c.conn.execute(QStringLiteral("UPDATE finContaBancaria SET %1 WHERE idContaBancaria = :id")
                                       .arg(sets.join(QStringLiteral(", "))),
                                   p)
                             .rowsAffected;
        c.setRetorno(n == 1 ? c.in(idContaBancaria) : QVariant(-1));
    });

    // An account that still collects for a store is kept.
    db::ProcRegistry::add(QStringLiteral("SPDfinContaBancaria"), {idContaBancaria}, [](ProcContext& c) {
        const QVariant id = c.in(idContaBancaria);
        if (!c.scalar(QStringLiteral("SELECT 1 FROM finContaBancariaLoja WHERE idContaBancaria = :id") + db::Dialect::limit(1),
                      {{QStringLiteral("id"), id}})
                 .isNull()) {
            c.setRetorno(-1);
            return;
        }
        const qint64 n = c.exec(QStringLiteral("DELETE FROM finContaBancaria WHERE idContaBancaria = :id"), {{QStringLiteral("id"), id}})
                             .rowsAffected;
        c.setRetorno(n == 1 ? id : QVariant(-1));
    });

    // A store is collected by one account, and only a homologated one collects.
    db::ProcRegistry::add(QStringLiteral("SPIfinContaBancariaLoja"), {idLojaContaBancaria, idLoja, idContaBancaria}, [](ProcContext& c) {
        const QVariant homologada = c.scalar(QStringLiteral("SELECT flHomologada FROM finContaBancaria WHERE idContaBancaria = :id"),
                                             {{QStringLiteral("id"), c.in(idContaBancaria)}});
        if (homologada.isNull() || homologada.toInt() != 1)
            throw db::DbError(db::ErrorKind::Other, QStringLiteral("A conta bancária não está homologada"));
        const QVariant outra = c.scalar(QStringLiteral("SELECT idContaBancaria FROM finContaBancariaLoja WHERE idLoja = :l"),
                                        {{QStringLiteral("l"), c.in(idLoja)}});
        if (!outra.isNull()) throw db::DbError(db::ErrorKind::Other, QStringLiteral("A loja já está vinculada a uma conta bancária"));
        const qint64 id = c.exec(QStringLiteral("INSERT INTO finContaBancariaLoja (idLoja, idContaBancaria) VALUES (:l, :c) "
                                                "RETURNING idLojaContaBancaria"),
                                 {{QStringLiteral("l"), c.in(idLoja)}, {QStringLiteral("c"), c.in(idContaBancaria)}})
                              .cell(0, 0)
                              .toLongLong();
        c.out(idLojaContaBancaria, id);
        c.setRetorno(id);
    });

    db::ProcRegistry::add(QStringLiteral("SPDfinContaBancariaLoja"), {idLojaContaBancaria}, [](ProcContext& c) {
        const qint64 n = c.exec(QStringLiteral("DELETE FROM finContaBancariaLoja WHERE idLojaContaBancaria = :id"),
                                {{QStringLiteral("id"), c.in(idLojaContaBancaria)}})
                             .rowsAffected;
        c.setRetorno(n == 1 ? c.in(idLojaContaBancaria) : QVariant(-1));
    });

    // Homologation and the PIX service of an account, by holders of the operation.
    db::ProcRegistry::add(QStringLiteral("SPUfinContaBancariaHomologacao"),
                          {idContaBancaria, idUsuario, QStringLiteral("@flHomologada"), QStringLiteral("@flGeraPix"),
                           QStringLiteral("@cdTipoChave"), QStringLiteral("@cdChavePix"), QStringLiteral("@dsMensagemPix"),
                           QStringLiteral("@dsURLWebServicePIX")},
                          [](ProcContext& c) {
        if (!UsuarioPossuiOperacao(c, c.inInt(idUsuario), OperacaoHomologaConta)) {
            c.setRetorno(-1);
            return;
        }
        const bool pix = c.in(QStringLiteral("@flGeraPix")).toInt() == 1;
        const QString url = textoDe(c.in(QStringLiteral("@dsURLWebServicePIX"))).trimmed();
        // A PIX account needs its service, over TLS.
        if (pix && (!url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) ||
                    textoDe(c.in(QStringLiteral("@cdChavePix"))).trimmed().isEmpty())) {
            c.setRetorno(-1);
            return;
        }
        db::Params p;
        p.ParamByName(QStringLiteral("h")).Value = c.in(QStringLiteral("@flHomologada")).toInt() == 1 ? 1 : 0;
        p.ParamByName(QStringLiteral("g")).Value = pix ? 1 : 0;
        for (const char* col : {"cdTipoChave", "cdChavePix", "dsMensagemPix", "dsURLWebServicePIX"}) {
            const QString t = textoDe(c.in(QLatin1Char('@') + QLatin1String(col))).trimmed();
            p.ParamByName(QLatin1String(col)).Value = t.isEmpty() ? QVariant() : QVariant(t);
        }
        p.ParamByName(QStringLiteral("id")).Value = c.in(idContaBancaria);
        const qint64 n = c.conn.execute(QStringLiteral("UPDATE finContaBancaria SET flHomologada = :h, flGeraPix = :g, cdTipoChave = :cdTipoChave, "
                                                  "cdChavePix = :cdChavePix, dsMensagemPix = :dsMensagemPix, "
                                                  "dsURLWebServicePIX = :dsURLWebServicePIX WHERE idContaBancaria = :id"),
                                   p)
                             .rowsAffected;
        c.setRetorno(n == 1 ? c.in(idContaBancaria) : QVariant(-1));
    });
}

} // namespace database
