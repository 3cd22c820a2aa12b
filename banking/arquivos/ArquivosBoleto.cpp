#include "ArquivosBoleto.h"
#include "PastasBoleto.h"
#include "RemessaCnab400.h"
#include "RetornoCnab.h"
#include "platform/db/Connection.h"
#include "platform/db/Currency.h"
#include "platform/db/Query.h"
#include "platform/db/ResultSet.h"
#include "platform/db/StoredProc.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace ArquivosBoleto {
namespace {

// Money in cents, never through a double.
qint64 centavos(const Currency& v) { return v.roundedToCents().raw() / (Currency::Scale / 100); }
Currency deCentavos(qint64 c) { return Currency::fromRaw(c * (Currency::Scale / 100)); }

[[noreturn]] void falha(const QString& texto) { throw std::runtime_error(texto.toStdString()); }

// Removes the file it holds unless told to keep it: a remittance the database
// did not take must not wait in the folder to be sent.
class ArquivoProvisorio {
public:
    ~ArquivoProvisorio() {
        if (!caminho.isEmpty() && !manter) QFile::remove(caminho);
    }
    QString caminho;
    bool manter = false;
};

QString texto(const db::Query& q, const char* campo) {
    return q.FieldByName(QLatin1String(campo)).AsString().trimmed();
}
QString bruto(const db::Query& q, const char* campo) {
    return q.FieldByName(QLatin1String(campo)).AsString();
}

RemessaCnab400::Conta contaRemessa(db::Connection& c, qint64 idContaBancaria) {
    db::Query q(&c);
    q.SQL.setText(QStringLiteral("SELECT C.*, B.cdBanco FROM finContaBancaria C INNER JOIN "
                                 "finBanco B ON B.idBanco = C.idBanco "
                                 "WHERE C.idContaBancaria = :c"));
    q.ParamByName(QStringLiteral("c")).Value = idContaBancaria;
    q.Open();
    if (q.IsEmpty()) falha(QStringLiteral("Conta bancária %1 inexistente.").arg(idContaBancaria));
    RemessaCnab400::Conta k;
    k.idBanco = q.FieldByName(QStringLiteral("idBanco")).AsInteger();
    k.cdBanco = texto(q, "cdBanco");
    k.cdEmpresa = texto(q, "cdEmpresa");
    k.nmCedente = texto(q, "nmCedente");
    k.cdCarteira = texto(q, "cdCarteira");
    k.cdAgencia = texto(q, "cdAgencia");
    k.cdConta = texto(q, "cdConta");
    k.cdCedente = texto(q, "cdCedente");
    k.cdCNPJ = texto(q, "cdCNPJ");
    // The two codes the bank-2 records copy as they are: an edge blank is
    // part of the width the bank counts.
    k.cdTransmissao400 = bruto(q, "cdTransmissao400");
    k.cdAceite = texto(q, "cdAceite");
    k.cdComplemento = bruto(q, "cdComplemento");
    return k;
}

QList<RemessaCnab400::Titulo> pendentes(db::Connection& c, qint64 idContaBancaria) {
    db::Query q(&c);
    q.SQL.setText(QStringLiteral("SELECT * FROM vwBoletosArquivoRemessa WHERE idContaBancaria = :c "
                                 "ORDER BY idBoletoArquivoRemessa"));
    q.ParamByName(QStringLiteral("c")).Value = idContaBancaria;
    q.Open();
    QList<RemessaCnab400::Titulo> out;
    out.reserve(q.RecordCount());
    for (q.First(); !q.Eof(); q.Next()) {
        RemessaCnab400::Titulo t;
        t.idBoletoArquivoRemessa =
                q.FieldByName(QStringLiteral("idBoletoArquivoRemessa")).AsLargeInt();
        t.idBoleto = q.FieldByName(QStringLiteral("idBoleto")).AsLargeInt();
        t.cdMovimento = texto(q, "cdMovimento");
        t.cdEspecie = texto(q, "cdEspecie");
        t.nnNossoNumero = texto(q, "nnNossoNumero");
        t.dsNossoNumero = texto(q, "dsNossoNumero");
        t.nnDocumento = texto(q, "nnDocumento");
        t.dtVencimento = q.FieldByName(QStringLiteral("dtVencimento")).AsDate();
        t.vlDocumentoCentavos = centavos(q.FieldByName(QStringLiteral("vlDocumento")).AsCurrency());
        t.dtEmissao = q.FieldByName(QStringLiteral("dtEmissao")).AsDate();
        t.flSacadoPessoaFisica = q.FieldByName(QStringLiteral("flSacadoPessoaFisica")).AsBoolean();
        t.cdCPFSacado = texto(q, "cdCPFSacado");
        t.nmSacado = texto(q, "nmSacado");
        t.nmEnderecoSacado = bruto(q, "nmEnderecoSacado");
        t.nnEnderecoSacado = bruto(q, "nnEnderecoSacado");
        t.nmBairroSacado = bruto(q, "nmBairroSacado");
        t.nmCidadeSacado = bruto(q, "nmCidadeSacado");
        t.cdUFSacado = texto(q, "cdUFSacado");
        t.cdCEPSacado = texto(q, "cdCEPSacado");
        out << t;
    }
    return out;
}

// Creates the file under the first name of the day that is free; never
// opens an existing one.
void criaArquivo(QFile& f, const QString& pasta, int idBanco, const QDate& hoje, qint64 nnArquivo) {
    const QDir d(pasta);
    for (int desvio = 0; desvio < RemessaCnab400::NomesPorDia(idBanco); ++desvio) {
        f.setFileName(d.filePath(RemessaCnab400::NomeArquivo(idBanco, hoje, nnArquivo, desvio)));
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return;
        if (!f.exists())
            falha(QStringLiteral("Não foi possível criar o arquivo %1: %2")
                          .arg(f.fileName(), f.errorString()));
    }
    falha(idBanco == 1 ? QStringLiteral("Todos os nomes de arquivo de remessa do dia %1 já existem "
                                        "na pasta %2; nenhum arquivo foi sobrescrito.")
                                 .arg(hoje.toString(QStringLiteral("dd/MM")),
                                      QDir::toNativeSeparators(pasta))
                       : QStringLiteral("O arquivo %1 já existe na pasta de remessa; nenhum "
                                        "arquivo foi sobrescrito.")
                                 .arg(QDir::toNativeSeparators(f.fileName())));
}

QVariant dataOuNula(bool usar, const QDate& d) { return usar ? QVariant(d) : QVariant(); }

} // namespace

