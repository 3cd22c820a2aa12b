#include "GeraBoleto.h"
#include "BoletoPIX.h"
#include "uBoleto.h"

#include "core/BuildSettings.h"
#include "core/DM.h"
#include "core/GeralArquivos.h"
#include "core/GeralFormatacao.h"
#include "core/Local.h"
#include "platform/db/Currency.h"
#include "platform/db/Exception.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetError.h"
#include "database/SqlPessoa.h"

#include <QLocale>

namespace uBoleto {

namespace {

// The PIX service's client account, when it asks for one (HTTP basic
// authentication). Settings only: never in the database, a log or a message.
const QString ChavePixClientId = QStringLiteral("PixClientId");
const QString ChavePixClientSecret = QStringLiteral("PixClientSecret");

const QString MsgSemConta = QStringLiteral("Loja Sem Informação de banco Para Geração de Boleto");
// The PIX service is called only outside any transaction (the caller's too).
const QString ForaDeTransacao =
        QStringLiteral("O boleto PIX não pode ser registrado dentro de uma transação aberta.");

db::Connection& conexao() { return *DM->ADOConnection1; }

QString texto(const db::Query& q, const char* campo) {
    return q.FieldByName(QLatin1String(campo)).AsString().trimmed();
}

QVariant nuloSeVazio(const QString& t) { return t.isEmpty() ? QVariant() : QVariant(t); }

// Right-aligned with zeros in `largura` digits; a longer id keeps its last digits.
QString documento(qint64 idFatura, int largura) {
    return QStringLiteral("%1").arg(idFatura, largura, 10, QLatin1Char('0')).right(largura);
}

// Sets every parameter of one of the data module's shared procedures before
// running it: values of an earlier run must not leak into this one.
db::StoredProc& procedimento(db::StoredProc& sp) {
    sp.setConnection(DM->ADOConnection1);
    sp.Parameters.Clear();
    return sp;
}

// The instalment with its payer, address and the account of its store.
void abreLinha(db::Query& q, int idFatura) {
    const auto e = [](const char* c) {
        return sqlpessoa::Endereco(QStringLiteral("E"), QLatin1String(c)) + QStringLiteral(" AS ") +
               QLatin1String(c);
    };
    q.SQL.setText(
            QStringLiteral("SELECT F.idFatura, F.idPessoa, F.idLoja, F.idUnidade, F.dtVencimento, "
                           "F.vlFatura, "
                           "P.nmPessoa, P.flPessoaFisica, ") +
            sqlpessoa::Pessoa(QStringLiteral("P"), QStringLiteral("cdCPFCNPJ")) +
            QStringLiteral(" AS cdCPFCNPJ, P.nnEndereco, ") + e("nmLogradouro") +
            QStringLiteral(", ") + e("nmBairro") + QStringLiteral(", ") + e("nmCidade") +
            QStringLiteral(", ") + e("sgEstado") + QStringLiteral(", ") + e("cdCEP") +
            QStringLiteral(
                    ", "
                    "C.idContaBancaria, C.idBanco, C.cdAgencia, C.cdConta, C.cdCedente, "
                    "C.cdCarteira, "
                    "C.nmLocalPag, C.nmCedente, "
                    "C.cdCNPJ, C.nmEnderecoCedente, C.cdAceite, C.dsInstrucao1, C.dsInstrucao2, "
                    "C.dsInstrucao3, C.dsInstrucao4, "
                    "C.dsInstrucao5, C.dsInstrucao6, C.flGeraPix, "
                    "EE.cdEspecie AS sgEspecie, EB.cdEspecieBanco AS cdEspecie "
                    "FROM vwFaturaGeracaoBoleto F "
                    "INNER JOIN vwContaBancariaLoja C ON C.idLojaConta = F.idLoja ") +
            sqlpessoa::JuntaPessoa(QStringLiteral("P"), QStringLiteral("F.idPessoa")) +
            sqlpessoa::JuntaEndereco(QStringLiteral("E"), QStringLiteral("P.idLogradouro")) +
            QStringLiteral(
                    "LEFT JOIN finEspecieDocBanco EB ON EB.idBancoEspecie = C.idBancoEspecie "
                    "LEFT JOIN finEspecieDoc EE ON EE.idEspecieDoc = EB.idEspecieDoc "
                    "WHERE F.idFatura = :idFatura"));
    q.ParamByName(QStringLiteral("idFatura")).Value = idFatura;
    q.Open();
}

// Why an instalment has no row to generate from: its store has no account,
// or it is not open for a boleto (paid, replaced, or with a standing boleto).
QString semLinha(int idFatura) {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral("SELECT F.idLoja, (SELECT COUNT(*) FROM vwContaBancariaLoja C "
                                 "WHERE C.idLojaConta = F.idLoja) AS qtdContas, "
                                 "(SELECT COUNT(*) FROM vwFaturaGeracaoBoleto G WHERE G.idFatura = "
                                 "F.idFatura) AS qtdOferta "
                                 "FROM vwFatura F WHERE F.idFatura = :idFatura"));
    q.ParamByName(QStringLiteral("idFatura")).Value = idFatura;
    q.Open();
    if (q.Eof()) return QStringLiteral("Parcela %1 não encontrada.").arg(idFatura);
    if (q.FieldByName(QStringLiteral("qtdContas")).AsInteger() == 0) return MsgSemConta;
    return QStringLiteral(
                   "A parcela %1 não pode receber boleto: está paga, excluída ou já tem boleto.")
            .arg(idFatura);
}

// Writes the boleto (codes, payer, beneficiary) and, for an account without
// PIX, its pending registration, in one transaction. Returns the boleto id and
// whether the PIX service must still register it; raises on any failure (the
// transaction is then rolled back).
struct Escrito {
    qint64 idBoleto = 0;
    bool pix = false;
};

Escrito escreveBoleto(int idFatura, QString& erroValidacao) {
    const bool transacaoDoChamador = conexao().InTransaction() > 0;
    db::TransactionGuard tx(conexao());
    db::Query& q = *DM->qryGeraBoleto;
    q.Close();
    abreLinha(q, idFatura);
    if (q.Eof()) {
        erroValidacao = semLinha(idFatura);
        return {};
    }
    const bool fisica = q.FieldByName(QStringLiteral("flPessoaFisica")).AsInteger() == 1;
    const QString documentoPagador = texto(q, "cdCPFCNPJ");
    if (fisica && !TGeralFormatacao::ValidaCPF(documentoPagador)) {
        erroValidacao = QStringLiteral("O CPF do pagador é inválido ou ausente.");
        return {};
    }
    if (!fisica && !TGeralFormatacao::ValidaCNPJ(documentoPagador)) {
        erroValidacao = QStringLiteral("O CNPJ do pagador é inválido ou ausente.");
        return {};
    }
    const QString cep = texto(q, "cdCEP");
    if (cep.size() <= 7 || cep == QLatin1String("00000000")) {
        erroValidacao = QStringLiteral("O CEP do pagador é inválido ou ausente.");
        return {};
    }

    const int banco = q.FieldByName(QStringLiteral("idBanco")).AsInteger();
    if (banco != BancoBradesco && banco != BancoSantander)
        throw ivelo::Exception(
                QStringLiteral("O banco da conta não emite boletos por este sistema."));
    const qint64 idConta = q.FieldByName(QStringLiteral("idContaBancaria")).AsInteger();
    const bool pix = q.FieldByName(QStringLiteral("flGeraPix")).AsInteger() == 1;
    if (pix && transacaoDoChamador) {
        erroValidacao = ForaDeTransacao;
        return {};
    }
    const QDate vencimento = q.FieldByName(QStringLiteral("dtVencimento")).AsDate();
    const Currency valor = q.FieldByName(QStringLiteral("vlFatura")).AsCurrency();
    const qint64 centavos = valor.roundedToCents().raw() / 100;
    const QString agencia = texto(q, "cdAgencia");
    const QString conta = texto(q, "cdConta");
    const QString cedente = texto(q, "cdCedente");
    const QString carteira =
            banco == BancoBradesco ? texto(q, "cdCarteira") : QStringLiteral("101");

    db::StoredProc& spi = procedimento(DM->SPIBoleto);
    spi.ParamByName(QStringLiteral("@idFatura")).Value = idFatura;
    spi.ParamByName(QStringLiteral("@idContaBancaria")).Value = idConta;
    spi.ParamByName(QStringLiteral("@idBanco")).Value = banco;
    spi.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
    spi.ParamByName(QStringLiteral("@idBoleto")).Value = QVariant();
    spi.ParamByName(QStringLiteral("@nnNossoNumero")).Value = QVariant();
    spi.ExecProc();
    const qint64 idBoleto = spi.ParamByName(QStringLiteral("@idBoleto")).Value.toLongLong();
    const QString nossoNumero = QString::number(
            spi.ParamByName(QStringLiteral("@nnNossoNumero")).Value.toString().toLongLong());

    const QString agenciaCedente =
            AgenciaCodigoCedente(agencia, banco == BancoBradesco ? conta : cedente, banco);
    const QString fator = FatorVencimento(vencimento);
    const QString dsNossoNumero = TextoNossoNumero(carteira, nossoNumero, banco);
    const QString barras =
            banco == BancoBradesco
                    ? CodigoBarras(fator, CampoLivreBradesco(agencia, carteira, nossoNumero, conta),
                                   QString(), banco, centavos)
                    : CodigoBarras(fator, cedente, dsNossoNumero, banco, centavos);
    const QString linha = LinhaDigitavel(barras, banco);

    db::StoredProc& spu = procedimento(DM->SPUBoleto);
    const auto p = [&spu](const char* nome, const QVariant& v) {
        spu.ParamByName(QLatin1Char('@') + QLatin1String(nome)).Value = v;
    };
    p("idBoleto", idBoleto);
    p("dsLocalPagamento", nuloSeVazio(texto(q, "nmLocalPag")));
    p("nmCedente", nuloSeVazio(texto(q, "nmCedente")));
    p("cdCNPJCedente", nuloSeVazio(texto(q, "cdCNPJ")));
    p("dsAgenciaCodCedente", agenciaCedente);
    p("cdCedente", nuloSeVazio(conta));
    p("dsEnderecoCedente", nuloSeVazio(texto(q, "nmEnderecoCedente")));
    p("dtDocumento", q.FieldByName(QStringLiteral("dtVencimento")).AsDateTime());
    p("nnDocumento", documento(idFatura, banco == BancoBradesco ? 9 : 10));
    p("cdEspecieDoc", nuloSeVazio(texto(q, "sgEspecie")));
    p("nnEspecieDoc", q.FieldByName(QStringLiteral("cdEspecie")).IsNull()
                              ? QVariant()
                              : QVariant(texto(q, "cdEspecie").toInt()));
    p("cdAceite", nuloSeVazio(texto(q, "cdAceite")));
    p("nnNossoNumero", nossoNumero);
    p("dsNossoNumero", dsNossoNumero);
    p("cdCarteira", carteira);
    p("cdEspecie", QStringLiteral("R$"));
    p("vlDocumento", valor.toVariant());
    p("dtVencimento", q.FieldByName(QStringLiteral("dtVencimento")).AsDateTime());
    p("nmSacado", nuloSeVazio(texto(q, "nmPessoa")));
    p("cdCPFSacado", documentoPagador);
    p("nmEnderecoSacado", nuloSeVazio(texto(q, "nmLogradouro")));
    p("nnEnderecoSacado", nuloSeVazio(texto(q, "nnEndereco")));
    p("nmBairroSacado", nuloSeVazio(texto(q, "nmBairro")));
    p("nmCidadeSacado", nuloSeVazio(texto(q, "nmCidade")));
    p("cdUFSacado", nuloSeVazio(texto(q, "sgEstado")));
    p("cdCEPSacado", cep);
    p("cdCodBarras", barras);
    p("dsLinhaDigitavel", linha);
    for (int i = 1; i <= 6; ++i)
        spu.ParamByName(QStringLiteral("@dsInstrucoes%1").arg(i)).Value = nuloSeVazio(
                q.FieldByName(QStringLiteral("dsInstrucao%1").arg(i)).AsString().trimmed());
    p("idLojaEmite", q.FieldByName(QStringLiteral("idLoja")).AsInteger());
    const int unidade = q.FieldByName(QStringLiteral("idUnidade")).AsInteger();
    p("idUnidadeEmite", unidade > 0 ? QVariant(unidade) : QVariant());
    for (const char* nulo : {"dtPago", "dtCredito", "vlLiquido", "dtTarifa", "vlTarifa",
                             "dtProcessamento", "idUsuarioProcessa"})
        p(nulo, QVariant());
    p("idFatura", idFatura);
    p("flImpresso", false);
    p("flSacadoPessoaFisica", fisica);
    p("flPixPendente", pix);
    spu.ExecProc();

    if (!pix) {
        db::StoredProc& spr = procedimento(DM->SPIBoletoRemessa);
        spr.ParamByName(QStringLiteral("@idBoletoArquivoRemessa")).Value = QVariant();
        spr.ParamByName(QStringLiteral("@idBoleto")).Value = idBoleto;
        spr.ParamByName(QStringLiteral("@idArquivoRemessa")).Value = QVariant();
        spr.ParamByName(QStringLiteral("@cdMovimento")).Value = QStringLiteral("01");
        spr.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
        spr.ExecProc();
    }
    tx.Commit();
    q.Close();
    return {idBoleto, pix};
}

// The request of a boleto waiting for its PIX registration, from what was
// stored with it and the account's PIX columns.
struct PedidoPix {
    QString endereco;
    bool encontrado = false;
};

PedidoPix montaPedido(qint64 idBoleto) {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral(
            "SELECT B.nmSacado, B.cdCPFSacado, B.flSacadoPessoaFisica, B.nmEnderecoSacado, "
            "B.nnEnderecoSacado, B.nmBairroSacado, "
            "B.nmCidadeSacado, B.cdUFSacado, B.cdCEPSacado, B.dsNossoNumero, B.nnDocumento, "
            "B.dtVencimento, B.dtEmissao, B.vlDocumento, "
            "C.cdCedente, C.cdTipoChave, C.cdChavePix, C.dsMensagemPix, C.dsURLWebServicePIX "
            "FROM finBoleto B INNER JOIN finContaBancaria C ON C.idContaBancaria = "
            "B.idContaBancaria "
            "WHERE B.idBoleto = :idBoleto"));
    q.ParamByName(QStringLiteral("idBoleto")).Value = idBoleto;
    q.Open();
    PedidoPix pedido;
    if (q.Eof()) return pedido;
    TBoletoPIX b;
    b.CONVENIO_COD_BANCO = QStringLiteral("0033");
    b.CONVENIO_COD_CONVENIO = texto(q, "cdCedente");
    b.PAGADOR_TP_DOC = q.FieldByName(QStringLiteral("flSacadoPessoaFisica")).AsInteger() == 1
                               ? QStringLiteral("01")
                               : QStringLiteral("02");
    b.PAGADOR_NUM_DOC = texto(q, "cdCPFSacado");
    b.PAGADOR_NOME = texto(q, "nmSacado");
    b.PAGADOR_ENDER =
            texto(q, "nmEnderecoSacado") + QLatin1Char(' ') + texto(q, "nnEnderecoSacado");
    b.PAGADOR_BAIRRO = texto(q, "nmBairroSacado");
    b.PAGADOR_CIDADE = texto(q, "nmCidadeSacado");
    b.PAGADOR_UF = texto(q, "cdUFSacado");
    b.PAGADOR_CEP = texto(q, "cdCEPSacado");
    b.TITULO_NOSSO_NUMERO = texto(q, "dsNossoNumero");
    b.TITULO_SEU_NUMERO = texto(q, "nnDocumento");
    b.TITULO_DT_VENCTO = q.FieldByName(QStringLiteral("dtVencimento"))
                                 .AsDate()
                                 .toString(QStringLiteral("ddMMyyyy"));
    b.TITULO_DT_EMISSAO = q.FieldByName(QStringLiteral("dtEmissao"))
                                  .AsDate()
                                  .toString(QStringLiteral("ddMMyyyy"));
    b.TITULO_ESPECIE = QStringLiteral("04");
    // "0.00" without its decimal separator, whatever the workstation's locale.
    const qint64 centavos =
            q.FieldByName(QStringLiteral("vlDocumento")).AsCurrency().roundedToCents().raw() / 100;
    b.TITULO_VL_NOMINAL = QString::number(centavos / 100) +
                          QStringLiteral("%1").arg(centavos % 100, 2, 10, QLatin1Char('0'));
    b.TITULO_QT_DIAS_BAIXA = QStringLiteral("00");
    b.TITULO_TIPO_CHAVE_DICT = texto(q, "cdTipoChave");
    b.TITULO_COD_CHAVE_DICT = texto(q, "cdChavePix");
    b.MENSAGEM = texto(q, "dsMensagemPix");
    pedido.endereco = RequisicaoPixBoleto(texto(q, "dsURLWebServicePIX"), b);
    pedido.encontrado = true;
    return pedido;
}

