// The legacy single-bank files of a company: the remittance holds only the
// chosen company's boletos, with the company's codes and species (golden
// file), its name counts the day's files; the return settles only the
// company's boletos, as the bank-return posting user, keeps the fee of an
// occurrence that is no payment, and posts a repeated payment once.
#include "ArquivoReferencia.h"
#include "BoletoTest.h"
#include "banking/arquivos/ufrmParametros.h"
#include "banking/legado/ArquivosLegado.h"
#include "banking/legado/ufrmBoletoBradesco.h"
#include "core/IniFile.h"
#include "core/ModalResult.h"
#include "Concurrently.h"
#include "TestTexto.h"
#include "platform/db/Currency.h"
#include "platform/db/ResultSet.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QFile>
#include <QTemporaryDir>

namespace {

class BoletosLegado : public BoletoTest {
protected:
    void SetUp() override {
        BoletoTest::SetUp();
        if (HasFatalFailure()) return;
        // The workstation's folders outlive a test: each starts without any for the companies.
        for (const QString& secao : Local->Ini->ReadSections())
            if (secao.startsWith(QStringLiteral("BOLETO VLX BRADESCO (")))
                Local->Ini->EraseSection(secao);
        empresa = novaEmpresa(loja, QStringLiteral("OTICA MODELO LTDA"), 9001);
        const int outraLoja = scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja) VALUES "
                                                    "(41, 'LOJA OUTRA EMPRESA') RETURNING idLoja"))
                                      .toInt();
        outra = novaEmpresa(outraLoja, QStringLiteral("OTICA OUTRA LTDA"), 9101);
        outraVenda = scalar(QStringLiteral("INSERT INTO tbgVenda (cdVenda, dtVenda, idPessoa, "
                                           "idLoja) VALUES (nextval('sq_cdvenda'), :d, :p, :l) "
                                           "RETURNING idVenda"),
                            {{QStringLiteral("d"), Agora},
                             {QStringLiteral("p"), cliente},
                             {QStringLiteral("l"), outraLoja}})
                             .toInt();
        lojaOutra = outraLoja;
    }

    // A company (parameter set) of the store with its legacy parameters, rows from `base`.
    int novaEmpresa(int idLoja, const QString& razao, int base,
                    const QString& especie = QStringLiteral("NP")) {
        const int pj = pessoaJuridica(razao, CNPJ);
        const int e = scalar(QStringLiteral("INSERT INTO tbgParametrosEmpresa (idPessoaJuridica) "
                                            "VALUES (:p) RETURNING idParametrosEmpresa"),
                             {{QStringLiteral("p"), pj}})
                              .toInt();
        exec(QStringLiteral("INSERT INTO tbgParametrosEmpresaLoja (idLoja, idParametroEmpresa) "
                            "VALUES (:l, :e)"),
             {{QStringLiteral("l"), idLoja}, {QStringLiteral("e"), e}});
        const QString prefixo = QStringLiteral("BOLETO VLX BRADESCO - ");
        struct P {
            const char* nome;
            const char* coluna;
            QVariant valor;
        };
        const P ps[] = {{"Qtd. Maxima parcelas em atraso", "vlInteger", 2},
                        {"Cód. Empresa", "vlReal", 4567890},
                        {"Cedente", "vlTexto", razao},
                        {"Cód. Agência", "vlTexto", QStringLiteral("4321-0")},
                        {"Conta do Cedente", "vlTexto", QStringLiteral("0054321-7")},
                        {"Carteira", "vlTexto", QStringLiteral("09")},
                        {"Espécie Doc.", "vlTexto", especie}};
        int id = base;
        for (const P& p : ps)
            exec(QStringLiteral("INSERT INTO tbgParametro (idParametro, nmParametro, %1, "
                                "idParametroEmpresa) VALUES (:id, :n, :v, :e)")
                         .arg(QLatin1String(p.coluna)),
                 {{QStringLiteral("id"), id++},
                  {QStringLiteral("n"), prefixo + QString::fromUtf8(p.nome)},
                  {QStringLiteral("v"), p.valor},
                  {QStringLiteral("e"), e}});
        return e;
    }

    // A boleto of a new instalment of the sale with its pending registration.
    int boleto(int idVenda, int idLoja, qint64 nosso, const QString& valor,
               const QDate& vencimento) {
        const int f = fatura(vencimento, valor, idVenda);
        const int b =
                scalar(QStringLiteral(
                               "INSERT INTO braBoleto (idFatura, idLoja, nnNossoNumero, "
                               "dsNossoNumero, nnDocumento, dtDocumento, dtVencimento, "
                               "vlDocumento, "
                               "dtEmissao, flSacadoPessoaFisica, cdCPFSacado, nmSacado, "
                               "nmEnderecoSacado, nnEnderecoSacado, nmBairroSacado, "
                               "nmCidadeSacado, "
                               "cdUFSacado, cdCEPSacado) VALUES (:f, :l, :n, :ds, :doc, :d, :v, "
                               ":vl, :d, 1, :cpf, 'ANA MARIA', 'RUA DAS FLORES', '120', "
                               "'VILA MARIANA', 'SÃO PAULO', 'SP', '04101000') RETURNING idBoleto"),
                       {{QStringLiteral("f"), f},
                        {QStringLiteral("l"), idLoja},
                        {QStringLiteral("n"), nosso},
                        {QStringLiteral("ds"),
                         QStringLiteral("09/%1-P").arg(nosso, 11, 10, QLatin1Char('0'))},
                        {QStringLiteral("doc"), QString::number(f)},
                        {QStringLiteral("d"), Agora},
                        {QStringLiteral("v"), vencimento.startOfDay()},
                        {QStringLiteral("vl"), valor},
                        {QStringLiteral("cpf"), CPF}})
                        .toInt();
        exec(QStringLiteral("INSERT INTO braBoletoArquivoRemessa (idBoleto, cdMovimento, "
                            "dtMovimento, idUsuarioMovimento) VALUES (:b, '01', :d, :u)"),
             {{QStringLiteral("b"), b},
              {QStringLiteral("d"), Agora},
              {QStringLiteral("u"), Local->idUsuario}});
        return b;
    }

    // One 400-position line with the fields at their positions (from 1).
    static QByteArray linha400(char tipo, const QList<std::pair<int, QByteArray>>& campos,
                               int sequencia) {
        QByteArray l(400, ' ');
        l[0] = tipo;
        for (const auto& [pos, valor] : campos) l.replace(pos - 1, valor.size(), valor);
        l.replace(394, 6, QByteArray::number(sequencia).rightJustified(6, '0'));
        return l + "\r\n";
    }

    int empresa = 0, outra = 0, outraVenda = 0, lojaOutra = 0;
};

