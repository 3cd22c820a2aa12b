// Supplier notes from their XML: the key and signature checks, the import
// through the control screen (portal upload, supplier, note, history), and the
// product association confirmed into stock.
#include "NFeFornecedor.h"
#include "NotaPortalTest.h"
#include "ReportTestUtil.h"
#include "platform/nfe/AssinaturaNFe.h"
#include "platform/nfe/Danfe.h"
#include "platform/nfe/LeituraNFe.h"
#include "fakes/FakeHttpServer.h"
#include "fakes/TestCertificates.h"
#include "stock/nfe/ImportacaoNFe.h"
#include "stock/nfe/ufrmControleNFe.h"
#include "stock/nfe/ufrmImportaXMLNFe.h"
#include "stock/nfe/ufrmVisualizaXML.h"
#include "stock/nfe/ufrmVisualizaProdutos.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

using fakes::FakeHttpServer;
using fakes::FakeResponse;

TEST(AssinaturaNFe, TheSignedNoteIsReadWithItsProtocolAndTheChainAsConfigured) {
    NFeTeste boa;
    boa.itens[0].qCom = QStringLiteral("3.0000");
    const QByteArray xml = boa.assinada();
    ASSERT_FALSE(xml.isEmpty());
    const VerificacaoNFe v = VerificaNFe(xml, RaizConfiavelTeste());
    ASSERT_TRUE(v.valida) << v.motivo.toStdString();
    EXPECT_TRUE(v.cadeiaVerificada);
    EXPECT_EQ(v.nota.chave, boa.chave());
    EXPECT_EQ(v.nota.nNF, QStringLiteral("1234"));
    ASSERT_EQ(v.nota.itens.size(), 1);
    EXPECT_EQ(v.nota.itens[0].qCom, Currency::fromInt(3));
    EXPECT_EQ(v.nota.nProt, QStringLiteral("135260000000001"));
    EXPECT_EQ(v.nota.cStat, QStringLiteral("100"));

    // Without a trust store everything else is still checked; the chain is not.
    const VerificacaoNFe semRepositorio = VerificaNFe(xml, QString());
    EXPECT_TRUE(semRepositorio.valida) << semRepositorio.motivo.toStdString();
    EXPECT_FALSE(semRepositorio.cadeiaVerificada);
    // A store that is configured but cannot be read checks nothing through.
    const VerificacaoNFe ilegivel = VerificaNFe(xml, QStringLiteral("/nao/existe/raizes.pem"));
    EXPECT_FALSE(ilegivel.valida);
    EXPECT_TRUE(ilegivel.motivo.contains(QStringLiteral("não pôde ser lido")))
            << ilegivel.motivo.toStdString();

    // The authoriser's signature of the protocol: checked against the
    // authorisers' roots when they are given, otherwise not looked at.
    NFeTeste protocoloEstranho = boa;
    protocoloEstranho.autorizador = AutorizadorTeste::Desconhecido;
    const QByteArray estranho = protocoloEstranho.assinada();
    const VerificacaoNFe semAutorizadores = VerificaNFe(estranho, RaizConfiavelTeste());
    EXPECT_TRUE(semAutorizadores.valida) << semAutorizadores.motivo.toStdString();
    EXPECT_FALSE(semAutorizadores.protocoloVerificado);
    const VerificacaoNFe comAutorizadores =
            VerificaNFe(estranho, RaizConfiavelTeste(), RaizAutorizadorTeste());
    EXPECT_FALSE(comAutorizadores.valida);
    // The refusal names the authoriser's certificate, not the emitter's.
    EXPECT_TRUE(comAutorizadores.motivo.contains(
            QStringLiteral("o certificado do autorizador não é de uma autoridade confiável")))
            << comAutorizadores.motivo.toStdString();
    EXPECT_FALSE(comAutorizadores.motivo.contains(QStringLiteral("emitente")))
            << comAutorizadores.motivo.toStdString();
    NFeTeste protocoloAssinado = boa;
    protocoloAssinado.autorizador = AutorizadorTeste::Autorizador;
    const VerificacaoNFe verificado =
            VerificaNFe(protocoloAssinado.assinada(), RaizConfiavelTeste(), RaizAutorizadorTeste());
    EXPECT_TRUE(verificado.valida) << verificado.motivo.toStdString();
    EXPECT_TRUE(verificado.protocoloVerificado);
    EXPECT_EQ(verificado.nota.nProt, QStringLiteral("135260000000001"));

    NFeTeste outroCnpj;
    outroCnpj.cnpjChave = QStringLiteral("99888777000166");
    NFeTeste digito;
    digito.digitoErrado = true;
    for (const auto& [nota, motivo] :
         {std::pair{outroCnpj, "CNPJ da chave"}, std::pair{digito, "chave de acesso"}}) {
        const VerificacaoNFe r = VerificaNFe(nota.assinada(), RaizConfiavelTeste());
        EXPECT_FALSE(r.valida);
        EXPECT_TRUE(r.motivo.contains(QString::fromUtf8(motivo))) << r.motivo.toStdString();
    }
}

class NFeFornecedorTest : public NotaPortalTest {
protected:
    void SetUp() override {
        NotaPortalTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_FALSE(RaizConfiavelTeste().isEmpty());
        // The installation trusts the test authority's root, and the test
        // tax authorities' for the protocols they sign.
        ambiente("IVELO_NFETRUSTSTORE", QFile::encodeName(RaizConfiavelTeste()));
        ambiente("IVELO_NFEAUTHORIZERTRUSTSTORE", QFile::encodeName(RaizAutorizadorTeste()));
        Local->DiretorioTemp = pasta.filePath(QStringLiteral("Temp")) + QLatin1Char('/');
        // The portal keeps what it receives and serves it back by the uploaded name.
        portal.setHandler([this](const fakes::HttpRequestRecord& r) {
            if (r.method == "POST" && r.path == QLatin1String("/adm/Upload.aspx")) {
                guardados[QStringLiteral("/ArquivosAnexados/Dexmora/") +
                          r.part("nmArquivo")->text()] = r.part("File")->data;
                return FakeResponse::text("OK");
            }
            if (r.method == "GET" && guardados.contains(r.path))
                return FakeResponse::text(guardados.value(r.path));
            return FakeResponse::withStatus(404);
        });
        // The receiving shop, found by its CNPJ; its clerk imports the notes
        // (the import screen's operation) and confirms receipts.
        concede({100000015, 100000040});
        idLoja = criaLoja(QStringLiteral("LOJA CENTRO"));
        const int pj =
                criaFornecedor(QStringLiteral("OTICA TESTE"), QStringLiteral("44555666000199"));
        exec(QStringLiteral("UPDATE tbgLoja SET idPessoaJuridica = :p WHERE idLoja = :l"),
             {{QStringLiteral("p"), pj}, {QStringLiteral("l"), idLoja}});
        // The emitter's city, by its IBGE code.
        exec(QStringLiteral("INSERT INTO tbgCidade (nmCidade, idEstado, cdCidade) VALUES ('SÃO "
                            "PAULO', 35, 3550308)"));
    }
    QString arquivo(const QString& nome, const QByteArray& dados) {
        const QString p = pasta.filePath(nome);
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(dados);
        return p;
    }
    // Imports the file through the screen, confirming with the given import type.
    void importa(TfrmControleNFe& form, const QString& caminho, int tipo = 0) {
        dialogs->input(caminho);
        dialogs->onModal(QStringLiteral("frmVisualizaXML"), [tipo](QDialog& d) {
            static_cast<TfrmVisualizaXML&>(d).cmbTipoImportacao->setCurrentIndex(tipo);
            return int(mrOk);
        });
        form.ImportarXML();
    }