QString ContaArquivo::secao() const { return PastasBoleto::SecaoConta(nmBanco, cdConta); }

ContaArquivo LeConta(db::Connection& c, qint64 idContaBancaria) {
    db::Query q(&c);
    q.SQL.setText(QStringLiteral(
            "SELECT C.idContaBancaria, C.idBanco, B.nmBanco, C.cdConta, C.cdEmpresa, C.cdCarteira "
            "FROM finContaBancaria C INNER JOIN finBanco B ON B.idBanco = C.idBanco WHERE "
            "C.idContaBancaria = :c"));
    q.ParamByName(QStringLiteral("c")).Value = idContaBancaria;
    q.Open();
    if (q.IsEmpty()) falha(QStringLiteral("Conta bancária %1 inexistente.").arg(idContaBancaria));
    ContaArquivo k;
    k.idContaBancaria = idContaBancaria;
    k.idBanco = q.FieldByName(QStringLiteral("idBanco")).AsInteger();
    k.nmBanco = texto(q, "nmBanco");
    k.cdConta = texto(q, "cdConta");
    k.cdEmpresa = texto(q, "cdEmpresa");
    k.cdCarteira = texto(q, "cdCarteira");
    return k;
}

int QtdPendentes(db::Connection& c, qint64 idContaBancaria) {
    db::Params p;
    p.ParamByName(QStringLiteral("c")).Value = idContaBancaria;
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM vwBoletosArquivoRemessa WHERE "
                                   "idContaBancaria = :c"),
                    p)
            .toInt();
}