// Whether a failed call may have reached the service and registered the
// boleto: only when the request may have been delivered and no answer came.
bool semResposta(const net::TransferError& e) {
    switch (e.kind()) {
    case net::TransferError::Kind::Timeout:
    case net::TransferError::Kind::Aborted:
    case net::TransferError::Kind::Other: return true;
    default:
        return false; // resolve, connect, TLS handshake, refused address, local: nothing was sent
    }
}

// The service's answer, recorded in a transaction of its own.
void registraResposta(qint64 idBoleto, const RespostaPix& r) {
    db::TransactionGuard tx(conexao());
    db::StoredProc& pix = procedimento(DM->SPUBloletoPixQrCode);
    pix.ParamByName(QStringLiteral("@idBoleto")).Value = idBoleto;
    pix.ParamByName(QStringLiteral("@codQrcode")).Value = r.codQrcode;
    pix.ParamByName(QStringLiteral("@codUrlQrcode")).Value = r.codUrlQrcode;
    pix.ExecProc();
    db::StoredProc& spr = procedimento(DM->SPIBoletoRemessa);
    spr.ParamByName(QStringLiteral("@idBoletoArquivoRemessa")).Value = QVariant();
    spr.ParamByName(QStringLiteral("@idBoleto")).Value = idBoleto;
    spr.ParamByName(QStringLiteral("@idArquivoRemessa")).Value = 1;
    spr.ParamByName(QStringLiteral("@cdMovimento")).Value = QStringLiteral("PX");
    spr.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
    spr.ExecProc();
    tx.Commit();
}