    QHash<QString, QByteArray> guardados;
    int idLoja = 0;
};

namespace {

// The infNFe element of a note's XML text.
QByteArray elementoInfNFe(const QByteArray& xml) {
    const qsizetype inicio = xml.indexOf("<infNFe");
    const qsizetype fim = xml.indexOf("</infNFe>") + 9;
    return xml.mid(inicio, fim - inicio);
}

// A signed note with a forged infNFe (500 units of the same frame) put in
// before or after the signed one, in no namespace or in another.
QByteArray comInfNFeForjado(const NFeTeste& nota, const QByteArray& abertura, bool depois) {
    NFeTeste forjada = nota;
    forjada.itens[0].qCom = QStringLiteral("500.0000");
    QByteArray f = elementoInfNFe(forjada.xml());
    f.replace("<infNFe ", "<" + abertura + " ");
    if (abertura.contains(':'))
        f.replace("</infNFe>", "</" + abertura.left(abertura.indexOf(' ')) + ">");
    QByteArray x = nota.assinada();
    if (depois) return x.insert(x.indexOf("</infNFe>") + 9, f);
    return x.insert(x.indexOf("<infNFe"), f);
}

} // namespace

TEST_F(NFeFornecedorTest,
       NoForgedOrUnauthenticatedNoteReachesSuppliersOrStockAndTheGenuineOneComesInOnce) {
    NFeTeste boa;
    NFeTeste outra;
    outra.nNF = QStringLiteral("999");
    auto variante = [&boa](auto muda) {
        NFeTeste n = boa;
        muda(n);
        return n.assinada();
    };
    struct Caso {
        const char* nome;
        QByteArray xml;
        const char* motivo; // part of the refusal shown
    };
    const Caso casos[] = {
            {"infNFe without namespace before the signed one",
             comInfNFeForjado(boa, "infNFe xmlns=\"\"", false), "mais de um elemento infNFe"},
            {"infNFe of another namespace before the signed one",
             comInfNFeForjado(boa, "f:infNFe xmlns:f=\"urn:forjado\"", false),
             "mais de um elemento infNFe"},
            {"infNFe after the signed one", comInfNFeForjado(boa, "infNFe xmlns=\"\"", true),
             "mais de um elemento infNFe"},
            {"two signatures",
             [&] {
                 QByteArray x = boa.assinada();
                 const qsizetype i = x.indexOf("<Signature");
                 const QByteArray assinatura = x.mid(i, x.indexOf("</Signature>") + 12 - i);
                 return x.insert(i, assinatura);
             }(),
             "mais de uma assinatura"},
            {"XPath transform that selects nothing",
             variante([](NFeTeste& n) {
                 n.transformacaoXPath = true;
             }).replace("<qCom>2.0000</qCom>", "<qCom>900.0000</qCom>"),
             "não permite"},
            {"quantity changed after signing",
             boa.assinada().replace("<qCom>2.0000</qCom>", "<qCom>900.0000</qCom>"), "não confere"},
            {"self-signed certificate",
             variante([](NFeTeste& n) { n.signatario = SignatarioTeste::AutoAssinado; }),
             "autoridade confiável"},
            {"expired certificate",
             variante([](NFeTeste& n) { n.signatario = SignatarioTeste::Vencido; }),
             "não era válido na data"},
            {"certificate of another CNPJ",
             variante([](NFeTeste& n) { n.signatario = SignatarioTeste::OutroCnpj; }),
             "de outra empresa"},
            {"unknown root",
             variante([](NFeTeste& n) { n.signatario = SignatarioTeste::RaizDesconhecida; }),
             "autoridade confiável"},
            {"protocol of another note",
             variante([&outra](NFeTeste& n) { n.chaveProtocolo = outra.chave(); }),
             "não é o desta NF-e"},
            {"protocol of another signature",
             [&] {
                 QByteArray x = boa.assinada();
                 const qsizetype i = x.indexOf("<digVal>") + 8;
                 return x.replace(i, x.indexOf("</digVal>") - i, "AAAAAAAAAAAAAAAAAAAAAAAAAAA=");
             }(),
             "não é o desta NF-e"},
            {"protocol that did not authorise",
             variante([](NFeTeste& n) { n.cStat = QStringLiteral("110"); }), "não foi autorizada"},
            {"no protocol", AssinaNFeTeste(boa.xml(), QStringLiteral("NFe") + boa.chave()),
             "protocolo de autorização"},
            {"homologation note", variante([](NFeTeste& n) { n.tpAmb = QStringLiteral("2"); }),
             "homologação"},
            {"unsigned", boa.semAssinatura(), "não está assinada"},
            // The protocol's own signature: the authoriser's, over the protocol, after infProt.
            {"protocol changed after the authoriser signed it",
             variante([](NFeTeste& n) { n.autorizador = AutorizadorTeste::Autorizador; })
                     .replace("<xMotivo>Autorizado o uso da NF-e</xMotivo>",
                              "<xMotivo>Autorizado o uso da NF-e!</xMotivo>"),
             "protocolo de autorização da NF-e não pôde ser autenticado"},
            {"protocol signed by an authority nobody trusts",
             variante([](NFeTeste& n) { n.autorizador = AutorizadorTeste::Desconhecido; }),
             "protocolo de autorização da NF-e não pôde ser autenticado"},
            {"a signature in the protocol before infProt",
             [&] {
                 QByteArray x = variante(
                         [](NFeTeste& n) { n.autorizador = AutorizadorTeste::Autorizador; });
                 const qsizetype i = x.lastIndexOf("<Signature xmlns");
                 const QByteArray assinatura = x.mid(i, x.indexOf("</Signature>", i) + 12 - i);
                 x.remove(i, assinatura.size());
                 return x.insert(x.indexOf("<infProt"), assinatura);
             }(),
             "mais de uma assinatura"},
            {"a third signature beside the note and the protocol",
             [&] {
                 QByteArray x = variante(
                         [](NFeTeste& n) { n.autorizador = AutorizadorTeste::Autorizador; });
                 const qsizetype i = x.lastIndexOf("<Signature xmlns");
                 const QByteArray assinatura = x.mid(i, x.indexOf("</Signature>", i) + 12 - i);
                 return x.insert(x.indexOf("</nfeProc>"), assinatura);
             }(),
             "mais de uma assinatura"},
            {"the note's signature moved into the protocol",
             [&] {
                 QByteArray x = boa.assinada();
                 const qsizetype i = x.indexOf("<Signature");
                 const QByteArray assinatura = x.mid(i, x.indexOf("</Signature>", i) + 12 - i);
                 x.remove(i, assinatura.size());
                 return x.insert(x.indexOf("</protNFe>"), assinatura);
             }(),
             "não está assinada"},
            {"a second reference in the protocol's signature",
             [&] {
                 QByteArray x = variante(
                         [](NFeTeste& n) { n.autorizador = AutorizadorTeste::Autorizador; });
                 const qsizetype assinatura = x.lastIndexOf("<Signature xmlns");
                 const qsizetype i = x.indexOf("<Reference", assinatura);
                 const QByteArray referencia = x.mid(i, x.indexOf("</Reference>", i) + 12 - i);
                 return x.insert(i, referencia);
             }(),
             "referência"},
    };
    auto contagens = [this] {
        return QList<int>{contaLinhas(QStringLiteral("fisNotaFiscal")),
                          contaLinhas(QStringLiteral("tbgPessoa")),
                          contaLinhas(QStringLiteral("tbgPessoaJuridica")),
                          contaLinhas(QStringLiteral("estMovimento")),
                          contaLinhas(QStringLiteral("estProdutoLoja"))};
    };
    const QList<int> antes = contagens();
    TfrmControleNFe form;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_FALSE(c.xml.isEmpty());
        dialogs->input(arquivo(QStringLiteral("hostil.xml"), c.xml));
        dialogs->answer(mrOk, QString::fromUtf8(c.motivo));
        form.ImportarXML();
        dialogs->verifyConsumed();
        EXPECT_EQ(contagens(), antes);
        EXPECT_EQ(portal.requestCount(), 0);
    }

    // The genuine note comes in once.
    const QString caminho = arquivo(QStringLiteral("genuina.xml"), boa.assinada());
    const qsizetype mensagens = dialogs->texts().size();
    importa(form, caminho);
    ASSERT_EQ(dialogs->texts().size(), mensagens)
            << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(contaLinhas(QStringLiteral("fisNotaFiscal")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT flCadeiaVerificada FROM fisNotaFiscal")).toInt(), 1);
    dialogs->input(caminho);
    dialogs->answer(mrOk, QStringLiteral("A nota selecionada já foi importada!"));
    form.ImportarXML();
    dialogs->verifyConsumed();
    EXPECT_EQ(contaLinhas(QStringLiteral("fisNotaFiscal")), 1);
}

TEST_F(NFeFornecedorTest, WithoutATrustStoreOnlyAHolderOfTheRightImportsAndTheDecisionIsKept) {
    ambiente("IVELO_NFETRUSTSTORE", QByteArray());
    NFeTeste nota;
    const QString caminho = arquivo(QStringLiteral("n.xml"), nota.assinada());
    TfrmControleNFe form;
    logaCom({});
    dialogs->input(caminho);
    dialogs->answer(mrOk,
                    QStringLiteral("cadeia de certificação da assinatura não foi verificada"));
    form.ImportarXML();
    dialogs->verifyConsumed();
    EXPECT_EQ(contaLinhas(QStringLiteral("fisNotaFiscal")), 0);

    logaCom({100000015, TfrmControleNFe::OpImportarSemCadeia});
    dialogs->input(caminho);
    dialogs->answer(mrNo, QStringLiteral("Deseja importar a nota mesmo assim?"));
    form.ImportarXML();
    dialogs->verifyConsumed();
    EXPECT_EQ(contaLinhas(QStringLiteral("fisNotaFiscal")), 0);

    dialogs->answer(mrYes, QStringLiteral("Deseja importar a nota mesmo assim?"));
    importa(form, caminho);
    EXPECT_EQ(contaLinhas(QStringLiteral("fisNotaFiscal")), 1);
    const db::ResultSet r = conn().execute(
            QStringLiteral("SELECT flCadeiaVerificada, idUsuarioCadeia FROM fisNotaFiscal"));
    EXPECT_EQ(r.cell(0, 0).toInt(), 0);
    EXPECT_EQ(r.cell(0, 1).toInt(), Local->idUsuario);

    // The procedure asks the right of the user the note names, whatever the caller says.
    const int semDireito = criaUsuario(QStringLiteral("SEM DIREITO"));
    db::StoredProc sp(&conn(), QStringLiteral("SPIfisNotaFiscal"));
    sp.ParamByName(QStringLiteral("@flCadeiaVerificada")).Value = 0;
    sp.ParamByName(QStringLiteral("@idUsuarioCadeia")).Value = semDireito;
    sp.ParamByName(QStringLiteral("@chNota")).Value = QStringLiteral("outra");
    EXPECT_ANY_THROW(sp.ExecProc());
    EXPECT_EQ(contaLinhas(QStringLiteral("fisNotaFiscal")), 1);
}

TEST_F(NFeFornecedorTest, ImportKeepsTheSignedFileUnderItsKeyAndRecordsTheNote) {
    NFeTeste nota;
    const QString caminho = arquivo(QStringLiteral("nota do fornecedor.xml"), nota.assinada());
    TfrmControleNFe form;
    importa(form, caminho, 1);
    ASSERT_TRUE(dialogs->texts().isEmpty())
            << dialogs->texts().join(QLatin1Char('|')).toStdString();

    const QList<fakes::HttpRequestRecord> envios = portal.requests();
    ASSERT_EQ(envios.size(), 1);
    EXPECT_EQ(envios[0].part("nmArquivo")->text(), nota.chave() + QStringLiteral(".xml"))
            << "named by the key, not the local name";
    EXPECT_EQ(envios[0].part("File")->data, nota.assinada());
    EXPECT_EQ(envios[0].header("Authorization"),
              "Basic " + QByteArray("portal-notas:segredo-do-portal").toBase64());

    const int idNota = scalar(QStringLiteral("SELECT idNota FROM fisNotaFiscal WHERE chNota = :c"),
                              {{QStringLiteral("c"), nota.chave()}})
                               .toInt();
    ASSERT_GT(idNota, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT flPersonalizada FROM fisNotaFiscal WHERE idNota = :n"),
                     {{QStringLiteral("n"), idNota}})
                      .toInt(),
              1);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT vlFrete FROM fisNotaFiscal WHERE idNota = :n"),
                       {{QStringLiteral("n"), idNota}})
                        .isNull());
    EXPECT_TRUE(
            scalar(QStringLiteral("SELECT dsInfAdicionais FROM fisNotaFiscal WHERE idNota = :n"),
                   {{QStringLiteral("n"), idNota}})
                    .isNull());
    EXPECT_EQ(scalar(QStringLiteral("SELECT dsHistorico FROM fisHistoricoNotaFiscal WHERE idNota = "
                                    ":n AND idTipoHistorico = 1"),
                     {{QStringLiteral("n"), idNota}})
                      .toString(),
              QStringLiteral("Importação 'Personalizada' do arquivo XML realizada com sucesso!"));
    // The new supplier's CEP keeps its leading zero.
    EXPECT_EQ(scalar(QStringLiteral("SELECT E.cdCEP FROM fisNotaFiscal N JOIN tbgPessoa P ON "
                                    "P.idPessoa = N.idEmitente "
                                    "JOIN tbgLogradouro E ON E.idLogradouro = P.idLogradouro WHERE "
                                    "N.idNota = :n"),
                     {{QStringLiteral("n"), idNota}})
                      .toString(),
              QStringLiteral("01310100"));
    EXPECT_EQ(form.lsvNotas->topLevelItemCount(), 1);

    // The same file again is refused; so is a file whose content was changed.
    dialogs->input(caminho);
    dialogs->answer(mrOk, QStringLiteral("A nota selecionada já foi importada!"));
    form.ImportarXML();
    NFeTeste outra;
    outra.nNF = QStringLiteral("555");
    QByteArray alterada = outra.assinada();
    alterada.replace("<xProd>ARMACAO A</xProd>", "<xProd>ARMACAO B</xProd>");
    dialogs->input(arquivo(QStringLiteral("alterada.xml"), alterada));
    dialogs->answer(mrOk, QStringLiteral("assinatura digital da NF-e não confere"));
    form.ImportarXML();
    EXPECT_EQ(portal.requests().size(), 1) << "a refused note is never uploaded";
    EXPECT_EQ(contaLinhas(QStringLiteral("fisNotaFiscal")), 1);

    // The search finds the first row as well.
    form.edtBusca->setText(QStringLiteral("1234"));
    form.lsvNotas->setCurrentItem(nullptr);
    form.Busca();
    ASSERT_NE(form.lsvNotas->currentItem(), nullptr);
    EXPECT_EQ(form.lsvNotas->currentItem()->text(TfrmControleNFe::colNota), QStringLiteral("1234"));
}

