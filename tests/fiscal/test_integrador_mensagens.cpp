// The card-payment integrator's messages: the exact fields of each, and
// replies read by their fields.
#include "fiscal/manager/IntegradorPagamento.h"
#include "platform/ui/Regional.h"

#include <gtest/gtest.h>

using namespace manager::integrador;

namespace {

// Each pair becomes "name=value", keeping the order of the message. Comparing lists then also
// catches a field that is added, lost or moved.
QStringList camposIntegrador(const Campos& campos) {
    QStringList l;
    for (const auto& [k, v] : campos) l << k + QLatin1Char('=') + v;
    return l;
}

// EXPECT is used because ASSERT returns without a value and cannot stand in a function that
// returns one. A bad literal therefore marks the test as failed while the function still returns.
Currency valorIntegrador(const char* t) {
    Currency c;
    EXPECT_TRUE(Currency::parse(QLatin1String(t), c));
    return c;
}

} // namespace

// The message is built without any agent, so this covers formatting alone. Three inputs are given
// in a form that differs from what is sent: the amount, the document number and the ICMS base.
TEST(IntegradorMensagens, AnnouncingAPaymentSendsItsFieldsInOrder) {
    EnvioPagamento e;
    e.flHabilitarMultiplosPagamentos = true;
    // Sent as "1.234,50": a point between thousands, a comma before the cents, and two decimals
    // even though one was given.
    e.vlForma = valorIntegrador("1234.5");
    // The spaces around the number must be gone in the message, which carries "4711".
    e.nnDocumento = QStringLiteral(" 4711 ");
    e.ChaveAcessoValidador = QStringLiteral("0c8f0c5c-6d6a-4f4e-9a53-2d3b1f0e7a11");
    e.ChaveRequisicao = QStringLiteral("26359854-5698-1365-9856-965478231456");
    e.Estabelecimento = QStringLiteral("10");
    e.SerialPOS = QStringLiteral("POS-01");
    e.CNPJ = QStringLiteral("11222333000181");
    // Padded to two decimals with a point, "0.00", unlike the total, which uses a comma.
    e.IcmsBase = QStringLiteral("0");
    // Becomes OrigemPagamento=2 at the end of the message.
    e.Ordem = 2;
    // The anti-fraud, currency and coupon fields are not set above, so their values come from the
    // code that builds the message or from defaults of the structure.
    EXPECT_EQ(QStringList(
                      {QStringLiteral("formato=tx2"), QStringLiteral("Interface=EnviarPagamento"),
                       QStringLiteral("NumeroDocumento=4711"),
                       QStringLiteral("ChaveAcessoValidador=0c8f0c5c-6d6a-4f4e-9a53-2d3b1f0e7a11"),
                       QStringLiteral("ChaveRequisicao=26359854-5698-1365-9856-965478231456"),
                       QStringLiteral("Estabelecimento=10"), QStringLiteral("SerialPOS=POS-01"),
                       QStringLiteral("CNPJ=11222333000181"), QStringLiteral("IcmsBase=0.00"),
                       QStringLiteral("ValorTotalVenda=1.234,50"),
                       QStringLiteral("HabilitarMultiplosPagamentos=true"),
                       QStringLiteral("HabilitarControleAntiFraude=false"),
                       QStringLiteral("CodigoMoeda=BRL"), QStringLiteral("EmitirCupomNFCE=false"),
                       QStringLiteral("OrigemPagamento=2")}),
              camposIntegrador(CamposEnviarPagamento(e)));
}

