// The bank files read and written without a database: remittance records of
// both banks at their positions, file names, and the return files of each
// layout read from the fixtures in tests/data/banking.
#include "ArquivoReferencia.h"
#include "TestTexto.h"
#include "banking/arquivos/RemessaCnab400.h"
#include "banking/arquivos/RetornoCnab.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <stdexcept>

namespace {

using namespace RemessaCnab400;

Conta contaBradesco() {
    Conta c;
    c.idBanco = 1;
    c.cdBanco = QStringLiteral("237");
    c.cdEmpresa = QStringLiteral("4567890");
    c.nmCedente = QStringLiteral("OTICA EXEMPLO LTDA");
    c.cdCarteira = QStringLiteral("09");
    c.cdAgencia = QStringLiteral("432-1");
    c.cdConta = QStringLiteral("0054321-7");
    c.cdCedente = QStringLiteral("1234567-8");
    c.cdCNPJ = QStringLiteral("11222333000181");
    c.cdAceite = QStringLiteral("N");
    return c;
}

Conta contaSantander() {
    Conta c;
    c.idBanco = 2;
    c.cdBanco = QStringLiteral("033");
    c.nmCedente = QStringLiteral("OTICA EXEMPLO LTDA");
    c.cdCarteira = QStringLiteral("1");
    c.cdAgencia = QStringLiteral("4321-0");
    c.cdConta = QStringLiteral("013000123");
    c.cdCedente = QStringLiteral("7654321");
    c.cdCNPJ = QStringLiteral("11222333000181");
    c.cdTransmissao400 = QStringLiteral("43210765432101300012");
    c.cdAceite = QStringLiteral("N");
    c.cdComplemento = QStringLiteral("I23");
    return c;
}

Titulo titulo(qint64 idBoleto, qint64 nosso, qint64 centavos, int banco) {
    Titulo t;
    t.idBoleto = idBoleto;
    t.cdMovimento = QStringLiteral("01");
    t.cdEspecie = QStringLiteral("1");
    t.nnNossoNumero = QString::number(nosso);
    t.dsNossoNumero = banco == 1 ? QStringLiteral("0900000001234-6") : QStringLiteral("00012343");
    t.nnDocumento = QStringLiteral("000000042");
    t.dtVencimento = QDate(2027, 1, 20);
    t.vlDocumentoCentavos = centavos;
    t.dtEmissao = QDate(2026, 12, 16);
    t.flSacadoPessoaFisica = true;
    t.cdCPFSacado = QStringLiteral("12345678909");
    t.nmSacado = QStringLiteral("MARIA DA SILVA");
    t.nmEnderecoSacado = QStringLiteral("RUA DAS FLORES");
    t.nnEnderecoSacado = QStringLiteral("10");
    t.nmBairroSacado = QStringLiteral("CENTRO");
    t.nmCidadeSacado = QStringLiteral("CURITIBA");
    t.cdUFSacado = QStringLiteral("PR");
    t.cdCEPSacado = QStringLiteral("80000000");
    return t;
}

const QDate hoje(2026, 12, 16);

// Positions count from 1, as the banks' layouts do.
QByteArray em(const QByteArray& registro, int inicio, int fim) {
    return registro.mid(inicio - 1, fim - inicio + 1);
}

TEST(RemessaCnab400, FieldsOfBothBanksLandAtTheirPositions) {
    Titulo longo = titulo(77, 1234, 123450, 1);
    longo.nmSacado =
            QStringLiteral("JOÃO DA SILVA SAURO DE ALBUQUERQUE E SOUZA FILHO"); // 48 characters
    Titulo cancelamento = longo;
    cancelamento.cdMovimento = QStringLiteral("02");
    const QList<QByteArray> b = Registros(contaBradesco(), {longo, cancelamento}, hoje, 123);
    Titulo s1 = titulo(88, 1234, 123450, 2);
    s1.nmBairroSacado = QStringLiteral("  JARDIM BOTANICO DO NORTE ");
    const QList<QByteArray> sa = Registros(
            contaSantander(), {s1, titulo(89, 1235, 100, 2), titulo(90, 1236, 1, 2)}, hoje, 7);

    struct Caso {
        const char* nome;
        QByteArray registro;
        int inicio, fim;
        QByteArray esperado;
    };
    const Caso casos[] = {
            {"bradesco header company code", b[0], 27, 46, "00000000000004567890"},
            {"bradesco header bank", b[0], 77, 94, "237BRADESCO       "},
            {"bradesco header date", b[0], 95, 100, "161226"},
            {"bradesco header file number, seven digits", b[0], 109, 117, "MX0000123"},
            {"bradesco header sequence", b[0], 395, 400, "000001"},
            {"bradesco company in bank: wallet, agency, account, digit", b[1], 21, 37,
             "00090043200543217"},
            {"bradesco participant control is the boleto", b[1], 38, 62,
             "0000000000000000000000077"},
            {"bradesco nosso-número and digit", b[1], 71, 82, "000000012346"},
            {"bradesco movement register", b[1], 109, 110, "01"},
            {"bradesco movement cancel", b[2], 109, 110, "02"},
            {"bradesco value 1 234,50", b[1], 127, 139, "0000000123450"},
            {"bradesco payer name cut to 40, in Windows-1252", b[1], 235, 274,
             QByteArray("JO\xC3"
                        "O DA SILVA SAURO DE ALBUQUERQUE E SOU")},
            {"bradesco address", b[1], 275, 314, "RUA DAS FLORES, 10, CENTRO, CURITIBA, PR"},
            {"bradesco detail sequence", b[2], 395, 400, "000003"},
            {"bradesco trailer", b[3], 1, 2, "9 "},
            {"bradesco trailer sequence", b[3], 395, 400, "000004"},
            {"santander header transmission code", sa[0], 27, 46, "43210765432101300012"},
            {"santander header bank", sa[0], 77, 94, "033SANTANDER      "},
            {"santander detail CNPJ and transmission code", sa[1], 2, 37,
             "021122233300018143210765432101300012"},
            {"santander nosso-número and digit", sa[1], 63, 70, "00012343"},
            {"santander wallet and movement", sa[1], 108, 110, "101"},
            {"santander bank, agency, species, acceptance", sa[1], 140, 150, "0330432101N"},
            {"santander district trimmed and cut to 12", sa[1], 315, 326, "JARDIM BOTAN"},
            {"santander city and state", sa[1], 335, 351, "CURITIBA       PR"},
            {"santander complement", sa[1], 382, 394, " I23      00 "},
            {"santander trailer count and total", sa[4], 1, 20, "90000030000000123551"},
            {"santander record numbers run to the trailer", sa[4], 395, 400, "000005"},
    };
    for (const Caso& c : casos) EXPECT_EQ(em(c.registro, c.inicio, c.fim), c.esperado) << c.nome;
    for (const QByteArray& r : b + sa) EXPECT_EQ(r.size(), 400);
    EXPECT_EQ(Conteudo(sa).size(), 5 * 402);
    EXPECT_TRUE(Conteudo(sa).endsWith("000005\r\n"));
}

TEST(RemessaCnab400, ALineBreakInAPayerFieldCannotBreakTheRecord) {
    Titulo t = titulo(5, 1234, 100, 2);
    t.nmSacado = QStringLiteral("ANA\r\nMARIA\tSOUZA");
    t.nmCidadeSacado = QStringLiteral("SÃO PAULO 😀");
    const QList<QByteArray> r = Registros(contaSantander(), {t}, hoje, 1);
    EXPECT_EQ(em(r[1], 235, 252), "ANA  MARIA SOUZA  ");
    EXPECT_EQ(em(r[1], 335, 349), QByteArray("S\xC3"
                                             "O PAULO ??   "));
    for (const QByteArray& l : r) EXPECT_EQ(l.size(), 400);
}

TEST(RemessaCnab400, AnAccountOrRecordThatWouldShiftTheLineIsRefused) {
    struct Caso {
        const char* nome;
        std::function<void(Conta&, Titulo&)> estraga;
        const char* mensagem;
    };
    const Caso casos[] = {
            {"transmission code of 19", [](Conta& c, Titulo&) { c.cdTransmissao400.chop(1); },
             "O Cód. Chave 400 deve ter 20 caracteres"},
            {"complement of 2", [](Conta& c, Titulo&) { c.cdComplemento = QStringLiteral("I2"); },
             "O Complemento deve ter 3 caracteres, começando por I"},
            {"complement without its I",
             [](Conta& c, Titulo&) { c.cdComplemento = QStringLiteral("123"); },
             "O Complemento deve ter 3 caracteres, começando por I"},
            {"acceptance empty", [](Conta& c, Titulo&) { c.cdAceite.clear(); },
             "Informe o Aceite (N ou A)"},
            {"bank code of 2", [](Conta& c, Titulo&) { c.cdBanco = QStringLiteral("33"); },
             "Código do banco '33' deve ter 3 dígitos"},
            {"nosso-número of 8 digits",
             [](Conta&, Titulo& t) { t.nnNossoNumero = QStringLiteral("10000000"); },
             "Boleto 5: nosso número '10000000' não cabe em 7 dígitos"},
            {"no due date", [](Conta&, Titulo& t) { t.dtVencimento = QDate(); },
             "Boleto 5: data de vencimento inválida"},
            {"PIX movement", [](Conta&, Titulo& t) { t.cdMovimento = QStringLiteral("PX"); },
             "Boleto 5: movimento 'PX' não é de remessa"},
    };
    for (const Caso& c : casos) {
        Conta conta = contaSantander();
        Titulo t = titulo(5, 1234, 100, 2);
        c.estraga(conta, t);
        try {
            Registros(conta, {t}, hoje, 1);
            ADD_FAILURE() << c.nome << ": written";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.mensagem)) << c.nome;
        }
    }
}