TEST_F(NFeFornecedorTest, LocalCopyPathsAreOnlyMadeFromValidKeys) {
    TfrmControleNFe form;
    NFeTeste nota;
    EXPECT_EQ(form.CaminhoLocal(nota.chave()),
              Local->DiretorioTemp + nota.chave() + QStringLiteral(".xml"));
    NFeTeste errada;
    errada.digitoErrado = true;
    for (const QString& chave :
         {errada.chave(), QStringLiteral("../../etc/passwd"), nota.chave().left(43), QString()})
        EXPECT_THROW(form.CaminhoLocal(chave), std::exception) << chave.toStdString();
}

TEST_F(NFeFornecedorTest, ConfirmationBringsTheNoteIntoStockOnceAndRemovalTakesItBack) {
    NFeTeste nota;
    nota.itens = {{QStringLiteral("F-1"), QStringLiteral("7891234567895"),
                   QStringLiteral("ARMACAO A"), QStringLiteral("2.0000"), QStringLiteral("10.00")},
                  {QStringLiteral("F-2"), QStringLiteral("SEM GTIN"), QStringLiteral("LENTE B"),
                   QStringLiteral("3.0000"), QStringLiteral("5.50")},
                  // The same frame again on a row of its own: both rows reach the stock.
                  {QStringLiteral("F-1"), QStringLiteral("7891234567895"),
                   QStringLiteral("ARMACAO A"), QStringLiteral("4.0000"), QStringLiteral("10.00")}};
    TfrmControleNFe controle;
    importa(controle, arquivo(QStringLiteral("n.xml"), nota.assinada()), 1);
    ASSERT_TRUE(dialogs->texts().isEmpty())
            << dialogs->texts().join(QLatin1Char('|')).toStdString();
    const int idNota = scalar(QStringLiteral("SELECT idNota FROM fisNotaFiscal")).toInt();
    const int idFornecedor = scalar(QStringLiteral("SELECT idEmitente FROM fisNotaFiscal")).toInt();
    const int a = criaProduto({QStringLiteral("100"), QStringLiteral("ARMACAO DA CASA")});
    const int b = criaProduto({QStringLiteral("200"), QStringLiteral("LENTE DA CASA")});
    criaEstoque(a, idLoja, 5);
    // The supplier's code of A is remembered from an earlier note.
    exec(QStringLiteral("INSERT INTO tbgProdutoFornecedor (idProduto, idFornecedor, "
                        "cdProdutoFornecedor, cEAN) VALUES (:p, :f, 'F-1', '7891234567895')"),
         {{QStringLiteral("p"), a}, {QStringLiteral("f"), idFornecedor}});

    auto abre = [&](TfrmImportaXMLNFe& f, bool validado) {
        controle.MontaNota(idNota);
        controle.CarregarXML();
        f.Nota = controle.Nota;
        f.idNota = idNota;
        f.idLoja = idLoja;
        f.idFornecedor = idFornecedor;
        f.flPersonalizada = true;
        f.flValidado = validado;
        f.show();
    };
    {
        TfrmImportaXMLNFe f;
        abre(f, false);
        ASSERT_EQ(f.lsvProdutos->topLevelItemCount(), 3);
        EXPECT_EQ(f.lsvProdutos->topLevelItem(0)->text(TfrmImportaXMLNFe::colCod),
                  QStringLiteral("100"))
                << "matched by the remembered code";
        EXPECT_TRUE(f.lsvProdutos->topLevelItem(1)->text(TfrmImportaXMLNFe::colCod).isEmpty());
        dialogs->answer(mrOk, QStringLiteral("Informe o CFOP!"));
        f.Confirmar();
        f.EscolheCFOP(1);
        dialogs->answer(mrOk, QStringLiteral("Existem produtos não associados!"));
        f.Confirmar();
        // A search by code associates the first line still without a product, and is remembered.
        f.lsvProdutos->setCurrentItem(f.lsvProdutos->topLevelItem(0));
        EXPECT_TRUE(f.PesquisaProduto(QStringLiteral("200")));
        EXPECT_EQ(f.lsvProdutos->topLevelItem(1)->text(TfrmImportaXMLNFe::colCod),
                  QStringLiteral("200"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tbgProdutoFornecedor WHERE "
                                        "cdProdutoFornecedor = 'F-2' AND idProduto = :p"),
                         {{QStringLiteral("p"), b}})
                          .toInt(),
                  1);
        f.EscolheCFOP(1);
        dialogs->answer(mrOk, QStringLiteral("Associação concluída!"));
        f.Confirmar();
        EXPECT_EQ(f.ModalResult(), mrOk) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(estoque(a, idLoja).toInt(), 11);
    EXPECT_EQ(estoque(b, idLoja).toInt(), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT idTipoMovimento FROM estMovimento WHERE idNota = :n"),
                     {{QStringLiteral("n"), idNota}})
                      .toInt(),
              2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT C.cdCFOP FROM estMovimento M JOIN fisCFOP C ON "
                                    "C.idCFOP = M.idCFOP WHERE M.idNota = :n"),
                     {{QStringLiteral("n"), idNota}})
                      .toString(),
              QStringLiteral("2101"))
            << "the CFOP the lines carry";
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgTributacaoProduto")), 3);

    // Confirming again (a revision) replaces the movement: the stock is not added twice.
    {
        TfrmImportaXMLNFe f;
        abre(f, true);
        ASSERT_EQ(f.lsvProdutos->topLevelItemCount(), 3);
        EXPECT_EQ(f.lsvProdutos->topLevelItem(0)->text(TfrmImportaXMLNFe::colCFOP),
                  QStringLiteral("2101"));
        dialogs->answer(mrOk, QStringLiteral("Associação concluída!"));
        f.Confirmar();
        EXPECT_EQ(f.ModalResult(), mrOk) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(estoque(a, idLoja).toInt(), 11);
    EXPECT_EQ(estoque(b, idLoja).toInt(), 3);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgTributacaoProduto")), 3)
            << "tax rows are written once";
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM fisHistoricoNotaFiscal WHERE idNota = :n "
                                    "AND dsHistorico = 'Produtos Validados!'"),
                     {{QStringLiteral("n"), idNota}})
                      .toInt(),
              2);

    // Deleting the note takes back exactly what it added.
    controle.MontaNota(idNota);
    dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir ?"));
    controle.Excluir();
    EXPECT_EQ(estoque(a, idLoja).toInt(), 5);
    EXPECT_EQ(estoque(b, idLoja).toInt(), 0);
    EXPECT_EQ(contaLinhas(QStringLiteral("fisNotaFiscal")), 0);
}