// Zero is the result for no usable id, so a caller must not treat it as a queue number.
TEST(IntegradorMensagens, PaymentIdIsTakenFromItsField) {
    struct Caso {
        const char* resposta;
        int id;
    };
    // The id ends at the bar or at the end of the text, so both first rows give 5321. The name
    // without a number, or with letters after it, gives 0. So does "IdPagamento=77|x", where the
    // field is not preceded by the two comma-separated parts of a real reply.
    const Caso casos[] = {
            {"1,EnviarPagamento,IdPagamento=5321|Mensagem=ok", 5321},
            {"1,EnviarPagamento,IdPagamento=5321", 5321},
            {"EXCEPTION,Erro,IdPagamento ausente", 0},
            {"1,EnviarPagamento,IdPagamento=abc|x", 0},
            {"IdPagamento=77|x", 0},
            {"", 0},
    };
    for (const Caso& c : casos) {
        // Adds the reply to a failure message, since the rows share one assertion. The same is
        // done in the other tables.
        SCOPED_TRACE(c.resposta);
        EXPECT_EQ(c.id, LeIdPagamento(QLatin1String(c.resposta)));
    }
}

// The queue id is passed as a number and written as plain digits, with no separator for thousands.
TEST(IntegradorMensagens, StatusRequestFields) {
    EXPECT_EQ(QStringList({QStringLiteral("formato=tx2"), QStringLiteral("NumeroDocumento=4711"),
                           QStringLiteral("Interface=VerificarStatusValidador"),
                           QStringLiteral("ChaveAcessoValidador=abc"),
                           QStringLiteral("idFila=5321"), QStringLiteral("CNPJ=11222333000181")}),
              camposIntegrador(CamposVerificaStatus(5321, QStringLiteral("4711"),
                                                    QStringLiteral("abc"),
                                                    QStringLiteral("11222333000181"))));
}

TEST(IntegradorMensagens, StatusRepliesAreReadByTheirFields) {
    // A complete reply, including fields such as Bin and DonoCartao that the result does not show.
    // The amount has both a thousands point and a decimal comma.
    const QString pago = QStringLiteral(
            "CodigoAutorizacao=A1B2|Bin=4111|DonoCartao=X|DataExpiracao=1230|InstituicaoFinanceira="
            "Y|"
            "Parcelas=3|CodigoPagamento=9|Nsu=778899|ValorPagamento=1.234,56|IdFila=5321");
    const auto s = LeStatusPagamento(pago);
    // The values are read through the optional below, so the test has to stop if it is empty.
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(QStringLiteral("A1B2"), s->cdAutorizacao);
    EXPECT_EQ(QStringLiteral("778899"), s->cdNSU);
    EXPECT_EQ(3, s->qtParcelas);
    EXPECT_EQ(valorIntegrador("1234.56"), s->vlPago);
    // The text has its own order, which is authorisation, NSU, instalments, amount, and writes the
    // amount with a point and no thousands mark: "1.234,56" in the reply becomes "1234.56". The
    // commas separate the parts, so a decimal comma would add a fifth.
    EXPECT_EQ(QStringLiteral("A1B2,778899,3,1234.56"), s->Texto());

    Currency v;
    // A point followed by two digits is read as the decimal mark, so "150.00" is 150 and not
    // 15000.
    ASSERT_TRUE(regional::parseMoney(QStringLiteral("150.00"), v));
    EXPECT_EQ(valorIntegrador("150"), v);

    // An empty authorisation without payment fields means not paid yet and gives no value. The
    // same empty authorisation next to instalments, NSU and amount is refused in a later test,
    // because that reply claims to be a payment.
    EXPECT_FALSE(
            LeStatusPagamento(QStringLiteral("CodigoAutorizacao=|Mensagem=Payment not complete"))
                    .has_value());

    // Not a state of a payment at all: asked again.
    for (const char* e : {"EXCEPTION,Erro de comunicação", "Mensagem=sem CodigoAutorizacao aqui"}) {
        SCOPED_TRACE(e);
        try {
            // The second text contains the word CodigoAutorizacao only inside the message. It must
            // not count, as a field is recognised by its name before the equals sign.
            LeStatusPagamento(QString::fromUtf8(e));
            ADD_FAILURE() << "accepted";
        } catch (const RespostaRecusada&) {
            // Handlers are tried in order. This one stands before the general one, so that a
            // refusal is reported as a failure here and not compared with the message below.
            ADD_FAILURE() << "taken for a payment";
        } catch (const ivelo::Exception& x) {
            EXPECT_EQ(MsgErroVerificar, QString::fromUtf8(x.what()));
        }
    }
}