// The service did not register the boleto: it goes, so nothing claims it.
void descartaBoleto(qint64 idBoleto) {
    db::TransactionGuard tx(conexao());
    db::StoredProc& spd = procedimento(DM->SPDBoleto);
    spd.ParamByName(QStringLiteral("@idBoleto")).Value = idBoleto;
    spd.ExecProc();
    tx.Commit();
}

// The service answered, but not with the boleto's code, while the bank may
// hold it (an earlier attempt may have registered it, or the code it sent
// back was damaged): the boleto stays, waiting and marked for verification,
// and the user is told; it is never deleted on such an answer.
bool mantemParaVerificacao(qint64 idBoleto, const QString& motivo, QString& Erro) {
    Erro = motivo + QStringLiteral("\nO boleto pode já estar registrado no banco: ele foi mantido "
                                   "e marcado para verificação. "
                                   "Confirme a situação com o banco; gerar o boleto da parcela "
                                   "novamente reenvia este mesmo boleto.");
    try {
        db::TransactionGuard tx(conexao());
        db::StoredProc marca(DM->ADOConnection1, QStringLiteral("SPUfinBoleto_PixVerificar"));
        marca.ParamByName(QStringLiteral("@idBoleto")).Value = idBoleto;
        marca.ExecProc();
        tx.Commit();
    } catch (const std::exception& e) {
        Erro += QStringLiteral("\nA marcação não foi gravada: ") + ivelo::exceptionMessage(e);
    }
    return false;
}