TEST_F(NFeFornecedorTest, FractionalQuantityIsRefusedBeforeAnythingIsWritten) {
    NFeTeste nota;
    nota.itens = {{QStringLiteral("F-1"), QStringLiteral("SEM GTIN"), QStringLiteral("LIQUIDO"),
                   QStringLiteral("1.5000"), QStringLiteral("10.00")}};
    TfrmControleNFe controle;
    importa(controle, arquivo(QStringLiteral("n.xml"), nota.assinada()), 0);
    const int idNota = scalar(QStringLiteral("SELECT idNota FROM fisNotaFiscal")).toInt();
    const int idFornecedor = scalar(QStringLiteral("SELECT idEmitente FROM fisNotaFiscal")).toInt();
    const int a = criaProduto({QStringLiteral("100"), QStringLiteral("LIQUIDO DA CASA")});
    exec(QStringLiteral("INSERT INTO tbgProdutoFornecedor (idProduto, idFornecedor, "
                        "cdProdutoFornecedor) VALUES (:p, :f, 'F-1')"),
         {{QStringLiteral("p"), a}, {QStringLiteral("f"), idFornecedor}});
    controle.MontaNota(idNota);
    controle.CarregarXML();
    TfrmImportaXMLNFe f;
    f.Nota = controle.Nota;
    f.idNota = idNota;
    f.idLoja = idLoja;
    f.idFornecedor = idFornecedor;
    f.show();
    f.EscolheCFOP(0);
    dialogs->answer(mrOk, QStringLiteral("não é inteira"));
    f.Confirmar();
    EXPECT_EQ(contaLinhas(QStringLiteral("estMovimento")), 0);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgTributacaoProduto")), 0);
}