TEST(RemessaCnab400, FileNames) {
    struct Caso {
        const char* nome;
        int banco;
        qint64 numero;
        int desvio;
        const char* esperado;
    };
    const Caso casos[] = {
            {"bradesco 7", 1, 7, 0, "CB161207.REM"},
            {"bradesco 99", 1, 99, 0, "CB161299.REM"},
            {"bradesco 123 keeps the digits that change", 1, 123, 0, "CB161223.REM"},
            {"bradesco 124 differs from 123", 1, 124, 0, "CB161224.REM"},
            {"bradesco 200", 1, 200, 0, "CB161200.REM"},
            {"bradesco name taken moves on", 1, 199, 1, "CB161200.REM"},
            {"santander 7", 2, 7, 0, "CS16127.REM"},
            {"santander 1234", 2, 1234, 0, "CS16121234.REM"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(NomeArquivo(c.banco, hoje, c.numero, c.desvio), QLatin1String(c.esperado))
                << c.nome;
}

// ------------------------------------------------------------------ returns

QString descreve(const RetornoCnab::Arquivo& a) {
    const auto data = [](const QString& t, const QDate& d) {
        return t + QLatin1Char('(') +
               (d.isValid() ? d.toString(Qt::ISODate) : QStringLiteral("inválida")) +
               QLatin1Char(')');
    };
    QString s = QStringLiteral("layout=%1 data=%2 boletos=%3\n")
                        .arg(a.layout == RetornoCnab::Layout::Cnab240 ? 240 : 400)
                        .arg(data(a.dataTexto, a.data))
                        .arg(a.qtdBoletos);
    for (const RetornoCnab::Ocorrencia& o : a.ocorrencias)
        s += QStringLiteral("linha=%1 nosso=%2 digito=%3 movimento=%4 pago=%5 ocorrencia=%6 "
                            "credito=%7 valor=%8 tarifa=%9 motivos=%10\n")
                     .arg(o.linha)
                     .arg(o.nossoNumero, o.digito, o.cdMovimento)
                     .arg(o.pago ? 1 : 0)
                     .arg(data(o.dtOcorrenciaTexto, o.dtOcorrencia),
                          data(o.dtCreditoTexto, o.dtCredito))
                     .arg(o.vlPagoCentavos)
                     .arg(o.vlTarifaCentavos)
                     .arg(o.cdMovimentoMotivo);
    return s;
}

TEST(RetornoCnab, EachLayoutReadsAsItsReference) {
    struct Caso {
        const char* arquivo;
        int banco;
        const char* referencia;
        const char* conta;
        const char* empresa;
    };
    const Caso casos[] = {
            {"retorno_bradesco_400.RET", 1, "retorno_bradesco_400.lido.txt", "0054321-7",
             "4567890"},
            {"retorno_santander_400.TXT", 2, "retorno_santander_400.lido.txt", "013000123", ""},
            {"retorno_santander_240.TXT", 2, "retorno_santander_240.lido.txt", "013000123", ""},
    };
    for (const Caso& c : casos) {
        const RetornoCnab::Arquivo a =
                RetornoCnab::Le(referencia::le(QLatin1String(c.arquivo)), c.banco);
        referencia::confere(QLatin1String(c.referencia), descreve(a).toUtf8());
        EXPECT_TRUE(RetornoCnab::ContaConfere(a, c.banco, QLatin1String(c.conta),
                                              QLatin1String(c.empresa)))
                << c.arquivo;
        EXPECT_FALSE(RetornoCnab::ContaConfere(a, c.banco, QStringLiteral("0099999-1"),
                                               QStringLiteral("999")))
                << c.arquivo;
    }
}

TEST(RetornoCnab, PaidCodesDependOnBankAndLayout) {
    using RetornoCnab::Layout;
    struct Caso {
        int banco;
        Layout layout;
        int codigo;
        bool pago;
    };
    const Caso casos[] = {
            {1, Layout::Cnab400, 6, true},  {1, Layout::Cnab400, 15, true},
            {1, Layout::Cnab400, 17, true}, {1, Layout::Cnab400, 7, false},
            {1, Layout::Cnab400, 2, false}, {2, Layout::Cnab400, 7, true},
            {2, Layout::Cnab400, 8, true},  {2, Layout::Cnab400, 15, false},
            {2, Layout::Cnab240, 7, false}, {2, Layout::Cnab240, 17, true},
            {2, Layout::Cnab240, 6, true},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(RetornoCnab::CodigoPago(c.banco, c.layout, c.codigo), c.pago)
                << c.banco << " " << c.codigo;
}

TEST(RetornoCnab, UnknownLayoutsAndNonNumericFieldsAreRefused) {
    const QByteArray linha400 = QByteArray(400, '0');
    QByteArray codigoInvalido = linha400 + "\r\n1" + QByteArray(399, '0') + "\r\n";
    codigoInvalido.replace(402 + 108, 2, "AB");
    struct Caso {
        const char* nome;
        QByteArray conteudo;
        int banco;
        bool formato; // refused as an unknown layout, else as a conversion
    };
    const Caso casos[] = {
            {"first line of 399", QByteArray(399, '0') + "\r\n", 2, true},
            {"empty file", QByteArray(), 2, true},
            {"bank 1 in 240", QByteArray(240, '0') + "\r\n", 1, true},
            {"non-numeric occurrence code", codigoInvalido, 2, false},
    };
    for (const Caso& c : casos) {
        try {
            RetornoCnab::Le(c.conteudo, c.banco);
            ADD_FAILURE() << c.nome << ": read";
        } catch (const RetornoCnab::FormatoNaoReconhecido&) {
            EXPECT_TRUE(c.formato) << c.nome;
        } catch (const std::invalid_argument& e) {
            EXPECT_FALSE(c.formato) << c.nome;
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
                    QStringLiteral("'AB' não é um número válido")))
                    << e.what();
        }
    }
}

TEST(RetornoCnab, WaitingFilesAndProcessedNames) {
    QTemporaryDir d;
    ASSERT_TRUE(d.isValid());
    for (const char* n : {"arq.ret", "B.RET", "C.RETX", "D.TXT", "E.Ret", "sub.RET/"}) {
        const QString nome = QLatin1String(n);
        if (nome.endsWith(QLatin1Char('/'))) {
            ASSERT_TRUE(QDir(d.path()).mkdir(nome.chopped(1)));
            continue;
        }
        QFile f(d.filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QStringList nomes;
    for (const QString& f : RetornoCnab::ArquivosPendentes(d.path(), 1))
        nomes << QFileInfo(f).fileName();
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("B.RET"), QStringLiteral("E.Ret"),
                                  QStringLiteral("arq.ret")}));
    EXPECT_EQ(RetornoCnab::ArquivosPendentes(d.path(), 2),
              QStringList{d.filePath(QStringLiteral("D.TXT"))});

    EXPECT_EQ(RetornoCnab::NomeProcessado(d.filePath(QStringLiteral("arq.ret")), 1),
              d.filePath(QStringLiteral("ARQ.RETX")));
    QFile(d.filePath(QStringLiteral("ARQ.RETX"))).open(QIODevice::WriteOnly);
    EXPECT_EQ(RetornoCnab::NomeProcessado(d.filePath(QStringLiteral("arq.ret")), 1),
              d.filePath(QStringLiteral("ARQ(2).RETX")));
    EXPECT_EQ(RetornoCnab::NomeProcessado(d.filePath(QStringLiteral("d.txt")), 2),
              d.filePath(QStringLiteral("D.TXTX")));
}

} // namespace