// `reenvio`: the boleto was sent before without an answer, so the bank may
// already hold it whatever this attempt brings.
bool registraPix(qint64 idBoleto, QString& Erro, const net::Options& opcoes, bool reenvio) {
    if (conexao().InTransaction()) {
        Erro = ForaDeTransacao;
        return false;
    }
    PedidoPix pedido;
    try {
        pedido = montaPedido(idBoleto);
        if (!pedido.encontrado) {
            Erro = QStringLiteral("Boleto %1 não encontrado.").arg(idBoleto);
            return false;
        }
    } catch (const std::exception& e) {
        // The request could not even be built (no https address): nothing was sent now.
        Erro = ivelo::exceptionMessage(e);
        if (!reenvio) try {
                descartaBoleto(idBoleto);
            } catch (const std::exception&) {}
        return false;
    }

    RespostaPix resposta;
    try {
        net::Options o = opcoes;
        o.allowPlainHttp = false;
        net::HttpClient http(o);
        net::HttpRequest rq = net::HttpRequest::post(pedido.endereco);
        rq.contentType = "application/json; charset=utf-8";
        rq.header("Content-Encoding", "utf-8");
        rq.user = BuildSettings::value(ChavePixClientId).trimmed();
        if (!rq.user.isEmpty()) rq.password = BuildSettings::secret(ChavePixClientSecret);
        const net::HttpResponse r = http.send(rq);
        r.raiseForStatus();
        resposta = LeRespostaPix(r.body);
    } catch (const net::TransferError& e) {
        if (semResposta(e) || reenvio) {
            Erro = e.Message() +
                   QStringLiteral("\nO registro do boleto no PIX não foi confirmado pelo banco; "
                                  "gere o boleto da parcela novamente para reenviá-lo.");
            return false;
        }
        Erro = e.Message();
        try {
            descartaBoleto(idBoleto);
        } catch (const std::exception&) {}
        return false;
    } catch (const PayloadPixInvalido& e) {
        return mantemParaVerificacao(idBoleto, e.Message(), Erro);
    } catch (const std::exception& e) {
        if (reenvio) return mantemParaVerificacao(idBoleto, ivelo::exceptionMessage(e), Erro);
        // An error status, a reply without a QR code, a refused address: the
        // service did not register it.
        Erro = ivelo::exceptionMessage(e);
        try {
            descartaBoleto(idBoleto);
        } catch (const std::exception&) {}
        return false;
    }

    try {
        registraResposta(idBoleto, resposta);
    } catch (const std::exception& e) {
        Erro = ivelo::exceptionMessage(e) +
               QStringLiteral("\nO banco registrou o boleto, mas a resposta não foi gravada; "
                              "gere o boleto da parcela novamente para concluir.");
        return false;
    }
    return true;
}