Remessa GeraRemessa(db::Connection& c, const ContaArquivo& conta, const QString& pasta,
                    int idUsuario, const QDate& hoje, const Progresso& progresso) {
    db::TransactionGuard tx(c);
    const RemessaCnab400::Conta k = contaRemessa(c, conta.idContaBancaria);
    if (const auto problema = RemessaCnab400::VerificaConta(k)) falha(*problema);
    const QList<RemessaCnab400::Titulo> titulos = pendentes(c, conta.idContaBancaria);
    if (titulos.isEmpty()) falha(QStringLiteral("Não há boletos a enviar para esta conta."));

    db::StoredProc arquivo(&c, QStringLiteral("SPIfinArquivoRemessa"));
    arquivo.ParamByName(QStringLiteral("@nmArquivo")).Value = QString();
    arquivo.ParamByName(QStringLiteral("@idUsuario")).Value = idUsuario;
    arquivo.ParamByName(QStringLiteral("@idBanco")).Value = k.idBanco;
    arquivo.ParamByName(QStringLiteral("@idContaBancaria")).Value = conta.idContaBancaria;
    arquivo.ExecProc();
    Remessa r;
    r.idArquivoRemessa =
            arquivo.ParamByName(QStringLiteral("@idArquivoRemessa")).Value.toLongLong();
    r.nnArquivo = arquivo.ParamByName(QStringLiteral("@nnArquivo")).Value.toLongLong();
    r.qtdRegistros = int(titulos.size());

    // Every record is built before anything reaches the disk.
    const QByteArray conteudo =
            RemessaCnab400::Conteudo(RemessaCnab400::Registros(k, titulos, hoje, r.nnArquivo));

    QFile f;
    criaArquivo(f, pasta, k.idBanco, hoje, r.nnArquivo);
    ArquivoProvisorio provisorio;
    provisorio.caminho = f.fileName();
    r.caminho = f.fileName();

    db::StoredProc nome(&c, QStringLiteral("SPUfinArquivoRemessa_Nome"));
    nome.ParamByName(QStringLiteral("@idArquivoRemessa")).Value = r.idArquivoRemessa;
    nome.ParamByName(QStringLiteral("@nmArquivo")).Value = QFileInfo(f.fileName()).fileName();
    nome.ExecProc();

    db::StoredProc anexa(&c, QStringLiteral("SPUfinBoletoArquivoRemessa_ArquivoRemesa"));
    int feitos = 0;
    for (const RemessaCnab400::Titulo& t : titulos) {
        if (progresso) progresso(feitos++, r.qtdRegistros);
        anexa.ParamByName(QStringLiteral("@idBoletoArquivoRemessa")).Value =
                t.idBoletoArquivoRemessa;
        anexa.ParamByName(QStringLiteral("@idArquivoRemessa")).Value = r.idArquivoRemessa;
        anexa.ExecProc();
    }

    if (f.write(conteudo) != conteudo.size() || !f.flush())
        falha(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                      .arg(f.fileName(), f.errorString()));
    f.close();
    tx.Commit();
    provisorio.manter = true;
    return r;
}

int UsuarioBaixaRetorno(db::Connection& c) {
    return c.scalar(QStringLiteral("SELECT vlInteger FROM tbgParametro WHERE idParametro = 86"))
            .toInt();
}