TEST_F(NFeFornecedorTest, AuthorisationNeedsItsOwnOperationAndAValidatedNote) {
    NFeTeste nota;
    TfrmControleNFe controle;
    importa(controle, arquivo(QStringLiteral("n.xml"), nota.assinada()), 0);
    const int idNota = scalar(QStringLiteral("SELECT idNota FROM fisNotaFiscal")).toInt();
    controle.MontaNota(idNota);

    logaCom({});
    dialogs->answer(mrOk, QStringLiteral("Você não tem permissão para autorizar o envio!"));
    controle.AutorizaEnvio();

    logaCom({TfrmControleNFe::OpAutorizarEnvio});
    dialogs->answer(mrOk, QStringLiteral("A importação selecionada ainda não foi validada!"));
    controle.AutorizaEnvio();

    const int p = criaProduto({QStringLiteral("100"), QStringLiteral("ARMACAO")});
    movimentaComoEstoquista(14, idLoja, {{p, 2}}, idNota);
    controle.MontaNota(idNota);
    controle.AutorizaEnvio();
    EXPECT_EQ(
            scalar(QStringLiteral("SELECT idUsuarioAutoriza FROM fisNotaFiscal WHERE idNota = :n"),
                   {{QStringLiteral("n"), idNota}})
                    .toInt(),
            Local->idUsuario);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM fisHistoricoNotaFiscal WHERE idNota = :n "
                                    "AND idTipoHistorico = 5 "
                                    "AND dsHistorico = 'Envio autorizado!'"),
                     {{QStringLiteral("n"), idNota}})
                      .toInt(),
              1);

    // Once the shop confirmed the receipt, the authorisation stays.
    exec(QStringLiteral("UPDATE fisNotaFiscal SET idUsuarioVerifica = :u"),
         {{QStringLiteral("u"), Local->idUsuario}});
    controle.chkConfirmadas->setChecked(true);
    controle.MontaNota(idNota);
    dialogs->answer(mrOk, QStringLiteral("Você não pode desautorizar esse envio!"));
    controle.AutorizaEnvio();
    EXPECT_FALSE(scalar(QStringLiteral("SELECT idUsuarioAutoriza FROM fisNotaFiscal")).isNull());
}

namespace {

ItemNFeTeste item(const char* codigo, const char* descricao, const char* qCom, const char* vUnCom,
                  const char* vProd) {
    return {QString::fromUtf8(codigo), QStringLiteral("SEM GTIN"), QString::fromUtf8(descricao),
            QString::fromUtf8(qCom),   QString::fromUtf8(vUnCom),  QString::fromUtf8(vProd)};
}

} // namespace