// The instalment's latest boleto when it still waits for its PIX registration.
qint64 boletoPixPendente(int idFatura) {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral("SELECT B.idBoleto FROM vwUltimoBoleto U INNER JOIN finBoleto B "
                                 "ON B.idBoleto = U.idBoleto "
                                 "WHERE U.idFatura = :idFatura AND B.flPixPendente = 1"));
    q.ParamByName(QStringLiteral("idFatura")).Value = idFatura;
    q.Open();
    return q.Eof() ? 0 : q.FieldByName(QStringLiteral("idBoleto")).AsInteger();
}

} // namespace

net::Options OpcoesPix() {
    net::Options o = TGeralArquivos::OpcoesRede();
    o.allowPlainHttp = false;
    return o;
}

bool GeraBoleto(int idFatura, QString& Erro) { return GeraBoleto(idFatura, Erro, OpcoesPix()); }

bool GeraBoleto(int idFatura, QString& Erro, const net::Options& opcoesPix) {
    Erro.clear();
    qint64 idBoleto = 0;
    bool reenvio = false;
    try {
        idBoleto = boletoPixPendente(idFatura);
        reenvio = idBoleto != 0;
        if (idBoleto == 0) {
            const Escrito e = escreveBoleto(idFatura, Erro);
            if (e.idBoleto == 0) return false;
            if (!e.pix) return true;
            idBoleto = e.idBoleto;
        }
    } catch (const std::exception& e) {
        Erro = ivelo::exceptionMessage(e);
        return false;
    }
    return registraPix(idBoleto, Erro, opcoesPix, reenvio);
}

