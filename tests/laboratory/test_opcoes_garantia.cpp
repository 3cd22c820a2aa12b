// The warranty request's "Opções": its three printouts for a small fixture
// and its fiscal document, the coupon's address from the fiscal cloud and a
// supplier note's XML from the portal (a fake over TLS), kept per user and
// checked against its key.
#include "AmbienteTeste.h"
#include "PosVendaTest.h"
#include "fakes/FakePortal.h"
#include "laboratory/aftersale/Garantias.h"
#include "laboratory/aftersale/ImpressosGarantia.h"
#include "laboratory/aftersale/OpcoesGarantia.h"
#include "laboratory/aftersale/ufrmCadSolicitacaoGarantia.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace Qt::StringLiterals;
using namespace garantias;

namespace {

const QString ChaveFornecedor = u"35260311222333000181550010000001231000001239"_s;

QByteArray xmlFornecedor() {
    QFile f(QDir(qEnvironmentVariable("IVELO_SOURCE_DIR"))
                    .filePath(u"tests/data/fiscal/nfe_fornecedor.xml"_s));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

QStringList textosImpressos(const report::Document& doc, const QString& nome) {
    QStringList out;
    for (const report::Page& p : doc.pages)
        for (const report::Item* i : p.findAll(nome)) out << i->text;
    return out;
}

TEST(ImpressosGarantiaTempo, ElapsedTimeInYearsMonthsAndDays) {
    struct Caso {
        QDate de, ate;
        const char16_t* esperado;
    };
    const Caso casos[] = {
            {QDate(2026, 3, 16), QDate(2026, 3, 16), u"menos de um dia"},
            {QDate(2026, 3, 15), QDate(2026, 3, 16), u"1 dia"},
            {QDate(2026, 3, 1), QDate(2026, 3, 16), u"15 dias"},
            {QDate(2026, 2, 16), QDate(2026, 3, 16), u"1 mês"},
            {QDate(2025, 1, 31), QDate(2026, 3, 1), u"1 ano, 1 mês e 1 dia"},
            {QDate(2024, 3, 16), QDate(2026, 3, 16), u"2 anos"},
            {QDate(2025, 12, 20), QDate(2026, 3, 16), u"2 meses e 24 dias"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(impressos::TempoDecorrido(c.de, c.ate), QString::fromUtf16(c.esperado))
                << c.de.toString(Qt::ISODate).toStdString();
}

TEST(DocumentoFiscalEndereco, OnlyAWholeHttpsAddressIsOpened) {
    struct Caso {
        QString resposta;
        bool abre;
    };
    const Caso casos[] = {
            {u"https://manager.example/danfe/9.pdf"_s, true},
            {u"  https://manager.example/danfe/9.pdf\r\n"_s, true},
            {u"http://manager.example/danfe/9.pdf"_s, false},
            {u"Erro ao gerar, veja http://manager.example"_s, false},
            {u"https://"_s, false},
            {u"https://usuario:senha@manager.example/x.pdf"_s, false},
            {u"javascript:alert(1)//https://x"_s, false},
            {u"file:///etc/passwd"_s, false},
            {u"Não foi possível gerar o danfe, tente novamente"_s, false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(docfiscal::EnderecoDocumento(c.resposta).has_value(), c.abre)
                << c.resposta.toStdString();
}

class OpcoesGarantia : public PosVendaTest {
protected:
    void SetUp() override {
        PosVendaTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(portal.ok()) << portal.error().toStdString();
        ambiente.define("IVELO_WEBSERVER", portal.baseUrl().toUtf8());
        ambiente.define("IVELO_EXTRACAFILE", fakes::FakePortal::caFile().toUtf8());
        ambiente.define("IVELO_NETTIMEOUT", "20");
        Local->DiretorioAnexos = portal.baseUrl() + u"/ArquivosAnexados/Dexmora/"_s;
        Local->PastaTemporaria = pastaUsuario.path() + u'/';
        logaCom({OpDocumentoFiscal});
        const int sul = regiao(u"SUL"_s);
        centro = loja(1, u"LOJA CENTRO"_s, sul);
        armacao = produto(u"A1"_s, u"ARMACAO ACETATO"_s);
        cliente = pessoa(u"MARIA CLIENTE"_s);
        idVenda = venda(501, centro, cliente);
        exec(u"UPDATE tbgVenda SET dtVenda = :d WHERE idVenda = :v"_s,
             {{u"d"_s, QDateTime(QDate(2025, 12, 20), QTime(9, 0))}, {u"v"_s, idVenda}});
        setClock(QDateTime(QDate(2026, 3, 16), QTime(10, 0)));
        opcoes = std::make_unique<TOpcoesGarantia>(&form);
        opcoes->Atual = [this] { return atual; };
        opcoes->AbreEndereco = [this](const QUrl& u) {
            abertos << u.toString();
            return true;
        };
        opcoes->MostraDanfe = [this](const NFeXml& n) { danfes << n.chave; };
    }
    int garantia(int idVenda, int idNota, const QString& obs = {}) {
        return novo(u"INSERT INTO comSolicitacaoGarantia (cdSolicitacao, idStatus, "
                    u"idTipoSolicitacao, idVenda, idNota, idProduto, idLoja, "
                    "idUsuario, dtRegistro, dsObservacaoGarantia) VALUES (77, 1, :t, :v, :n, :p, :l, :u, :d, :o) RETURNING idSolicitacao"_s,
                    {{u"t"_s, idVenda > 0 ? 1 : 2},
                     {u"v"_s, idVenda > 0 ? QVariant(idVenda) : QVariant()},
                     {u"n"_s, idNota > 0 ? QVariant(idNota) : QVariant()},
                     {u"p"_s, armacao},
                     {u"l"_s, centro},
                     {u"u"_s, Local->idUsuario},
                     {u"d"_s, QDateTime(QDate(2026, 3, 10), QTime(15, 0))},
                     {u"o"_s, obs.isEmpty() ? QVariant() : QVariant(obs)}})
                .toInt();
    }
    int nota(const QString& chave, bool manual) {
        return novo(u"INSERT INTO fisNotaFiscal (cdNota, idLoja, chNota, flManual) VALUES ('123', :l, :c, :m) RETURNING idNota"_s,
                    {{u"l"_s, centro}, {u"c"_s, chave}, {u"m"_s, manual ? 1 : 0}})
                .toInt();
    }

    fakes::FakePortal portal;
    AmbienteTeste ambiente;
    QTemporaryDir pastaUsuario;
    QWidget form;
    std::unique_ptr<TOpcoesGarantia> opcoes;
    std::optional<SolicitacaoAtual> atual;
    QStringList abertos, danfes;
    int centro = 0, armacao = 0, cliente = 0, idVenda = 0;
};

TEST_F(OpcoesGarantia, TheMenuGetsItsFourItemsFirst) {
    QMenu menu;
    menu.addSeparator();
    menu.addAction(u"Abrir Venda"_s);
    opcoes->AdicionaA(&menu);
    QStringList textos;
    for (QAction* a : menu.actions()) textos << a->text();
    EXPECT_EQ(textos, (QStringList{u"Comprovante Solicitação"_s, u"Envio para Assistência"_s,
                                   u"Comprovante de Fornecimento de Garantia"_s, u"Doc. Fiscal"_s,
                                   QString(), u"Abrir Venda"_s}));
    EXPECT_EQ(TGeral::Tag(opcoes->actDocFiscal), OpDocumentoFiscal);
}

TEST_F(OpcoesGarantia, TheCouponsDocumentOpensOnlyAsAnHttpsAddress) {
    atual = SolicitacaoAtual{garantia(idVenda, 0), TipoSolicitacaoVenda, idVenda, 0};
    struct Caso {
        QString resposta;
        QStringList abertos;
        QString mensagem;
    };
    const Caso casos[] = {
            {u"https://manager.example/danfe/9.pdf"_s,
             {u"https://manager.example/danfe/9.pdf"_s},
             {}},
            {u"Não foi possível gerar o danfe, tente novamente"_s,
             {},
             u"Não foi possível gerar o danfe, tente novamente"_s},
            {u"http://manager.example/danfe/9.pdf"_s, {}, u"não é um endereço https"_s},
    };
    for (const Caso& c : casos) {
        abertos.clear();
        QList<int> vendas;
        opcoes->BaixaDanfe = [&vendas, &c](int v) {
            vendas << v;
            return c.resposta;
        };
        if (!c.mensagem.isEmpty()) dialogs->answer(mrOk, c.mensagem);
        opcoes->actDocFiscal->trigger();
        EXPECT_EQ(vendas, QList<int>{idVenda});
        EXPECT_EQ(abertos, c.abertos) << c.resposta.toStdString();
    }
    atual = SolicitacaoAtual{1, TipoSolicitacaoVenda, 0, 0};
    dialogs->answer(mrOk, u"Nenhum registro selecionado!"_s);
    opcoes->DocFiscal();
    dialogs->verifyConsumed();
}

TEST_F(OpcoesGarantia, ASupplierNotesXmlIsFetchedOnceFromWhereverThePortalKeepsIt) {
    portal.publica(u"ArquivosAnexados/Dexmora/NFE_ENTRADA/"_s + ChaveFornecedor + u".xml"_s,
                   xmlFornecedor());
    const int idNota =
            nota(ChaveFornecedor, false); // not marked manual: found in the second place looked at
    atual = SolicitacaoAtual{garantia(0, idNota), 2, 0, idNota};
    opcoes->DocFiscal();
    EXPECT_EQ(danfes, QStringList{ChaveFornecedor});
    const int pedidos = portal.pedidos().size();
    EXPECT_GE(pedidos, 2);
    const QString copia = docfiscal::CaminhoXml(ChaveFornecedor);
    EXPECT_TRUE(copia.startsWith(pastaUsuario.path())) << "kept in the user's own folder";
    EXPECT_EQ(QFile(QFileInfo(copia).absolutePath()).permissions() &
                      (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());

    opcoes->DocFiscal();
    EXPECT_EQ(danfes.size(), 2);
    EXPECT_EQ(portal.pedidos().size(), pedidos) << "the second time reads the user's copy";
}

TEST_F(OpcoesGarantia, AKeyThatIsNoAccessKeyOrAnXmlOfAnotherNoteIsRefused) {
    const int invalida = nota(u"../../Temp/3526"_s, false);
    atual = SolicitacaoAtual{garantia(0, invalida), 2, 0, invalida};
    dialogs->answer(mrOk, u"não é válida"_s);
    opcoes->actDocFiscal->trigger();
    EXPECT_TRUE(portal.pedidos().isEmpty());

    // The portal (or an old copy) holds another note under this key's name.
    const QString outraChave = u"35260311222333000181550010000001241000001236"_s;
    const int idNota = nota(outraChave, true);
    portal.publica(u"ArquivosAnexados/Dexmora/NFE_ENTRADA/"_s + outraChave + u".xml"_s,
                   xmlFornecedor());
    atual = SolicitacaoAtual{garantia(0, idNota), 2, 0, idNota};
    dialogs->answer(mrOk, u"não é o da nota selecionada"_s);
    opcoes->actDocFiscal->trigger();
    EXPECT_TRUE(danfes.isEmpty());
    EXPECT_FALSE(QFile::exists(docfiscal::CaminhoXml(outraChave))) << "the wrong copy is not kept";

    atual = SolicitacaoAtual{1, 2, 0, 0};
    dialogs->answer(mrOk, u"Nenhum registro selecionado!"_s);
    opcoes->DocFiscal();
    dialogs->verifyConsumed();
}

TEST_F(OpcoesGarantia, TheRequestReceiptOfAStockRequestNamesTheStore) {
    const int haste =
            novo(u"INSERT INTO comParteOculos (dsParte) VALUES ('HASTE') RETURNING idParte"_s, {})
                    .toInt();
    const int s = garantia(0, 0);
    exec(u"INSERT INTO comSolicitacaoParteOculos (idParte, idSolicitacao) VALUES (:p, :s)"_s,
         {{u"p"_s, haste}, {u"s"_s, s}});
    report::Report rep;
    impressos::PreparaComprovanteSolicitacao(rep, conn(), s, QDate(2026, 3, 16));
    const report::Document& doc = rep.prepare();
    EXPECT_EQ(textosImpressos(doc, u"cdVenda"_s), QStringList{u"ESTOQUE"_s});
    EXPECT_EQ(textosImpressos(doc, u"nmPessoa"_s), QStringList{u"LOJA CENTRO"_s});
    EXPECT_EQ(textosImpressos(doc, u"dtSolicitacao"_s), QStringList{u"10/03/2026"_s});
    EXPECT_EQ(textosImpressos(doc, u"dsParte"_s), QStringList{u"HASTE"_s});
    EXPECT_TRUE(textosImpressos(doc, u"dsAvaria"_s).isEmpty());
    ASSERT_EQ(textosImpressos(doc, u"local"_s).size(), 1);
    EXPECT_TRUE(textosImpressos(doc, u"local"_s).first().contains(u"16 de março de 2026"_s))
            << textosImpressos(doc, u"local"_s).first().toStdString();
}

TEST_F(OpcoesGarantia, TheAssistanceFormCarriesTheTimeSinceTheSaleAndTheDamages) {
    const int semDanos = garantia(idVenda, 0);
    report::Report rep;
    impressos::PreparaSolicitacaoAssistencia(rep, conn(), semDanos, QDate(2026, 3, 16));
    const report::Document& doc = rep.prepare();
    EXPECT_EQ(textosImpressos(doc, u"nmPessoa"_s), QStringList{u"MARIA CLIENTE"_s});
    EXPECT_EQ(textosImpressos(doc, u"TempoDeCompra"_s), QStringList{u"2 meses e 24 dias"_s});
    EXPECT_EQ(textosImpressos(doc, u"dsAvaria"_s), QStringList{QString()})
            << "no damage, an empty text";

    const int comDanos = garantia(0, 0);
    for (const char* d : {"QUEBRA", "RISCO"}) {
        const int a = novo(u"INSERT INTO comAvaria (dsAvaria) VALUES (:d) RETURNING idAvaria"_s,
                           {{u"d"_s, QString::fromLatin1(d)}})
                              .toInt();
        exec(u"INSERT INTO comSolicitacaoAvaria (idAvaria, idSolicitacao) VALUES (:a, :s)"_s,
             {{u"a"_s, a}, {u"s"_s, comDanos}});
    }
    impressos::PreparaSolicitacaoAssistencia(rep, conn(), comDanos, QDate(2026, 3, 16));
    const report::Document& outro = rep.prepare();
    EXPECT_EQ(textosImpressos(outro, u"dsAvaria"_s), QStringList{u"QUEBRA, RISCO"_s});
    EXPECT_EQ(textosImpressos(outro, u"TempoDeCompra"_s), QStringList{QString()})
            << "a stock request has no purchase";
}

TEST_F(OpcoesGarantia, TheWarrantyReceiptPrintsTwiceOnOnePage) {
    const int s = garantia(idVenda, 0, u"TROCA DA HASTE ESQUERDA"_s);
    report::Report rep;
    impressos::PreparaComprovanteGarantia(rep, conn(), s);
    const report::Document& doc = rep.prepare();
    ASSERT_EQ(doc.pageCount(), 1);
    for (const QString& sufixo : {QString(), u"2"_s}) {
        EXPECT_EQ(textosImpressos(doc, u"nmLoja"_s + sufixo), QStringList{u"LOJA CENTRO"_s});
        EXPECT_EQ(textosImpressos(doc, u"nmPessoa"_s + sufixo), QStringList{u"MARIA CLIENTE"_s});
        EXPECT_EQ(textosImpressos(doc, u"dtRegistro"_s + sufixo), QStringList{u"10/03/2026"_s});
        EXPECT_EQ(textosImpressos(doc, u"cdSolicitacao"_s + sufixo), QStringList{u"77"_s});
        EXPECT_EQ(textosImpressos(doc, u"dsObservacaoGarantia"_s + sufixo),
                  QStringList{u"TROCA DA HASTE ESQUERDA"_s});
    }
    const QStringList textos = doc.pages[0].texts();
    EXPECT_EQ(textos.count(u"TERMO DE RESPONSABILIDADE"_s), 2);
    EXPECT_EQ(textos.count(u"Assinatura"_s), 2);
    EXPECT_EQ(textos.count(u"CPF"_s), 2);
}

TEST_F(OpcoesGarantia, TheRequestFormCarriesTheAttachmentsAndThePrintouts) {
    vinculaLoja(Local->idUsuario, centro);
    const int s = garantia(idVenda, 0);
    const int outra = garantia(0, 0);
    exec(u"INSERT INTO comArquivoSolicitacaoGarantia (nmArquivo, dsTamanho, idSolicitacao, "
         u"idUsuarioEnvio, dtEnviado) "
         "VALUES ('260310-foto.png', '1 KB', :s, :u, :d)"_s,
         {{u"s"_s, s},
          {u"u"_s, Local->idUsuario},
          {u"d"_s, QDateTime(QDate(2026, 3, 10), QTime(15, 0))}});
    TfrmCadSolicitacaoGarantia f;
    f.show();
    QStringList textos;
    for (QAction* a : f.MenuOpcoes()->actions()) textos << a->text();
    EXPECT_EQ(textos, (QStringList{u"Comprovante Solicitação"_s, u"Envio para Assistência"_s,
                                   u"Comprovante de Fornecimento de Garantia"_s, u"Doc. Fiscal"_s,
                                   QString(), u"Abrir Venda"_s, QString(),
                                   u"Gerar Crédito de Venda"_s, u"Cancelar Crédito de Venda"_s}));
    auto* lista = f.PaginaAnexos()->findChild<QTreeWidget*>(u"lvDocumentos"_s);
    ASSERT_NE(lista, nullptr);
    ASSERT_TRUE(f.QRY->Locate(u"idSolicitacao"_s, s));
    ASSERT_EQ(lista->topLevelItemCount(), 1) << "the page follows the list's current request";
    EXPECT_EQ(lista->topLevelItem(0)->text(0), u"260310-foto.png"_s);
    ASSERT_TRUE(f.QRY->Locate(u"idSolicitacao"_s, outra));
    EXPECT_EQ(lista->topLevelItemCount(), 0);

    dialogs->confereExportacaoDasPreviews = false;
    dialogs->onModal(u"report::PreviewDialog"_s, [](QDialog&) { return 0; });
    QAction* recibo = f.findChild<QAction*>(u"ComprovantedeFornecimentodeGarantia1"_s);
    ASSERT_NE(recibo, nullptr);
    recibo->trigger();
    EXPECT_EQ(dialogs->modalsShown.size(), 1u) << dialogs->texts().join(u" | "_s).toStdString();
}

} // namespace