TEST_F(BoletosLegado, TheRemittanceHoldsTheChosenCompanysBoletosWithItsCodes) {
    boleto(venda, loja, 1, QStringLiteral("150.00"), QDate(2025, 4, 10));
    boleto(venda, loja, 2, QStringLiteral("99.90"), QDate(2025, 5, 10));
    boleto(outraVenda, lojaOutra, 3, QStringLiteral("10.00"), QDate(2025, 4, 10));
    QTemporaryDir pasta;
    const ArquivosLegado::Remessa r =
            ArquivosLegado::GeraRemessa(conn(), empresa, 2, pasta.path(), Agora, Local->idUsuario);
    EXPECT_EQ(r.qtdBoletos, 2);
    EXPECT_EQ(QFileInfo(r.arquivo).fileName(), QStringLiteral("CB100301.rem"));
    QFile f(r.arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray conteudo = f.readAll();
    referencia::confere(QStringLiteral("legado_remessa.rem"), conteudo);
    const QList<QByteArray> linhas = conteudo.split('\n');
    ASSERT_GE(linhas.size(), 3);
    EXPECT_EQ(linhas[1].mid(147, 2), QByteArray("02")); // "NP"
    EXPECT_EQ(linhas[0].mid(26, 20), QByteArray("00000000000004567890"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM braBoletoArquivoRemessa WHERE "
                                    "idArquivoRemessa IS NULL"))
                      .toInt(),
              1);

    // The next file of the day is numbered after it; nothing left for the company: an empty file.
    const ArquivosLegado::Remessa segundo =
            ArquivosLegado::GeraRemessa(conn(), empresa, 2, pasta.path(), Agora, Local->idUsuario);
    EXPECT_EQ(QFileInfo(segundo.arquivo).fileName(), QStringLiteral("CB100302.rem"));
    EXPECT_EQ(segundo.qtdBoletos, 0);
    EXPECT_EQ(ArquivosLegado::NomeArquivo(QDate(2025, 3, 10), 2), QStringLiteral("CB100303.rem"));
}