QString ValorPagoImpossivel(qint64 vlPagoCentavos, qint64 vlJurosCentavos,
                            qint64 vlOutrosCreditosCentavos, const Currency& vlDocumento,
                            const Currency& vlJaPago) {
    const Currency pago = deCentavos(vlPagoCentavos);
    if (pago <= Currency()) return QStringLiteral("valor pago zerado");
    const Currency limite =
            vlDocumento + deCentavos(vlJurosCentavos) + deCentavos(vlOutrosCreditosCentavos);
    if (vlJaPago + pago > limite)
        return QStringLiteral("valor pago de R$ %1%2 maior que o valor do boleto (R$ %3) com juros "
                              "e outros créditos (R$ %4)")
                .arg(pago.toPlainString(),
                     vlJaPago > Currency() ? QStringLiteral(" (R$ %1 com o já pago)")
                                                     .arg((vlJaPago + pago).toPlainString())
                                           : QString(),
                     vlDocumento.toPlainString(), limite.toPlainString());
    return {};
}

QDate DataOuServidor(const QDate& lida, const QDate& servidor) {
    return lida.isValid() ? lida : servidor;
}

Retorno ProcessaRetorno(db::Connection& c, const ContaArquivo& conta, const QString& caminho,
                        int idUsuario, const QString& nmLogin, const Progresso& progresso) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        falha(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                      .arg(QDir::toNativeSeparators(caminho), f.errorString()));
    const QByteArray bytes = f.readAll();
    f.close();

    Retorno r;
    RetornoCnab::Arquivo a;
    try {
        a = RetornoCnab::Le(bytes, conta.idBanco);
    } catch (const RetornoCnab::FormatoNaoReconhecido&) {
        r.situacao = Retorno::Situacao::FormatoInvalido;
        return r;
    }
    r.qtdBoletos = a.qtdBoletos;
    r.dataTexto = a.dataTexto;
    if (!RetornoCnab::ContaConfere(a, conta.idBanco, conta.cdConta, conta.cdEmpresa)) {
        r.situacao = Retorno::Situacao::ContaDiferente;
        return r;
    }
    if (!a.data.isValid()) {
        r.situacao = Retorno::Situacao::DataInvalida;
        return r;
    }

    const QString hash = QString::fromLatin1(
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    db::Params ph;
    ph.ParamByName(QStringLiteral("c")).Value = conta.idContaBancaria;
    ph.ParamByName(QStringLiteral("h")).Value = hash;
    if (!c.scalar(QStringLiteral("SELECT idArquivoRetorno FROM finArquivoRetorno WHERE "
                                 "idContaBancaria = :c AND dsHash = :h"),
                  ph)
                 .isNull()) {
        // Read before (and its name kept by a failed rename, or copied back):
        // nothing is written again; it only gets the name that says so.
        r.situacao = Retorno::Situacao::JaProcessado;
        const QString destino = RetornoCnab::NomeProcessado(caminho, conta.idBanco);
        if (QFile::rename(caminho, destino)) r.nomeProcessado = destino;
        return r;
    }

    {
        db::TransactionGuard tx(c);
        // Any refusal undoes the whole file, so the procedures need no savepoints.
        db::AllOrNothing inteiro(c);
        // A paid line whose dates cannot be read is posted on the server's
        // day, asked now: the payment is real, only its date is not.
        const QDate hoje = db::typedValue(c.scalar(QStringLiteral("SELECT ivelo_now()")),
                                          db::ColumnKind::DateTime)
                                   .toDate();
        db::StoredProc arquivo(&c, QStringLiteral("SPIfinArquivoRetorno"));
        arquivo.ParamByName(QStringLiteral("@idBanco")).Value = conta.idBanco;
        arquivo.ParamByName(QStringLiteral("@idContaBancaria")).Value = conta.idContaBancaria;
        arquivo.ParamByName(QStringLiteral("@nnArquivoRetorno")).Value = 0;
        arquivo.ParamByName(QStringLiteral("@idUsuario")).Value = idUsuario;
        arquivo.ParamByName(QStringLiteral("@dtGeracao")).Value = a.data;
        arquivo.ParamByName(QStringLiteral("@nmArquivo")).Value = QFileInfo(caminho).fileName();
        arquivo.ParamByName(QStringLiteral("@dsHash")).Value = hash;
        arquivo.ExecProc();
        const QVariant idArquivo = arquivo.ParamByName(QStringLiteral("@idArquivoRetorno")).Value;

        const int usuarioSetting = UsuarioBaixaRetorno(c);
        const int usuarioBaixa = usuarioSetting > 0 ? usuarioSetting : idUsuario;

        db::Query boleto(&c);
        boleto.SQL.setText(QStringLiteral("SELECT idBoleto, nnDocumento, nnNossoNumero, "
                                          "idLojaEmite, idFatura, idUnidadeEmite, vlDocumento, "
                                          "dtPago, flPagoParcial, vlLiquido FROM finBoleto WHERE "
                                          "idContaBancaria = :c AND dsNossoNumero = :n"));
        db::Query fatura(&c);
        fatura.SQL.setText(
                QStringLiteral("SELECT vlPago, flExcluida FROM tbgFatura WHERE idFatura = :f"));
        db::StoredProc ocorrencia(&c, QStringLiteral("SPIfinBoletoArquivoRetorno"));
        db::StoredProc baixaBoleto(&c, QStringLiteral("SPUfinBoleto_Baixa"));
        db::StoredProc baixaFatura(&c, QStringLiteral("SPUtbgFatura"));
        db::StoredProc saldoFatura(&c, QStringLiteral("SPUtbgFatura_SaldoBoleto"));

        int feitos = 0;
        for (const RetornoCnab::Ocorrencia& o : a.ocorrencias) {
            if (progresso) progresso(feitos++, int(a.ocorrencias.size()));
            const QString nosso =
                    RetornoCnab::NossoNumeroDoBoleto(o, conta.idBanco, conta.cdCarteira);
            boleto.ParamByName(QStringLiteral("c")).Value = conta.idContaBancaria;
            boleto.ParamByName(QStringLiteral("n")).Value = nosso;
            boleto.Open();
            if (boleto.IsEmpty()) {
                // A payment that reaches no instalment would be lost once the
                // file counts as read: the file waits until it can be posted.
                if (o.pago)
                    r.recusadas << LinhaNaoLancada{
                            o.linha, nosso,
                            QStringLiteral(
                                    "pagamento de um nosso número que não é boleto desta conta"),
                            true};
                continue;
            }
            const qint64 idBoleto = boleto.FieldByName(QStringLiteral("idBoleto")).AsLargeInt();
            ++r.qtdProcessados;
            const QDate dtOcorrencia = DataOuServidor(o.dtOcorrencia, hoje);
            const QDate dtCredito = DataOuServidor(o.dtCredito, hoje);
            if (o.pago) {
                const bool quitado =
                        !boleto.FieldByName(QStringLiteral("dtPago")).IsNull() &&
                        boleto.FieldByName(QStringLiteral("flPagoParcial")).AsInteger() == 0;
                if (!quitado) {
                    const Currency jaPago =
                            boleto.FieldByName(QStringLiteral("dtPago")).IsNull()
                                    ? Currency()
                                    : boleto.FieldByName(QStringLiteral("vlLiquido")).AsCurrency();
                    const QString impossivel = ValorPagoImpossivel(
                            o.vlPagoCentavos, o.vlJurosCentavos, o.vlOutrosCreditosCentavos,
                            boleto.FieldByName(QStringLiteral("vlDocumento")).AsCurrency(), jaPago);
                    if (!impossivel.isEmpty()) {
                        r.recusadas << LinhaNaoLancada{o.linha, nosso, impossivel, true};
                        continue;
                    }
                }
            }
            ocorrencia.ParamByName(QStringLiteral("@idBoleto")).Value = idBoleto;
            ocorrencia.ParamByName(QStringLiteral("@idArquivoRetorno")).Value = idArquivo;
            ocorrencia.ParamByName(QStringLiteral("@cdMovimento")).Value = o.cdMovimento;
            ocorrencia.ParamByName(QStringLiteral("@cdMovimentoMotivo")).Value =
                    o.cdMovimentoMotivo;
            ocorrencia.ParamByName(QStringLiteral("@dtPago")).Value =
                    dataOuNula(o.pago, dtOcorrencia);
            ocorrencia.ParamByName(QStringLiteral("@dtCredito")).Value =
                    dataOuNula(o.pago, dtCredito);
            ocorrencia.ParamByName(QStringLiteral("@vlLiquido")).Value =
                    o.pago ? deCentavos(o.vlPagoCentavos).toVariant() : QVariant();
            ocorrencia.ParamByName(QStringLiteral("@dtTarifa")).Value =
                    dataOuNula(o.pago, dtOcorrencia);
            ocorrencia.ParamByName(QStringLiteral("@vlTarifa")).Value =
                    o.pago ? deCentavos(o.vlTarifaCentavos).toVariant() : QVariant();
            ocorrencia.ParamByName(QStringLiteral("@flBoletoPago")).Value = o.pago;
            ocorrencia.ExecProc();
            if (!o.pago) continue;

            baixaBoleto.ParamByName(QStringLiteral("@idBoleto")).Value = idBoleto;
            baixaBoleto.ParamByName(QStringLiteral("@dtPago")).Value = dtOcorrencia;
            baixaBoleto.ParamByName(QStringLiteral("@dtCredito")).Value = dtCredito;
            baixaBoleto.ParamByName(QStringLiteral("@vlLiquido")).Value =
                    deCentavos(o.vlPagoCentavos).toVariant();
            baixaBoleto.ParamByName(QStringLiteral("@dtTarifa")).Value = dtOcorrencia;
            baixaBoleto.ParamByName(QStringLiteral("@vlTarifa")).Value =
                    deCentavos(o.vlTarifaCentavos).toVariant();
            baixaBoleto.ParamByName(QStringLiteral("@idUsuarioProcessa")).Value = idUsuario;
            baixaBoleto.ParamByName(QStringLiteral("@flParcial")).Value =
                    RetornoCnab::PagamentoParcial(conta.idBanco, a.layout, o.codigo);
            baixaBoleto.ParamByName(QStringLiteral("@vlLiquidoAnterior")).Value = QVariant();
            baixaBoleto.ExecProc();
            // Three answers: 0 a repeated payment, 1 the boleto settled, 2 the
            // balance of a boleto paid in part (its instalment takes the rest).
            const qint64 baixa = baixaBoleto.ExigeUmDe(
                    {0, 1, 2}, QStringLiteral("Resposta inesperada ao baixar o boleto %1; o "
                                              "arquivo não foi processado.")
                                       .arg(nosso));
            if (baixa == 0) {
                r.naoLancadas << LinhaNaoLancada{
                        o.linha, nosso,
                        QStringLiteral("boleto já baixado; a ocorrência paga repetida não foi "
                                       "lançada de novo"),
                        false};
                continue;
            }
            QStringList ilegiveis;
            if (!o.dtOcorrencia.isValid())
                ilegiveis << QStringLiteral("de ocorrência ('%1')").arg(o.dtOcorrenciaTexto);
            if (!o.dtCredito.isValid())
                ilegiveis << QStringLiteral("de crédito ('%1')").arg(o.dtCreditoTexto);
            if (!ilegiveis.isEmpty())
                r.dataServidor << LinhaNaoLancada{
                        o.linha, nosso,
                        QStringLiteral("data %1 ilegível; lançada com a data do servidor, %2")
                                .arg(ilegiveis.join(QStringLiteral(" e ")),
                                     hoje.toString(QStringLiteral("dd/MM/yyyy"))),
                        false};

            const qint64 idFatura = boleto.FieldByName(QStringLiteral("idFatura")).AsLargeInt();
            if (baixa == 2) {
                // The balance of a boleto paid in part.
                saldoFatura.ParamByName(QStringLiteral("@idFatura")).Value = idFatura;
                saldoFatura.ParamByName(QStringLiteral("@dtPago")).Value = dtOcorrencia;
                saldoFatura.ParamByName(QStringLiteral("@vlPago")).Value =
                        deCentavos(o.vlPagoCentavos).toVariant();
                saldoFatura.ParamByName(QStringLiteral("@vlPagoAnterior")).Value =
                        baixaBoleto.ParamByName(QStringLiteral("@vlLiquidoAnterior")).Value;
                saldoFatura.ParamByName(QStringLiteral("@idUsuario")).Value = usuarioBaixa;
                saldoFatura.ParamByName(QStringLiteral("@nmLoginConectado")).Value = nmLogin;
                saldoFatura.ExecProc();
                if (saldoFatura.Sucesso())
                    ++r.qtdBaixados;
                else
                    r.naoLancadas << LinhaNaoLancada{
                            o.linha, nosso,
                            QStringLiteral("a parcela não tinha o pagamento parcial deste boleto; "
                                           "o saldo ficou no boleto, "
                                           "a parcela não foi alterada"),
                            false};
                continue;
            }
            fatura.ParamByName(QStringLiteral("f")).Value = idFatura;
            fatura.Open();
            if (fatura.IsEmpty() || !fatura.FieldByName(QStringLiteral("vlPago")).IsNull() ||
                fatura.FieldByName(QStringLiteral("flExcluida")).AsInteger() != 0) {
                r.naoLancadas << LinhaNaoLancada{
                        o.linha, nosso,
                        QStringLiteral("a parcela já estava baixada ou substituída; o pagamento "
                                       "ficou no boleto, "
                                       "a parcela não foi lançada de novo"),
                        false};
                continue;
            }
            const qint64 unidade =
                    boleto.FieldByName(QStringLiteral("idUnidadeEmite")).AsLargeInt();
            baixaFatura.ParamByName(QStringLiteral("@idFatura")).Value = idFatura;
            baixaFatura.ParamByName(QStringLiteral("@idFormaPagamentoBaixa")).Value = 117;
            baixaFatura.ParamByName(QStringLiteral("@dtPago")).Value = dtOcorrencia;
            baixaFatura.ParamByName(QStringLiteral("@vlJuros")).Value = QVariant();
            baixaFatura.ParamByName(QStringLiteral("@vlDesconto")).Value = QVariant();
            baixaFatura.ParamByName(QStringLiteral("@vlPago")).Value =
                    deCentavos(o.vlPagoCentavos).toVariant();
            baixaFatura.ParamByName(QStringLiteral("@cdAutorizacaoMaquineta")).Value = QVariant();
            baixaFatura.ParamByName(QStringLiteral("@idUsuario")).Value = usuarioBaixa;
            baixaFatura.ParamByName(QStringLiteral("@idLojaBaixa")).Value =
                    boleto.FieldByName(QStringLiteral("idLojaEmite")).Value();
            baixaFatura.ParamByName(QStringLiteral("@idUnidadeBaixa")).Value =
                    unidade > 0 ? QVariant(unidade) : QVariant();
            baixaFatura.ParamByName(QStringLiteral("@nmLoginConectado")).Value = nmLogin;
            baixaFatura.ExecProc();
            ++r.qtdBaixados;
        }
        if (!r.recusadas.isEmpty()) {
            // Rolled back whole: nothing posted, the file not recorded nor renamed.
            r.situacao = Retorno::Situacao::Recusado;
            return r;
        }
        tx.Commit();
    }

    const QString destino = RetornoCnab::NomeProcessado(caminho, conta.idBanco);
    if (QFile::rename(caminho, destino)) r.nomeProcessado = destino;
    return r;
}

} // namespace ArquivosBoleto