bool CancelaBoleto(int idBoleto, QString* Erro) {
    QString motivo;
    try {
        db::TransactionGuard tx(conexao());
        db::Query q(DM->ADOConnection1);
        q.SQL.setText(
                QStringLiteral(
                        "SELECT COALESCE(B.flImpresso, 0) AS flImpresso, B.flPixPendente, "
                        "(SELECT MIN(R.idBoletoArquivoRemessa) FROM finBoletoArquivoRemessa R "
                        " WHERE R.idBoleto = B.idBoleto AND R.cdMovimento = '01' AND "
                        "R.idArquivoRemessa IS NULL) AS idRegistroPendente, "
                        "(SELECT COUNT(*) FROM finBoletoArquivoRemessa R "
                        " WHERE R.idBoleto = B.idBoleto AND R.cdMovimento IN ('01', 'PX') AND "
                        "R.idArquivoRemessa IS NOT NULL) AS qtdRegistrosEnviados, "
                        "(SELECT COUNT(*) FROM finBoletoArquivoRemessa R "
                        " WHERE R.idBoleto = B.idBoleto AND R.cdMovimento = '02') AS "
                        "qtdCancelamentos "
                        "FROM finBoleto B WHERE B.idBoleto = :idBoleto") +
                conexao().dialect().forUpdate());
        q.ParamByName(QStringLiteral("idBoleto")).Value = idBoleto;
        q.Open();
        const auto cancelamento = [idBoleto] {
            db::StoredProc& spr = procedimento(DM->SPIBoletoRemessa);
            spr.ParamByName(QStringLiteral("@idBoletoArquivoRemessa")).Value = QVariant();
            spr.ParamByName(QStringLiteral("@idBoleto")).Value = idBoleto;
            spr.ParamByName(QStringLiteral("@idArquivoRemessa")).Value = QVariant();
            spr.ParamByName(QStringLiteral("@cdMovimento")).Value = QStringLiteral("02");
            spr.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
            spr.ExecProc();
        };
        if (q.Eof()) {
            motivo = QStringLiteral("O boleto não existe mais: já foi cancelado ou excluído.");
        } else if (q.FieldByName(QStringLiteral("flImpresso")).AsInteger() != 0) {
            // The customer may hold it: the bank must be told, even when its
            // registration is still waiting for the same file.
            cancelamento();
        } else if (q.FieldByName(QStringLiteral("qtdRegistrosEnviados")).AsInteger() == 0) {
            if (!q.FieldByName(QStringLiteral("idRegistroPendente")).IsNull()) {
                db::StoredProc& spdr = procedimento(DM->SPDBoletoRemessa);
                spdr.ParamByName(QStringLiteral("@idBoletoArquivoRemessa")).Value =
                        q.FieldByName(QStringLiteral("idRegistroPendente")).AsInteger();
                spdr.ExecProc();
                db::StoredProc& spd = procedimento(DM->SPDBoleto);
                spd.ParamByName(QStringLiteral("@idBoleto")).Value = idBoleto;
                spd.ExecProc();
            } else if (q.FieldByName(QStringLiteral("flPixPendente")).AsInteger() == 1) {
                motivo = QStringLiteral(
                        "O registro PIX deste boleto ainda não foi confirmado pelo banco. "
                        "Gere o boleto da parcela novamente para concluir o registro e então "
                        "cancele-o.");
            } else {
                motivo = QStringLiteral("O boleto não tem registro a cancelar.");
            }
        } else if (q.FieldByName(QStringLiteral("qtdCancelamentos")).AsInteger() <
                   q.FieldByName(QStringLiteral("qtdRegistrosEnviados")).AsInteger()) {
            cancelamento();
        } else {
            motivo = QStringLiteral("O cancelamento deste boleto já foi enviado ao banco.");
        }
        if (motivo.isEmpty()) {
            tx.Commit();
            return true;
        }
    } catch (const std::exception& e) {
        motivo = QStringLiteral("ERRO: ") + ivelo::exceptionMessage(e);
    }
    if (Erro) *Erro = motivo;
    Local->MSG_OK(motivo, true);
    return false;
}

void MarcaBoletoImpresso(int idBoleto) {
    db::StoredProc& sp = procedimento(DM->SPUBoletoImpresso);
    sp.ParamByName(QStringLiteral("@idBoleto")).Value = idBoleto;
    sp.ParamByName(QStringLiteral("@flImpresso")).Value = true;
    sp.ExecProc();
}

} // namespace uBoleto