TEST_F(BoletosLegado, SpeciesAbbreviationsBecomeTheBanksCodes) {
    const std::pair<const char*, const char*> casos[] = {
            {"DM", "01"}, {"NP", "02"},   {"NS", "03"}, {"CS", "04"}, {"REC", "05"}, {"LC", "10"},
            {"ND", "11"}, {" DS ", "12"}, {"OU", "99"}, {"XX", "01"}, {"", "01"}};
    for (const auto& [sigla, codigo] : casos)
        EXPECT_EQ(ArquivosLegado::CodigoEspecie(QString::fromUtf8(sigla)),
                  QString::fromUtf8(codigo))
                << sigla;
    exec(QStringLiteral("DELETE FROM tbgParametro WHERE idParametroEmpresa = :e AND nmParametro "
                        "LIKE '%Espécie%'"),
         {{QStringLiteral("e"), empresa}});
    EXPECT_EQ(ArquivosLegado::LeParametros(conn(), empresa).especie, QString());
}

TEST_F(BoletosLegado, TheReturnSettlesOnlyTheCompanysBoletosOnce) {
    const int nosso = boleto(venda, loja, 11, QStringLiteral("150.00"), QDate(2025, 4, 10));
    const int alheio =
            boleto(outraVenda, lojaOutra, 12, QStringLiteral("10.00"), QDate(2025, 4, 10));
    const int semPagamento = boleto(venda, loja, 13, QStringLiteral("20.00"), QDate(2025, 5, 10));
    exec(QStringLiteral("UPDATE tbgLoja SET idResponsavel = :p"), {{QStringLiteral("p"), cliente}});
    QByteArray arquivo = linha400('0', {{95, "120325"}}, 1);
    auto ocorrencia = [](qint64 n, const char* codigo, const char* pago, const char* tarifa,
                         int seq) {
        return linha400('1',
                        {{71, QByteArray::number(n).rightJustified(11, '0')},
                         {82, "P"},
                         {109, codigo},
                         {111, "120325"},
                         {176, QByteArray(tarifa).rightJustified(13, '0')},
                         {254, QByteArray(pago).rightJustified(13, '0')},
                         {296, "130325"}},
                        seq);
    };
    arquivo += ocorrencia(11, "06", "14850", "150", 2);
    arquivo += ocorrencia(12, "02", "0", "150", 3);
    arquivo += ocorrencia(13, "02", "0", "95", 4);
    arquivo += ocorrencia(11, "06", "14850", "150", 5);
    arquivo += linha400('9', {}, 6);
    QTemporaryDir pasta;
    const QString caminho = QDir(pasta.path()).filePath(QStringLiteral("CB120301.RET"));
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(arquivo);
    f.close();

    const ArquivosLegado::Retorno r = ArquivosLegado::ProcessaRetorno(
            conn(), empresa, caminho, Agora, Local->idUsuario, QStringLiteral("teste"));
    EXPECT_EQ(r.qtdProcessados, 3);
    EXPECT_EQ(r.qtdBaixados, 1);
    EXPECT_EQ(r.naoEncontrados, QStringList{QStringLiteral("00000000012")});
    EXPECT_TRUE(QFile::exists(QDir(pasta.path()).filePath(QStringLiteral("CB120301.RETX"))));

    const int fatura = scalar(QStringLiteral("SELECT idFatura FROM braBoleto WHERE idBoleto = :b"),
                              {{QStringLiteral("b"), nosso}})
                               .toInt();
    EXPECT_EQ(Currency::fromVariant(
                      scalar(QStringLiteral("SELECT vlPago FROM tbgFatura WHERE idFatura = :f"),
                             {{QStringLiteral("f"), fatura}})),
              Currency::fromDouble(148.5));
    const int usuarioBaixa =
            scalar(QStringLiteral("SELECT idUsuario FROM tbgFatura WHERE idFatura = :f"),
                   {{QStringLiteral("f"), fatura}})
                    .toInt();
    EXPECT_NE(usuarioBaixa, cliente);
    EXPECT_EQ(usuarioBaixa,
              scalar(QStringLiteral("SELECT vlInteger FROM tbgParametro WHERE idParametro = 86"))
                      .toInt());
    EXPECT_EQ(scalar(QStringLiteral(
                             "SELECT COUNT(*) FROM braBoletoArquivoRetorno WHERE idBoleto = :b"),
                     {{QStringLiteral("b"), alheio}})
                      .toInt(),
              0);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT vlPago FROM tbgFatura F JOIN braBoleto B ON "
                                      "B.idFatura = F.idFatura WHERE B.idBoleto = :b"),
                       {{QStringLiteral("b"), alheio}})
                        .isNull());
    // The occurrence that is no payment keeps its fee.
    db::Query q(&conn());
    q.SQL.setText(QStringLiteral("SELECT dtTarifa, vlTarifa, vlLiquido, dtPago FROM "
                                 "braBoletoArquivoRetorno WHERE idBoleto = :b"));
    q.ParamByName(QStringLiteral("b")).Value = semPagamento;
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("dtTarifa")).AsDate(), QDate(2025, 3, 12));
    EXPECT_EQ(q.FieldByName(QStringLiteral("vlTarifa")).AsCurrency(), Currency::fromDouble(0.95));
    EXPECT_TRUE(q.FieldByName(QStringLiteral("vlLiquido")).IsNull());
    EXPECT_TRUE(q.FieldByName(QStringLiteral("dtPago")).IsNull());
}