TEST(IntegradorMensagens, StatusRepliesAreReadByNameWhereverTheFieldsStand) {
    // The order is mixed and fields such as Bin and DonoCartao are absent. Reading by position
    // would fail here, while reading by name still gives "X9,42,2,150.00".
    const auto s = LeStatusPagamento(QStringLiteral(
            "IdFila=5321|ValorPagamento=150,00|Nsu=42|CodigoAutorizacao=X9|Parcelas=2"));
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(QStringLiteral("X9,42,2,150.00"), s->Texto());
}

// A reply that has the shape of a payment but lacks a sound value is refused, and the exception
// names the field at fault. That keeps a wrong amount or a blank authorisation from being recorded
// as paid.
TEST(IntegradorMensagens, StatusRepliesThatCannotBeAPaymentAreRefusedNamingTheField) {
    // nome labels the row in a failure, and campo is the field the message has to name.
    struct Caso {
        const char* nome;
        const char* resposta;
        const char* campo;
    };
    // The rows cover fields that are missing, empty, not numeric, zero or negative, and one given
    // twice. For the double amount of 10,00 and 900,00 neither is chosen, because nothing tells
    // which one is right. Apart from the fault, each row is otherwise acceptable, so the field
    // named can only be the one under test.
    const Caso casos[] = {
            // One field missing used to shift the queue id into the amount paid.
            {"amount missing",
             "CodigoAutorizacao=A1|Bin=4111|DonoCartao=X|DataExpiracao=1230|InstituicaoFinanceira="
             "Y|Parcelas=3|"
             "CodigoPagamento=9|Nsu=778899|IdFila=5321",
             "ValorPagamento"},
            {"NSU missing", "CodigoAutorizacao=A1|Parcelas=3|ValorPagamento=10,00|IdFila=5321",
             "Nsu"},
            {"instalments missing", "CodigoAutorizacao=A1|Nsu=1|ValorPagamento=10,00", "Parcelas"},
            {"empty authorisation", "CodigoAutorizacao=|Parcelas=1|Nsu=1|ValorPagamento=10,00",
             "CodigoAutorizacao"},
            {"empty NSU", "CodigoAutorizacao=A1|Parcelas=1|Nsu=|ValorPagamento=10,00", "Nsu"},
            {"zero instalments", "CodigoAutorizacao=A1|Parcelas=0|Nsu=1|ValorPagamento=10,00",
             "Parcelas"},
            {"instalments not a number",
             "CodigoAutorizacao=A1|Parcelas=tres|Nsu=1|ValorPagamento=10,00", "Parcelas"},
            {"negative amount", "CodigoAutorizacao=A1|Parcelas=1|Nsu=1|ValorPagamento=-10,00",
             "ValorPagamento"},
            {"zero amount", "CodigoAutorizacao=A1|Parcelas=1|Nsu=1|ValorPagamento=0,00",
             "ValorPagamento"},
            {"amount not a number", "CodigoAutorizacao=A1|Parcelas=1|Nsu=1|ValorPagamento=dez",
             "ValorPagamento"},
            {"field given twice",
             "CodigoAutorizacao=A1|Parcelas=1|Nsu=1|ValorPagamento=10,00|ValorPagamento=900,00",
             "ValorPagamento"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        try {
            LeStatusPagamento(QString::fromUtf8(c.resposta));
            ADD_FAILURE() << "accepted";
        } catch (const RespostaRecusada& x) {
            // The message is a template with one place for the field name. Comparing the full text
            // proves both the kind of error and the field.
            EXPECT_EQ(MsgStatusInvalido.arg(QLatin1String(c.campo)), x.Message());
        }
    }
}

TEST(IntegradorMensagens, FiscalAnswerCarriesThePrintTextWrapped) {
    // The outer spaces and breaks are trimmed, and the inner breaks are removed whether they are
    // CR LF or a lone LF. Nothing takes their place, so "CENTRO" and "CUPOM" touch.
    EXPECT_EQ(QStringLiteral("<![CDATA[ LOJA CENTROCUPOM 123TOTAL 350,00 ]]>"),
              ImpressaoFiscal("  LOJA CENTRO\r\nCUPOM 123\nTOTAL 350,00\n  "));
    // "]]>" inside the text would close the CDATA section early. It is split over two sections:
    // the first ends after "a]]" and the second begins with ">b", so a reader of the XML gets
    // "a]]>b" back.
    EXPECT_EQ(QStringLiteral("<![CDATA[ a]]]]><![CDATA[>b ]]>"), ImpressaoFiscal("a]]>b"));
    // The agent reports a failed print as text. Wrapping it would send an error message as if it
    // were the coupon, so it is thrown instead.
    EXPECT_THROW(ImpressaoFiscal("br.com.EXCEPTION: chave nao encontrada"), ivelo::Exception);

    RespostaFiscalPedido p;
    // The leading zeros are dropped in the message, which carries "123".
    p.nnDocumento = QStringLiteral("000123");
    p.ChaveAcessoValidador = QStringLiteral("chave-validador");
    p.idFila = QStringLiteral("5321");
    p.chCupom = QStringLiteral("23261211222333000181590001234560001239876543");
    p.cdNSU = QStringLiteral("778899");
    p.cdAutorizacao = QStringLiteral("A1B2");
    p.Bandeira = QStringLiteral("VISA");
    p.Administradora = QStringLiteral("REDE");
    p.CNPJ = QStringLiteral("11222333000181");
    // The text is already wrapped at this point and must go out unchanged. Wrapping it a second
    // time would break the CDATA section.
    p.ImpressaoFiscal = QStringLiteral("<![CDATA[ X ]]>");
    // Some names differ from the members they come from: chCupom goes out as ChaveAcesso,
    // cdAutorizacao as NumeroAprovacao and Administradora as Adquirente.
    EXPECT_EQ(
            QStringList({QStringLiteral("formato=tx2"), QStringLiteral("Interface=RespostaFiscal"),
                         QStringLiteral("NumeroDocumento=123"),
                         QStringLiteral("ChaveAcessoValidador=chave-validador"),
                         QStringLiteral("IdFila=5321"),
                         QStringLiteral("ChaveAcesso=23261211222333000181590001234560001239876543"),
                         QStringLiteral("NSU=778899"), QStringLiteral("NumeroAprovacao=A1B2"),
                         QStringLiteral("Bandeira=VISA"), QStringLiteral("Adquirente=REDE"),
                         QStringLiteral("CNPJ=11222333000181"),
                         QStringLiteral("ImpressaoFiscal=<![CDATA[ X ]]>")}),
            camposIntegrador(CamposRespostaFiscal(p)));
}

// The reply counts as accepted if it begins with a numeric protocol and has a code that is not
// empty. Anything else gives no value, so the caller has nothing to record.
TEST(IntegradorMensagens, FiscalAnswerAcceptedOnlyWithItsProtocolAndCode) {
    struct Caso {
        const char* resposta;
        bool aceita;
        const char* protocolo;
        const char* retorno;
    };
    // In the second row the protocol is there but stands behind EXCEPTION, so its position
    // matters. In the third a code is present but text stands where the number should be. In the
    // fifth the number is fine and the code is empty.
    const Caso casos[] = {
            {"998877,Retorno=0000|Resposta fiscal recebida", true, "998877", "0000"},
            {"EXCEPTION,998877,Retorno=0000|x", false, "", ""},
            {"Uma resposta fiscal já foi enviada,Retorno=1|x", false, "", ""},
            {"OK", false, "", ""},
            {"998877,Retorno=|x", false, "", ""},
            {"", false, "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.resposta);
        const auto r = LeRespostaFiscal(QLatin1String(c.resposta));
        // Stops on a mismatch, so that r is not read below when it is empty. Refused rows leave
        // the loop at the next line, as they have no values to compare.
        ASSERT_EQ(c.aceita, r.has_value());
        if (!c.aceita) continue;
        EXPECT_EQ(QLatin1String(c.protocolo), r->nnProtocolo);
        EXPECT_EQ(QLatin1String(c.retorno), r->cdRetorno);
    }
}
