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
#include "platform/db/Currency.h"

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
            if (secao.startsWith(QStringLiteral("BOLETO VLX BRADESCO ("))) Local->Ini->EraseSection(secao);
        empresa = novaEmpresa(loja, QStringLiteral("OTICA MODELO LTDA"), 9001);
        const int outraLoja = scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja) VALUES (41, 'LOJA OUTRA EMPRESA') RETURNING idLoja")).toInt();
        outra = novaEmpresa(outraLoja, QStringLiteral("OTICA OUTRA LTDA"), 9101);
        outraVenda = scalar(QStringLiteral("INSERT INTO tbgVenda (cdVenda, dtVenda, idPessoa, idLoja) VALUES (nextval('sq_cdvenda'), :d, :p, :l) "
                                           "RETURNING idVenda"),
                            {{QStringLiteral("d"), Agora}, {QStringLiteral("p"), cliente}, {QStringLiteral("l"), outraLoja}}).toInt();
        lojaOutra = outraLoja;
    }

    // A company (parameter set) of the store with its legacy parameters, rows from `base`.
    int novaEmpresa(int idLoja, const QString& razao, int base, const QString& especie = QStringLiteral("NP")) {
        const int pj = pessoaJuridica(razao, CNPJ);
        const int e = scalar(QStringLiteral("INSERT INTO tbgParametrosEmpresa (idPessoaJuridica) VALUES (:p) RETURNING idParametrosEmpresa"),
                             {{QStringLiteral("p"), pj}}).toInt();
        exec(QStringLiteral("INSERT INTO tbgParametrosEmpresaLoja (idLoja, idParametroEmpresa) VALUES (:l, :e)"),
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
            exec(QStringLiteral("INSERT INTO tbgParametro (idParametro, nmParametro, %1, idParametroEmpresa) VALUES (:id, :n, :v, :e)")
                     .arg(QLatin1String(p.coluna)),
                 {{QStringLiteral("id"), id++}, {QStringLiteral("n"), prefixo + QString::fromUtf8(p.nome)}, {QStringLiteral("v"), p.valor},
                  {QStringLiteral("e"), e}});
        return e;
    }

    // A boleto of a new instalment of the sale with its pending registration.
    int boleto(int idVenda, int idLoja, qint64 nosso, const QString& valor, const QDate& vencimento) {
        const int f = fatura(vencimento, valor, idVenda);
        const int b = scalar(QStringLiteral(
            "INSERT INTO braBoleto (idFatura, idLoja, nnNossoNumero, dsNossoNumero, nnDocumento, dtDocumento, dtVencimento, vlDocumento, "
            "dtEmissao, flSacadoPessoaFisica, cdCPFSacado, nmSacado, nmEnderecoSacado, nnEnderecoSacado, nmBairroSacado, nmCidadeSacado, "
            "cdUFSacado, cdCEPSacado) VALUES (:f, :l, :n, :ds, :doc, :d, :v, :vl, :d, 1, :cpf, 'ANA MARIA', 'RUA DAS FLORES', '120', "
            "'VILA MARIANA', 'SÃO PAULO', 'SP', '04101000') RETURNING idBoleto"),
            {{QStringLiteral("f"), f}, {QStringLiteral("l"), idLoja}, {QStringLiteral("n"), nosso},
             {QStringLiteral("ds"), QStringLiteral("09/%1-P").arg(nosso, 11, 10, QLatin1Char('0'))},
             {QStringLiteral("doc"), QString::number(f)}, {QStringLiteral("d"), Agora}, {QStringLiteral("v"), vencimento.startOfDay()},
             {QStringLiteral("vl"), valor}, {QStringLiteral("cpf"), CPF}}).toInt();
        exec(QStringLiteral("INSERT INTO braBoletoArquivoRemessa (idBoleto, cdMovimento, dtMovimento, idUsuarioMovimento) VALUES (:b, '01', :d, :u)"),
             {{QStringLiteral("b"), b}, {QStringLiteral("d"), Agora}, {QStringLiteral("u"), Local->idUsuario}});
        return b;
    }

    // One 400-position line with the fields at their positions (from 1).
    static QByteArray linha400(char tipo, const QList<std::pair<int, QByteArray>>& campos, int sequencia) {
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
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM braBoletoArquivoRemessa WHERE idArquivoRemessa IS NULL")).toInt(), 1);

    // The next file of the day is numbered after it; nothing left for the company: an empty file.
    const ArquivosLegado::Remessa segundo = ArquivosLegado::GeraRemessa(conn(), empresa, 2, pasta.path(), Agora, Local->idUsuario);
    EXPECT_EQ(QFileInfo(segundo.arquivo).fileName(), QStringLiteral("CB100302.rem"));
    EXPECT_EQ(segundo.qtdBoletos, 0);
    EXPECT_EQ(ArquivosLegado::NomeArquivo(QDate(2025, 3, 10), 2), QStringLiteral("CB100303.rem"));
}

TEST_F(BoletosLegado, SpeciesAbbreviationsBecomeTheBanksCodes) {
    const std::pair<const char*, const char*> casos[] = {{"DM", "01"}, {"NP", "02"}, {"NS", "03"}, {"CS", "04"}, {"REC", "05"},
                                                         {"LC", "10"}, {"ND", "11"}, {" DS ", "12"}, {"OU", "99"}, {"XX", "01"},
                                                         {"", "01"}};
    for (const auto& [sigla, codigo] : casos)
        EXPECT_EQ(ArquivosLegado::CodigoEspecie(QString::fromUtf8(sigla)), QString::fromUtf8(codigo)) << sigla;
    exec(QStringLiteral("DELETE FROM tbgParametro WHERE idParametroEmpresa = :e AND nmParametro LIKE '%Espécie%'"), {{QStringLiteral("e"), empresa}});
    EXPECT_EQ(ArquivosLegado::LeParametros(conn(), empresa).especie, QString());
}

TEST_F(BoletosLegado, TheReturnSettlesOnlyTheCompanysBoletosOnce) {
    const int nosso = boleto(venda, loja, 11, QStringLiteral("150.00"), QDate(2025, 4, 10));
    const int alheio = boleto(outraVenda, lojaOutra, 12, QStringLiteral("10.00"), QDate(2025, 4, 10));
    const int semPagamento = boleto(venda, loja, 13, QStringLiteral("20.00"), QDate(2025, 5, 10));
    exec(QStringLiteral("UPDATE tbgLoja SET idResponsavel = :p"), {{QStringLiteral("p"), cliente}});
    QByteArray arquivo = linha400('0', {{95, "120325"}}, 1);
    auto ocorrencia = [](qint64 n, const char* codigo, const char* pago, const char* tarifa, int seq) {
        return linha400('1', {{71, QByteArray::number(n).rightJustified(11, '0')}, {82, "P"}, {109, codigo}, {111, "120325"},
                              {176, QByteArray(tarifa).rightJustified(13, '0')}, {254, QByteArray(pago).rightJustified(13, '0')},
                              {296, "130325"}}, seq);
    };
    arquivo += ocorrencia(11, "06", "14850", "150", 2);
    arquivo += ocorrencia(12, "06", "1000", "150", 3);
    arquivo += ocorrencia(13, "02", "0", "95", 4);
    arquivo += ocorrencia(11, "06", "14850", "150", 5);
    arquivo += linha400('9', {}, 6);
    QTemporaryDir pasta;
    const QString caminho = QDir(pasta.path()).filePath(QStringLiteral("CB120301.RET"));
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(arquivo);
    f.close();

    const ArquivosLegado::Retorno r = ArquivosLegado::ProcessaRetorno(conn(), empresa, caminho, Agora, Local->idUsuario, QStringLiteral("teste"));
    EXPECT_EQ(r.qtdProcessados, 3);
    EXPECT_EQ(r.qtdBaixados, 1);
    EXPECT_EQ(r.naoEncontrados, QStringList{QStringLiteral("00000000012")});
    EXPECT_TRUE(QFile::exists(QDir(pasta.path()).filePath(QStringLiteral("CB120301.RETX"))));

    const int fatura = scalar(QStringLiteral("SELECT idFatura FROM braBoleto WHERE idBoleto = :b"), {{QStringLiteral("b"), nosso}}).toInt();
    EXPECT_EQ(Currency::fromVariant(scalar(QStringLiteral("SELECT vlPago FROM tbgFatura WHERE idFatura = :f"), {{QStringLiteral("f"), fatura}})),
              Currency::fromDouble(148.5));
    const int usuarioBaixa = scalar(QStringLiteral("SELECT idUsuario FROM tbgFatura WHERE idFatura = :f"), {{QStringLiteral("f"), fatura}}).toInt();
    EXPECT_NE(usuarioBaixa, cliente);
    EXPECT_EQ(usuarioBaixa, scalar(QStringLiteral("SELECT vlInteger FROM tbgParametro WHERE idParametro = 86")).toInt());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM braBoletoArquivoRetorno WHERE idBoleto = :b"), {{QStringLiteral("b"), alheio}}).toInt(), 0);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT vlPago FROM tbgFatura F JOIN braBoleto B ON B.idFatura = F.idFatura WHERE B.idBoleto = :b"),
                       {{QStringLiteral("b"), alheio}}).isNull());
    // The occurrence that is no payment keeps its fee.
    db::Query q(&conn());
    q.SQL.setText(QStringLiteral("SELECT dtTarifa, vlTarifa, vlLiquido, dtPago FROM braBoletoArquivoRetorno WHERE idBoleto = :b"));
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
    dialogs->answer(mrOk, QStringLiteral("Configure a pasta onde devem ser gerados os arquivos de Remessa."));
    f.btnGerarArquivoClick();
    dialogs->verifyConsumed();
    EXPECT_TRUE(dialogs->messages.back().text.contains(QStringLiteral("Parâmetros Geração Arquivo")));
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
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM braBoletoArquivoRemessa WHERE idArquivoRemessa IS NULL")).toInt(), 0);
}

} // namespace