TEST_F(BoletosLegado, TheFormsNeedACompanyAndItsFolder) {
    TfrmBoletoBradesco_GerarArqRemessa f;
    boleto(venda, loja, 21, QStringLiteral("30.00"), QDate(2025, 4, 10));
    f.show();
    ASSERT_EQ(f.cmbEmpresa->count(), 2);
    EXPECT_EQ(f.cmbEmpresa->itemText(1), QStringLiteral("OTICA MODELO LTDA (1)"));
    dialogs->answer(mrOk, QStringLiteral("Selecione a empresa"));
    f.btnGerarArquivoClick();
    f.cmbEmpresa->setCurrentIndex(1);
    dialogs->answer(
            mrOk,
            QStringLiteral("Configure a pasta onde devem ser gerados os arquivos de Remessa."));
    f.btnGerarArquivoClick();
    dialogs->verifyConsumed();
    EXPECT_TRUE(
            dialogs->messages.back().text.contains(QStringLiteral("Parâmetros Geração Arquivo")));
}

TEST_F(BoletosLegado, TheCompanysFoldersAreSetInTheParametersFormAndTheFileIsWrittenThere) {
    boleto(venda, loja, 31, QStringLiteral("45.00"), QDate(2025, 4, 10));
    QTemporaryDir pasta;
    const QString remessa = QDir(pasta.path()).filePath(QStringLiteral("remessa"));
    {
        TfrmParametros p;
        p.show();
        const int i = p.cbbBanco->findText(QStringLiteral("BRADESCO (LEGADO) | OTICA MODELO LTDA"));
        ASSERT_GT(i, 0);
        p.cbbBanco->setCurrentIndex(i);
        p.edtArquivoRemessa->setText(remessa);
        p.edtArquivoRetorno->setText(pasta.path());
        dialogs->answer(mrOk, QStringLiteral("Locais de Pasta Salvo com Sucesso!"));
        p.btnGravarClick();
        dialogs->verifyConsumed();
    }
    TfrmBoletoBradesco_GerarArqRemessa f;
    f.show();
    f.cmbEmpresa->setCurrentIndex(1);
    // The folder does not exist yet: the user has it made.
    dialogs->answer(mrYes, QStringLiteral("Gostaria de criar-lo ?"));
    dialogs->answer(mrOk, QStringLiteral("Arquivo salvo com sucesso!"));
    f.btnGerarArquivoClick();
    dialogs->verifyConsumed();
    EXPECT_TRUE(QFile::exists(QDir(remessa).filePath(QStringLiteral("CB100301.rem"))));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM braBoletoArquivoRemessa WHERE "
                                    "idArquivoRemessa IS NULL"))
                      .toInt(),
              0);
}