// Notes as suppliers' programs really make them: the protocol signed by its
// tax authority, unit values with four and ten decimals, large quantities,
// lines each rounded to the cent, accented names, an alphanumeric CNPJ. Each
// is imported, confirmed into the shop's stock, kept with its exact values
// and printed with them.
TEST_F(NFeFornecedorTest, GenuineNotesImportConfirmIntoStockAndPrintWithTheirValues) {
    struct Caso {
        const char* nome;
        NFeTeste nota;
        int tipo;                // 0 Normal (the shop confirms the receipt), 1 Personalizada
        QStringList quantidades; // as the DANFE prints them
        QStringList unitarios;
        QStringList totais;
        const char* vProd; // the lines' total, as the note gives it
    };
    auto nota = [](const char* numero, QList<ItemNFeTeste> itens, auto muda) {
        NFeTeste n;
        n.nNF = QString::fromUtf8(numero);
        n.itens = std::move(itens);
        muda(n);
        return n;
    };
    const auto nada = [](NFeTeste&) {};
    const Caso casos[] = {
            // 2 x 16,6667 = 33,3334: each line 33,33, the note 99,99 (not 100,00).
            {"three lines of a four-decimal price, protocol signed by the authoriser",
             nota("501",
                  {item("F-1", "ARMACAO A", "2.0000", "16.6667", "33.33"),
                   item("F-2", "ARMACAO B", "2.0000", "16.6667", "33.33"),
                   item("F-3", "ARMACAO C", "2.0000", "16.6667", "33.33")},
                  [](NFeTeste& n) { n.autorizador = AutorizadorTeste::Autorizador; }),
             1,
             {QStringLiteral("2,00"), QStringLiteral("2,00"), QStringLiteral("2,00")},
             {QStringLiteral("16,6667"), QStringLiteral("16,6667"), QStringLiteral("16,6667")},
             {QStringLiteral("33,33"), QStringLiteral("33,33"), QStringLiteral("33,33")},
             "99.99"},
            // 250.000 x 0,0123456789 = 3.086,419725 (not 3.075,00 at four
            // decimals); 3 x 33,3333333333 = 99,9999999999.
            {"ten-decimal unit values and a large quantity, received by the shop",
             nota("502",
                  {item("F-4", "PARAFUSO DE HASTE", "250000.0000", "0.0123456789", "3086.42"),
                   item("F-5", "LENTE MULTIFOCAL", "3.0000", "33.3333333333", "100.00")},
                  nada),
             0,
             {QStringLiteral("250.000,00"), QStringLiteral("3,00")},
             {QStringLiteral("0,0123456789"), QStringLiteral("33,3333333333")},
             {QStringLiteral("3.086,42"), QStringLiteral("100,00")},
             "3186.42"},
            // 0,005 + 0,005 + 2,3331 = 2,3431 at once, but 0,01 + 0,01 + 2,33 = 2,35 line by line.
            {"lines whose rounding matters, accented names",
             nota("503",
                  {item("F-6", "ARMAÇÃO ACETATO ÂMBAR", "1.0000", "0.005", "0.01"),
                   item("F-7", "LENTE ÓPTICA", "1.0000", "0.005", "0.01"),
                   item("F-8", "ESTOJO DE VERÃO", "7.0000", "0.3333", "2.33")},
                  [](NFeTeste& n) {
                      // Another branch of the same company: a supplier of its own.
                      n.cnpjEmitente = QStringLiteral("11222333000262");
                      n.xNomeEmitente = QStringLiteral("ÓTICAS SÃO JOÃO DISTRIBUIDORA LTDA");
                  }),
             1,
             {QStringLiteral("1,00"), QStringLiteral("1,00"), QStringLiteral("7,00")},
             {QStringLiteral("0,005"), QStringLiteral("0,005"), QStringLiteral("0,3333")},
             {QStringLiteral("0,01"), QStringLiteral("0,01"), QStringLiteral("2,33")},
             "2.35"},
            {"a supplier with an alphanumeric CNPJ",
             nota("504", {item("F-9", "ARMACAO TITANIO", "4.0000", "12.3456", "49.38")},
                  [](NFeTeste& n) {
                      n.cnpjEmitente = QStringLiteral("12ABC34501DE35");
                      n.signatario = SignatarioTeste::EmitenteAlfanumerico;
                      n.autorizador = AutorizadorTeste::Autorizador;
                  }),
             1,
             {QStringLiteral("4,00")},
             {QStringLiteral("12,3456")},
             {QStringLiteral("49,38")},
             "49.38"},
    };
    TfrmControleNFe controle;
    int codigo = 1000;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QByteArray xml = c.nota.assinada();
        ASSERT_FALSE(xml.isEmpty());
        const VerificacaoNFe v = VerificaNFe(xml, RaizConfiavelTeste(), RaizAutorizadorTeste());
        ASSERT_TRUE(v.valida) << v.motivo.toStdString();
        EXPECT_EQ(v.protocoloVerificado, c.nota.autorizador == AutorizadorTeste::Autorizador);

        // Imported: the note with its supplier, registered from the emitter as the note names it.
        const qsizetype mensagens = dialogs->texts().size();
        importa(controle, arquivo(QStringLiteral("genuina.xml"), xml), c.tipo);
        ASSERT_EQ(dialogs->texts().size(), mensagens)
                << dialogs->texts().join(QLatin1Char('|')).toStdString();
        const int idNota =
                scalar(QStringLiteral("SELECT idNota FROM fisNotaFiscal WHERE chNota = :c"),
                       {{QStringLiteral("c"), c.nota.chave()}})
                        .toInt();
        ASSERT_GT(idNota, 0);
        const int idFornecedor =
                scalar(QStringLiteral("SELECT idEmitente FROM fisNotaFiscal WHERE idNota = :n"),
                       {{QStringLiteral("n"), idNota}})
                        .toInt();
        const db::ResultSet emitente = conn().execute(
                QStringLiteral(
                        "SELECT cdCNPJ, nmRazaoSocial FROM tbgPessoaJuridica WHERE idPessoa = :p"),
                [&] {
                    db::Params p;
                    p.ParamByName(QStringLiteral("p")).Value = idFornecedor;
                    return p;
                }());
        ASSERT_EQ(emitente.rowCount(), 1);
        EXPECT_EQ(emitente.cell(0, 0).toString(), c.nota.cnpjEmitente);
        EXPECT_EQ(emitente.cell(0, 1).toString(), c.nota.xNomeEmitente);
        controle.MontaNota(idNota);
        ASSERT_NE(controle.lsvNotas->currentItem(), nullptr);
        EXPECT_EQ(controle.lsvNotas->currentItem()->text(TfrmControleNFe::colCNPJ),
                  TGeral::FormataCNPJ(c.nota.cnpjEmitente));

        // Each item a product of ours, its supplier code remembered.
        QList<int> produtos;
        for (const ItemNFeTeste& i : c.nota.itens) {
            const int p = criaProduto({QString::number(++codigo), i.xProd});
            exec(QStringLiteral("INSERT INTO tbgProdutoFornecedor (idProduto, idFornecedor, "
                                "cdProdutoFornecedor, cEAN) VALUES (:p, :f, :c, 'SEM GTIN')"),
                 {{QStringLiteral("p"), p},
                  {QStringLiteral("f"), idFornecedor},
                  {QStringLiteral("c"), i.cProd}});
            produtos << p;
        }

        // Confirmed: the lines shown with the note's values add up to its vProd.
        controle.CarregarXML();
        {
            TfrmImportaXMLNFe f;
            f.Nota = controle.Nota;
            f.idNota = idNota;
            f.idLoja = idLoja;
            f.idFornecedor = idFornecedor;
            f.flPersonalizada = c.tipo == 1;
            f.show();
            ASSERT_EQ(f.lsvProdutos->topLevelItemCount(), c.nota.itens.size());
            for (int r = 0; r < f.lsvProdutos->topLevelItemCount(); ++r) {
                EXPECT_EQ(f.lsvProdutos->topLevelItem(r)->text(TfrmImportaXMLNFe::colVlU),
                          c.unitarios.at(r));
                EXPECT_EQ(f.lsvProdutos->topLevelItem(r)->text(TfrmImportaXMLNFe::colVlT),
                          c.totais.at(r));
            }
            Currency vProd;
            Currency::parse(QString::fromUtf8(c.vProd), vProd);
            EXPECT_EQ(f.Total(), vProd);
            f.EscolheCFOP(1);
            dialogs->answer(mrOk, QStringLiteral("Associação concluída!"));
            f.Confirmar();
            ASSERT_EQ(f.ModalResult(), mrOk)
                    << dialogs->texts().join(QLatin1Char('|')).toStdString();
            dialogs->verifyConsumed();
        }
        if (c.tipo == 0) {
            // The shop receives it: its lines enter the shop's stock.
            const notafornecedor::Agente agente{Local->idUsuario, QDateTime::currentDateTime()};
            ASSERT_TRUE(notafornecedor::AutorizaEnvio(conn(), agente, idNota).ok);
            QList<notafornecedor::Recebido> recebidos;
            for (int k = 0; k < produtos.size(); ++k)
                recebidos << notafornecedor::Recebido{
                        produtos.at(k),
                        Currency::fromVariant(c.nota.itens.at(k).qCom).raw() / Currency::Scale,
                        c.nota.itens.at(k).xProd};
            const qint64 idMovimento =
                    scalar(QStringLiteral("SELECT idMovimento FROM estMovimento WHERE idNota = :n"),
                           {{QStringLiteral("n"), idNota}})
                            .toLongLong();
            const notafornecedor::Resultado r = notafornecedor::ConfirmaRecebimento(
                    conn(), agente, idNota, idMovimento, idLoja, recebidos);
            ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
        }
        // In stock, with every decimal of the unit values kept.
        for (int k = 0; k < produtos.size(); ++k) {
            const ItemNFeTeste& i = c.nota.itens.at(k);
            EXPECT_EQ(estoque(produtos.at(k), idLoja).toLongLong(),
                      Currency::fromVariant(i.qCom).raw() / Currency::Scale)
                    << i.cProd.toStdString();
            ValorUnitario esperado;
            ASSERT_TRUE(ValorUnitario::parse(i.vUnCom, esperado));
            const Binds chave{{QStringLiteral("p"), produtos.at(k)}, {QStringLiteral("n"), idNota}};
            EXPECT_EQ(ValorUnitario::fromVariant(
                              scalar(QStringLiteral("SELECT MP.vlProduto FROM estMovimentoProduto "
                                                    "MP JOIN estMovimento M "
                                                    "ON M.idMovimento = MP.idMovimento WHERE "
                                                    "MP.idProduto = :p AND M.idNota = :n"),
                                     chave))
                              .toPlainString(),
                      esperado.toPlainString());
            EXPECT_EQ(ValorUnitario::fromVariant(
                              scalar(QStringLiteral("SELECT vlBruto FROM tbgTributacaoProduto "
                                                    "WHERE idProduto = :p AND idNota = :n"),
                                     chave))
                              .toPlainString(),
                      esperado.toPlainString());
        }
        EXPECT_EQ(
                scalar(QStringLiteral("SELECT idTipoMovimento FROM estMovimento WHERE idNota = :n"),
                       {{QStringLiteral("n"), idNota}})
                        .toInt(),
                2);

        // Printed with the decimals the note carries, each line multiplying to its total.
        TDanfe danfe(controle.Nota);
        const report::Document& doc = danfe.Relatorio().prepare();
        EXPECT_EQ(rt::texts(doc, QStringLiteral("qCom")), c.quantidades);
        EXPECT_EQ(rt::texts(doc, QStringLiteral("vUnCom")), c.unitarios);
        EXPECT_EQ(rt::texts(doc, QStringLiteral("vProd")).mid(1), c.totais)
                << "the first is the note's total";
        for (const auto& achado : rt::items(doc, QStringLiteral("vUnCom")))
            EXPECT_EQ(achado.item->lines.size(), 1) << "one line each";

        // The shop's receipt report prints its lines the same way, and adds
        // them up to the note's vProd.
        TfrmVisualizaProdutos recibo;
        recibo.idNota = idNota;
        QStringList quantidades, unitarios, totais, total;
        int linhasPorValor = 0;
        dialogs->onModal(QStringLiteral("report::PreviewDialog"), [&](QDialog&) {
            const report::Document& d = recibo.frxReport.document();
            quantidades = rt::texts(d, QStringLiteral("qtProduto"));
            unitarios = rt::texts(d, QStringLiteral("vlProduto"));
            totais = rt::texts(d, QStringLiteral("vlTotal"));
            total = rt::texts(d, QStringLiteral("vlTotalNota"));
            for (const auto& achado : rt::items(d, QStringLiteral("vlProduto")))
                linhasPorValor = std::max<int>(linhasPorValor, achado.item->lines.size());
            return int(mrCancel);
        });
        recibo.MontaRelatorio();
        EXPECT_EQ(quantidades, c.quantidades);
        EXPECT_EQ(unitarios, c.unitarios);
        EXPECT_EQ(totais, c.totais);
        Currency vProd;
        Currency::parse(QString::fromUtf8(c.vProd), vProd);
        EXPECT_EQ(total, QStringList{QStringLiteral("R$ ") +
                                     ValorUnitario::fromCurrency(vProd).formatado()});
        EXPECT_EQ(linhasPorValor, 1) << "each unit value on one line";
    }
}