// A legacy return file of the company: boletos 11 (150.00) and 12 (20.00)
// paid, with the dates and values given.
class RetornoLegado : public BoletosLegado {
protected:
    void SetUp() override {
        BoletosLegado::SetUp();
        if (HasFatalFailure()) return;
        b11 = boleto(venda, loja, 11, QStringLiteral("150.00"), QDate(2025, 4, 10));
        b12 = boleto(venda, loja, 12, QStringLiteral("20.00"), QDate(2025, 5, 10));
        alheio = boleto(outraVenda, lojaOutra, 13, QStringLiteral("10.00"), QDate(2025, 4, 10));
    }

    struct Pagamento {
        qint64 nosso;
        const char* pago;
        const char* ocorrencia = "120325";
        const char* credito = "130325";
    };

    static QByteArray conteudo(const QList<Pagamento>& ps) {
        QByteArray a = linha400('0', {{95, "120325"}}, 1);
        int seq = 2;
        for (const Pagamento& p : ps)
            a += linha400('1',
                          {{71, QByteArray::number(p.nosso).rightJustified(11, '0')},
                           {82, "P"},
                           {109, "06"},
                           {111, p.ocorrencia},
                           {176, QByteArray(13, '0')},
                           {254, QByteArray(p.pago).rightJustified(13, '0')},
                           {296, p.credito}},
                          seq++);
        return a + linha400('9', {}, seq);
    }

    QString escreve(const QByteArray& bytes, const QString& nome = QStringLiteral("CB120301.RET")) {
        const QString caminho = QDir(pasta.path()).filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return caminho;
    }

    // The instalment of a boleto as "vlPago|dtPago", or "aberta".
    QString parcela(int idBoleto) {
        const db::ResultSet r =
                conn().execute(QStringLiteral("SELECT F.vlPago, F.dtPago FROM tbgFatura F JOIN "
                                              "braBoleto B ON B.idFatura = F.idFatura "
                                              "WHERE B.idBoleto = %1")
                                       .arg(idBoleto));
        if (r.cell(0, 0).isNull()) return QStringLiteral("aberta");
        return Currency::fromVariant(r.cell(0, 0)).toPlainString() + QLatin1Char('|') +
               db::typedValue(r.cell(0, 1), db::ColumnKind::DateTime)
                       .toDate()
                       .toString(Qt::ISODate);
    }

    QTemporaryDir pasta;
    int b11 = 0, b12 = 0, alheio = 0;
};

TEST_F(RetornoLegado, EveryPaymentIsPostedOrTheFileWaitsNamingTheLines) {
    struct Caso {
        const char* nome;
        QList<Pagamento> pagamentos;
        const char* erro;     // empty: processed
        QStringList parcelas; // of boletos 11 and 12
        QStringList dataServidor;
    };
    const QString aberta = QStringLiteral("aberta");
    const Caso casos[] = {
            {"a payment of another company's boleto",
             {{11, "15000"}, {13, "1000"}},
             "Linha 3 (00000000013): pagamento de um nosso número que não é boleto da empresa",
             {aberta, aberta},
             {}},
            {"a paid value of zero",
             {{11, "15000"}, {12, "0"}},
             "Linha 3 (00000000012): valor pago zerado",
             {aberta, aberta},
             {}},
            {"a paid value beyond the boleto's",
             {{11, "9999999999999"}},
             "Linha 2 (00000000011): valor pago de R$ 99999999999.99",
             {aberta, aberta},
             {}},
            {"unreadable dates",
             {{11, "15000", "000000", "000000"}, {12, "2000", "120325", "310225"}},
             "",
             {QStringLiteral("150.00|2026-12-16"), QStringLiteral("20.00|2025-03-12")},
             {u("Linha 2 (00000000011): data ilegível; lançada com a data do servidor, 16/12/2026"),
              u("Linha 3 (00000000012): data ilegível; lançada com a data do servidor, "
                "16/12/2026")}},
    };
    for (const Caso& c : casos) {
        const QString caminho = escreve(conteudo(c.pagamentos));
        const QDateTime agora(QDate(2026, 12, 16), QTime(9, 0));
        QString erro;
        ArquivosLegado::Retorno r;
        try {
            r = ArquivosLegado::ProcessaRetorno(conn(), empresa, caminho, agora, Local->idUsuario,
                                                QStringLiteral("teste"));
        } catch (const std::exception& e) {
            erro = ivelo::exceptionMessage(e);
        }
        if (*c.erro) {
            EXPECT_TRUE(erro.contains(QString::fromUtf8(c.erro)))
                    << c.nome << ": " << erro.toStdString();
            EXPECT_TRUE(QFile::exists(caminho)) << c.nome;
            EXPECT_EQ(contaLinhas(QStringLiteral("braArquivoRetorno")), 0) << c.nome;
            EXPECT_EQ(contaLinhas(QStringLiteral("braBoletoArquivoRetorno")), 0) << c.nome;
            QFile::remove(caminho);
        } else {
            EXPECT_TRUE(erro.isEmpty()) << c.nome << ": " << erro.toStdString();
            EXPECT_EQ(r.dataServidor, c.dataServidor) << c.nome;
        }
        EXPECT_EQ((QStringList{parcela(b11), parcela(b12)}), c.parcelas) << c.nome;
    }
    EXPECT_EQ(parcela(alheio), QStringLiteral("aberta"));
}

TEST_F(RetornoLegado, AFileIsReadOnceByTheDigestOfItsBytes) {
    const QByteArray bytes = conteudo({{11, "15000"}, {12, "2000"}});
    const auto processa = [&](const QString& caminho) {
        try {
            ArquivosLegado::ProcessaRetorno(conn(), empresa, caminho, Agora, Local->idUsuario,
                                            QStringLiteral("teste"));
            return QString();
        } catch (const std::exception& e) {
            return ivelo::exceptionMessage(e);
        }
    };
    EXPECT_EQ(processa(escreve(bytes)), QString());
    // The same bytes under another name, or back under the first one.
    EXPECT_EQ(processa(escreve(bytes, QStringLiteral("COPIA.RET"))),
              u("Este arquivo de retorno já foi processado."));
    EXPECT_EQ(processa(escreve(bytes)), u("Este arquivo de retorno já foi processado."));
    EXPECT_EQ(contaLinhas(QStringLiteral("braArquivoRetorno")), 1);
    EXPECT_EQ(contaLinhas(QStringLiteral("braBoletoArquivoRetorno")), 2);
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("CB120301(2).RETX"), QStringLiteral("CB120301.RETX"),
                           QStringLiteral("COPIA.RETX")}));
}

// Stations reading one file at the same moment: one posts it, every other is
// told it has been read, on either engine.
TEST_F(RetornoLegado, StationsReadingOneFileAtOnceGetOnePostingAndTheMessage) {
    const QByteArray bytes = conteudo({{11, "15000"}, {12, "2000"}});
    constexpr int Estacoes = 4;
    QStringList caminhos;
    for (int i = 0; i < Estacoes; ++i) caminhos << escreve(bytes, QStringLiteral("E%1.RET").arg(i));
    const int usuario = Local->idUsuario;
    const int idEmpresa = empresa;
    const QStringList erros = runConcurrently(settings, Estacoes, [&](db::Connection& c, int i) {
        c.setClock(Agora);
        ArquivosLegado::ProcessaRetorno(c, idEmpresa, caminhos.at(i), Agora, usuario,
                                        QStringLiteral("estacao"));
    });
    // Only the stations that failed report.
    EXPECT_EQ(erros.size(), Estacoes - 1) << s(erros.join(QLatin1Char('\n')));
    for (const QString& e : erros) EXPECT_EQ(e, u("Este arquivo de retorno já foi processado."));
    EXPECT_EQ(contaLinhas(QStringLiteral("braArquivoRetorno")), 1);
    EXPECT_EQ(contaLinhas(QStringLiteral("braBoletoArquivoRetorno")), 2);
    EXPECT_EQ(
            (QStringList{parcela(b11), parcela(b12)}),
            (QStringList{QStringLiteral("150.00|2025-03-12"), QStringLiteral("20.00|2025-03-12")}));
}

} // namespace