// Emitters round their items their own way: half to even, truncating, half
// up. The note's own item totals stand (each within a cent of quantity ×
// unit value, as the authority accepts them), add up to its vProd and are
// what the screen and the receipt report show; an item further off is named.
TEST_F(NFeFornecedorTest, TheNotesOwnItemTotalsStandWithinTheAuthoritysTolerance) {
    struct Caso {
        const char* nome;
        QList<ItemNFeTeste> itens;
        QStringList totais; // as the screen and the report show them
        const char* vProd;
        const char* recusa; // empty: confirmed
    };
    QList<ItemNFeTeste> quarenta;
    for (int i = 0; i < 40; ++i)
        quarenta << item(QByteArray("P-" + QByteArray::number(i)).constData(), "LENTE PAR",
                         "3.0000", "151.355", "454.06");
    const Caso casos[] = {
            {"half to even: 3 × 151,355 = 454,065 written 454,06",
             {item("E-1", "ARMACAO PAR", "3.0000", "151.355", "454.06")},
             {QStringLiteral("454,06")},
             "454.06",
             ""},
            {"truncated: 3 × 2,3456 = 7,0368 written 7,03",
             {item("T-1", "ESTOJO TRUNCADO", "3.0000", "2.3456", "7.03")},
             {QStringLiteral("7,03")},
             "7.03",
             ""},
            {"half up: 1 × 2,345 written 2,35, beside one half to even",
             {item("U-1", "CORDAO", "1.0000", "2.345", "2.35"),
              item("U-2", "FLANELA", "1.0000", "2.345", "2.34")},
             {QStringLiteral("2,35"), QStringLiteral("2,34")},
             "4.69",
             ""},
            {"forty items rounded half to even add up to the note's total", quarenta,
             QStringList(40, QStringLiteral("454,06")), "18162.40", ""},
            {"an item two cents off quantity × unit value",
             {item("X-1", "ARMACAO CERTA", "1.0000", "5.00", "5.00"),
              item("X-2", "ARMACAO ERRADA", "2.0000", "10.00", "20.02")},
             {QStringLiteral("5,00"), QStringLiteral("20,02")},
             "25.02",
             "linha 2 (X-2 - ARMACAO ERRADA)"},
    };
    TfrmControleNFe controle;
    int codigo = 5000;
    int numero = 700;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        NFeTeste nota;
        nota.nNF = QString::number(++numero);
        nota.itens = c.itens;
        importa(controle, arquivo(QStringLiteral("arredondada.xml"), nota.assinada()), 1);
        const int idNota =
                scalar(QStringLiteral("SELECT idNota FROM fisNotaFiscal WHERE chNota = :c"),
                       {{QStringLiteral("c"), nota.chave()}})
                        .toInt();
        ASSERT_GT(idNota, 0);
        const int idFornecedor =
                scalar(QStringLiteral("SELECT idEmitente FROM fisNotaFiscal WHERE idNota = :n"),
                       {{QStringLiteral("n"), idNota}})
                        .toInt();
        for (const ItemNFeTeste& i : c.itens) {
            const int p = criaProduto({QString::number(++codigo), i.xProd});
            exec(QStringLiteral("INSERT INTO tbgProdutoFornecedor (idProduto, idFornecedor, "
                                "cdProdutoFornecedor, cEAN) VALUES (:p, :f, :c, 'SEM GTIN')"),
                 {{QStringLiteral("p"), p},
                  {QStringLiteral("f"), idFornecedor},
                  {QStringLiteral("c"), i.cProd}});
        }
        controle.MontaNota(idNota);
        controle.CarregarXML();
        Currency vProd;
        Currency::parse(QString::fromUtf8(c.vProd), vProd);
        {
            TfrmImportaXMLNFe f;
            f.Nota = controle.Nota;
            f.idNota = idNota;
            f.idLoja = idLoja;
            f.idFornecedor = idFornecedor;
            f.flPersonalizada = true;
            f.show();
            ASSERT_EQ(f.lsvProdutos->topLevelItemCount(), c.itens.size());
            QStringList totais;
            for (int r = 0; r < f.lsvProdutos->topLevelItemCount(); ++r)
                totais << f.lsvProdutos->topLevelItem(r)->text(TfrmImportaXMLNFe::colVlT);
            EXPECT_EQ(totais, c.totais);
            EXPECT_EQ(f.Total(), vProd);
            f.EscolheCFOP(1);
            if (*c.recusa) {
                dialogs->messages.clear();
                dialogs->allowUnscriptedMessages = true;
                f.Confirmar();
                dialogs->allowUnscriptedMessages = false;
                EXPECT_NE(f.ModalResult(), mrOk);
                EXPECT_TRUE(dialogs->texts()
                                    .join(QLatin1Char('|'))
                                    .contains(QString::fromUtf8(c.recusa)))
                        << dialogs->texts().join(QLatin1Char('|')).toStdString();
                EXPECT_EQ(scalar(QStringLiteral(
                                         "SELECT COUNT(*) FROM estMovimento WHERE idNota = :n"),
                                 {{QStringLiteral("n"), idNota}})
                                  .toInt(),
                          0);
                continue;
            }
            dialogs->answer(mrOk, QStringLiteral("Associação concluída!"));
            f.Confirmar();
            ASSERT_EQ(f.ModalResult(), mrOk)
                    << dialogs->texts().join(QLatin1Char('|')).toStdString();
            dialogs->verifyConsumed();
        }
        // The shop's receipt report prints the note's totals too.
        TfrmVisualizaProdutos recibo;
        recibo.idNota = idNota;
        QStringList totais, total;
        dialogs->onModal(QStringLiteral("report::PreviewDialog"), [&](QDialog&) {
            totais = rt::texts(recibo.frxReport.document(), QStringLiteral("vlTotal"));
            total = rt::texts(recibo.frxReport.document(), QStringLiteral("vlTotalNota"));
            return int(mrCancel);
        });
        recibo.MontaRelatorio();
        EXPECT_EQ(totais, c.totais);
        EXPECT_EQ(total, QStringList{QStringLiteral("R$ ") +
                                     ValorUnitario::fromCurrency(vProd).formatado()});
    }
}

// What cannot be confirmed is named: the line without a product, the totals
// that differ (both shown), a quantity the stock cannot hold; a failure while
// writing keeps its reason after "Associação falhou!".
TEST_F(NFeFornecedorTest, EveryRefusalOfAConfirmationNamesItsReason) {
    NFeTeste nota;
    nota.itens = {item("F-1", "ARMACAO A", "2.0000", "16.6667", "33.33"),
                  item("F-2", "LENTE B", "1.0000", "10.00", "10.00")};
    TfrmControleNFe controle;
    importa(controle, arquivo(QStringLiteral("n.xml"), nota.assinada()), 1);
    const int idNota = scalar(QStringLiteral("SELECT idNota FROM fisNotaFiscal")).toInt();
    const int idFornecedor = scalar(QStringLiteral("SELECT idEmitente FROM fisNotaFiscal")).toInt();
    const int a = criaProduto({QStringLiteral("100"), QStringLiteral("ARMACAO DA CASA")});
    exec(QStringLiteral("INSERT INTO tbgProdutoFornecedor (idProduto, idFornecedor, "
                        "cdProdutoFornecedor, cEAN) VALUES (:p, :f, 'F-1', 'SEM GTIN')"),
         {{QStringLiteral("p"), a}, {QStringLiteral("f"), idFornecedor}});
    const VerificacaoNFe v = VerificaNFe(nota.assinada(), RaizConfiavelTeste());
    ASSERT_TRUE(v.valida);
    const notafornecedor::NotaRegistrada registro{idNota, idLoja, idFornecedor, false, true};
    QList<notafornecedor::Linha> linhas = notafornecedor::Linhas(conn(), v.nota, registro);
    ASSERT_EQ(linhas.size(), 2);
    for (notafornecedor::Linha& l : linhas) l.cdCFOP = QStringLiteral("2101");

    QString motivo = notafornecedor::RecusaConfirmacao(v.nota, linhas);
    EXPECT_TRUE(motivo.startsWith(QStringLiteral("Existem produtos não associados!")))
            << motivo.toStdString();
    EXPECT_TRUE(motivo.contains(QStringLiteral("linha 2 (F-2 - LENTE B)"))) << motivo.toStdString();

    const int b = criaProduto({QStringLiteral("200"), QStringLiteral("LENTE DA CASA")});
    linhas[1].idProduto = b;
    linhas[1].cdProduto = QStringLiteral("200");
    linhas[1].cdReferencia = QStringLiteral("REF 200");
    linhas[1].dsProduto = QStringLiteral("LENTE DA CASA");
    linhas[1].valorUnitario = ValorUnitario::fromInt(11);
    motivo = notafornecedor::RecusaConfirmacao(v.nota, linhas);
    EXPECT_TRUE(motivo.startsWith(
            QStringLiteral("O valor total dos produtos não bate com o total presente na nota!")))
            << motivo.toStdString();
    EXPECT_TRUE(motivo.contains(QStringLiteral("R$ 44,33")) &&
                motivo.contains(QStringLiteral("R$ 43,33")))
            << motivo.toStdString();

    linhas[1].valorUnitario = ValorUnitario::fromInt(10);
    EXPECT_TRUE(notafornecedor::RecusaConfirmacao(v.nota, linhas).isEmpty());
    QList<notafornecedor::Linha> enormes = linhas;
    enormes[1].quantidade = Currency::fromInt(3000000000LL);
    enormes[1].valorUnitario = ValorUnitario();
    enormes[0].valorUnitario = ValorUnitario();
    NFeXml semValor = v.nota;
    semValor.vProd = Currency();
    motivo = notafornecedor::RecusaConfirmacao(semValor, enormes);
    EXPECT_TRUE(motivo.contains(QStringLiteral("LENTE B")) &&
                motivo.contains(QStringLiteral("não cabe no estoque")))
            << motivo.toStdString();

    // A write that fails inside the confirmation: nothing stays, and the reason is shown.
    const db::ProcRegistry::Entry original =
            *db::ProcRegistry::find(QStringLiteral("SPItbgTributacaoProduto"));
    db::ProcRegistry::add(original.name, original.params, [](db::ProcContext&) {
        throw db::DbError(db::ErrorKind::Other, QStringLiteral("falha provocada"));
    });
    TfrmImportaXMLNFe f;
    f.Nota = v.nota;
    f.idNota = idNota;
    f.idLoja = idLoja;
    f.idFornecedor = idFornecedor;
    f.flPersonalizada = true;
    f.show();
    f.Linhas = linhas;
    dialogs->answer(mrOk, QStringLiteral("Associação falhou!"));
    f.Confirmar();
    db::ProcRegistry::add(original.name, original.params, original.body);
    dialogs->verifyConsumed();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("falha provocada")))
            << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_NE(f.ModalResult(), mrOk);
    EXPECT_EQ(contaLinhas(QStringLiteral("estMovimento")), 0);
    EXPECT_EQ(contaLinhas(QStringLiteral("estMovimentoProduto")), 0);
}
