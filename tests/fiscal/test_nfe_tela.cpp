// The NF-e screen: the list of the user's stores only, a note composed and
// saved through the editor, the hand-set taxes, and the SEFAZ actions and the
// NF-e of a sale against the fake gateway, with the stock following them.
#include "NFeTest.h"
#include "fakes/FakeENotas.h"
#include "fiscal/FiscalForms.h"
#include "fiscal/nfe/ufrmAlteraValorImpostoNota.h"
#include "fiscal/nfe/ufrmCancelaInutilizaNF.h"
#include "fiscal/nfe/NotaFiscalConfig.h"
#include "fiscal/nfe/NotaFiscalEmissoes.h"
#include "fiscal/nfe/NotaFiscalItens.h"
#include "fiscal/nfe/NotaFiscalPartes.h"
#include "fiscal/nfe/ufrmNotaFiscal.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/RadioGroup.h"
#include "core/Movimentos.h"
#include "core/ufrmCad_SP.h"
#include "sales/VendaNotaFiscal.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

using fakes::FakeENotas;
using namespace nfe;

namespace {

class TelaNFe : public NFeTest {
protected:
    void SetUp() override {
        NFeTest::SetUp();
        if (HasFatalFailure()) return;
        dialogs->allowUnscriptedMessages = true;
        dialogs->onEveryModal(QStringLiteral("TfrmDetalhesNFe"),
                              [](QDialog&) { return int(mrOk); });
        // The NF-e screen's own operation (100000088) is also the one its
        // stock movements are written and removed under.
        logaCom({100000088, TNotaFiscalEmissoes::OpGerarMovimento, vendas::OpNotaFiscalEletronica});
        ligaLoja(loja);
        exec(QStringLiteral("UPDATE tbgLoja SET cdSerie = '1', cdUltimaNFe = 500, cdProximaNFe = "
                            "501 WHERE idLoja = :l"),
             {{QStringLiteral("l"), loja}});
        exec(QStringLiteral("UPDATE tbgPessoa SET idTipoContribuinteICMS = 2, cdPessoa = 4321 "
                            "WHERE idPessoa = :p"),
             {{QStringLiteral("p"), cliente}});
        armacao = estoque(QStringLiteral("ARM-1"), 10);
    }
    void TearDown() override {
        for (const char* v : {"IVELO_ENOTASADDRESS", "IVELO_ENOTASCREDENTIAL", "IVELO_EXTRACAFILE"})
            qunsetenv(v);
        NFeTest::TearDown();
    }
    void ligaLoja(int idLoja) {
        exec(QStringLiteral("INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:u, :l)"),
             {{QStringLiteral("u"), Local->idUsuario}, {QStringLiteral("l"), idLoja}});
    }
    int estoque(const QString& ref, int qt) {
        const int p =
                scalar(QStringLiteral("INSERT INTO tbgProduto (cdProduto, dsProduto, cdReferencia, "
                                      "vlVenda, vlCusto, idGrupo, NCM, "
                                      "sgUnidade, idOrigemMercadoria) VALUES (:c, :d, :r, 100, 40, "
                                      "1, '90031100', 'UN', 1) "
                                      "RETURNING idProduto"),
                       {{QStringLiteral("c"), QStringLiteral("66") + QString::number(++produtos)},
                        {QStringLiteral("d"), QStringLiteral("Produto ") + ref},
                        {QStringLiteral("r"), ref}})
                        .toInt();
        return scalar(QStringLiteral("INSERT INTO estProdutoLoja (idProduto, idLoja, qtAtual) "
                                     "VALUES (:p, :l, :q) RETURNING idProdutoLoja"),
                      {{QStringLiteral("p"), p},
                       {QStringLiteral("l"), loja},
                       {QStringLiteral("q"), qt}})
                .toInt();
    }
    int qtAtual(int idProdutoLoja) {
        return scalar(QStringLiteral("SELECT qtAtual FROM estProdutoLoja WHERE idProdutoLoja = :p"),
                      {{QStringLiteral("p"), idProdutoLoja}})
                .toInt();
    }
    // A sale of the shop to the customer whose lines are written by the sale
    // line's own writer, each taking its units out of the shop.
    int vendaCom(const QList<std::pair<int, int>>& linhas) {
        const int venda =
                scalar(QStringLiteral(
                               "INSERT INTO tbgVenda (cdVenda, idPessoa, idLoja, dtVenda) "
                               "VALUES (nextval('sq_cdvenda'), :c, :l, :d) RETURNING idVenda"),
                       {{QStringLiteral("c"), cliente},
                        {QStringLiteral("l"), loja},
                        {QStringLiteral("d"), Agora}})
                        .toInt();
        for (const auto& [pl, qt] : linhas) {
            db::StoredProc sp(&conn(), QStringLiteral("SPItbgVendaProduto"));
            sp.ParamByName(QStringLiteral("@idVendaProduto")).Direction =
                    db::ParamDirection::Output;
            sp.ParamByName(QStringLiteral("@idVenda")).Value = venda;
            sp.ParamByName(QStringLiteral("@idProdutoLoja")).Value = pl;
            sp.ParamByName(QStringLiteral("@qtProduto")).Value = qt;
            sp.ParamByName(QStringLiteral("@vlVenda")).Value = 100;
            sp.ParamByName(QStringLiteral("@vlDesconto")).Value = 0;
            sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
            sp.ExecProc();
            EXPECT_GT(sp.Chave(), 0) << "linha da venda";
        }
        return venda;
    }
    int notaDaVenda(int venda) {
        return scalar(QStringLiteral("SELECT idNFe FROM tbgVenda WHERE idVenda = :v"),
                      {{QStringLiteral("v"), venda}})
                .toInt();
    }
    QVariant daNota(int idNFe, const char* coluna) {
        return scalar(QStringLiteral("SELECT %1 FROM fisNotaFiscalEletronica WHERE idNFe = :n")
                              .arg(QLatin1String(coluna)),
                      {{QStringLiteral("n"), idNFe}});
    }
    // A note of the shop to the customer with one item of the frame.
    int notaDoCliente(int qt = 2) {
        EntradaItem e;
        e.idProdutoLoja = armacao;
        e.qtProduto = qt;
        e.vlProduto = Currency::fromInt(50);
        e.idCSTIPI = 14;
        NotaNFe n;
        n.idCFOP = cfopVenda;
        n.dsOperacao = QStringLiteral("Venda");
        n.idEmitente = pjLoja;
        n.idDestinatario = cliente;
        n.idModalidadeFrete = 6;
        n.idTipoFormaPagamento = 17;
        n.itens.adiciona(MontaItem(e, false));
        return GravaNota(n, Local->idUsuario);
    }
    void usaGateway() {
        qputenv("IVELO_ENOTASADDRESS", gateway.endereco().toUtf8());
        qputenv("IVELO_ENOTASCREDENTIAL", FakeENotas::credencial().toUtf8());
        qputenv("IVELO_EXTRACAFILE", FakeENotas::arquivoCA().toUtf8());
    }
    std::unique_ptr<TfrmNotaFiscal> tela() {
        usaGateway();
        auto f = std::make_unique<TfrmNotaFiscal>();
        f->tbsEmissoes->MontaFiltroLoja(loja);
        f->tbsEmissoes->MontaEmissoes();
        return f;
    }
    static void seleciona(TfrmNotaFiscal& f, int idNFe) {
        for (int i = 0; i < f.tbsEmissoes->lsvEmissoes->topLevelItemCount(); ++i)
            if (f.tbsEmissoes->lsvEmissoes->topLevelItem(i)->data(0, Qt::UserRole).toInt() ==
                idNFe) {
                f.tbsEmissoes->lsvEmissoes->setCurrentItem(
                        f.tbsEmissoes->lsvEmissoes->topLevelItem(i));
                f.tbsEmissoes->lsvEmissoes->topLevelItem(i)->setSelected(true);
                return;
            }
        ADD_FAILURE() << "nota " << idNFe << " fora da lista";
    }
    FakeENotas gateway;
    int armacao = 0;
};

TEST_F(TelaNFe, ListaSoAsLojasDoUsuario) {
    const int nossa = notaDoCliente();
    exec(QStringLiteral("INSERT INTO fisNotaFiscalEletronica (idEmitente, idDestinatario, idCFOP, "
                        "flSaida, dtRegistro) "
                        "VALUES (:e, :d, 261, 1, :r)"),
         {{QStringLiteral("e"), pjOutraLoja},
          {QStringLiteral("d"), cliente},
          {QStringLiteral("r"), Agora}});
    auto f = tela();
    QStringList lojas;
    for (int i = 0; i < f->tbsEmissoes->cmbLoja->count(); ++i)
        lojas << f->tbsEmissoes->cmbLoja->itemText(i);
    EXPECT_EQ(lojas,
              QStringList({QStringLiteral("- LOJA EMITENTE -"), QStringLiteral("LOJA CENTRO")}));
    ASSERT_EQ(f->tbsEmissoes->lsvEmissoes->topLevelItemCount(), 1);
    EXPECT_EQ(f->tbsEmissoes->lsvEmissoes->topLevelItem(0)->data(0, Qt::UserRole).toInt(), nossa);
    EXPECT_EQ(f->tbsEmissoes->lsvEmissoes->topLevelItem(0)->text(3), QStringLiteral("Não Enviada"));

    // A store the user does not see lists nothing, even when something asks for it.
    f->tbsEmissoes->MontaFiltroLoja(outraLoja);
    f->tbsEmissoes->MontaEmissoes();
    EXPECT_EQ(f->tbsEmissoes->lsvEmissoes->topLevelItemCount(), 0);
    f->tbsEmissoes->cmbLoja->addItem(QStringLiteral("LOJA SUL"), outraLoja);
    f->tbsEmissoes->cmbLoja->setCurrentIndex(f->tbsEmissoes->cmbLoja->count() - 1);
    f->tbsEmissoes->MontaEmissoes();
    EXPECT_EQ(f->tbsEmissoes->lsvEmissoes->topLevelItemCount(), 0);
}

TEST_F(TelaNFe, NotaCompostaNaTelaEGravadaEConfiguracaoNaoPassaParaAProxima) {
    auto f = tela();
    f->tbtNovaClick();
    f->edtCFOP->setText(QStringLiteral("5102"));
    f->edtCFOPEnter();
    ASSERT_EQ(f->idCFOP, cfopVenda);
    f->pgcPartes->Emitente.edtCodigo->setText(QStringLiteral("7"));
    f->pgcPartes->edtEmitenteEnter();
    ASSERT_EQ(f->pgcPartes->idEmitente, pjLoja);
    f->pgcPartes->rgTipoDestinatario->setItemIndex(0);
    f->pgcPartes->DestinoPJ.edtCodigo->setText(QStringLiteral("8"));
    f->pgcPartes->edtDestinoPJEnter();
    ASSERT_EQ(f->pgcPartes->idDestinatario, pjOutraLoja);
    f->tbsProdutos->edtCodigo->setText(
            scalar(QStringLiteral("SELECT P.cdProduto FROM tbgProduto P JOIN estProdutoLoja PL ON "
                                  "PL.idProduto = P.idProduto "
                                  "WHERE PL.idProdutoLoja = :p"),
                   {{QStringLiteral("p"), armacao}})
                    .toString());
    f->tbsProdutos->edtCodigoEnter();
    ASSERT_EQ(f->tbsProdutos->Produto.idProdutoLoja, armacao);
    // more than the store holds is refused
    f->tbsProdutos->edtQtde->setValor(11);
    f->tbsProdutos->cmbCSTIPI->setCurrentIndex(1);
    f->tbsProdutos->btnAddClick();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("Em estoque: 10")));
    EXPECT_TRUE(f->tbsProdutos->ProdutosNota.isEmpty());
    f->tbsProdutos->edtQtde->setValor(3);
    f->tbsProdutos->edtValor->setValor(12.5);
    f->tbsProdutos->edtICMS->setValor(10);
    f->tbsProdutos->btnAddClick();
    ASSERT_EQ(f->tbsProdutos->ProdutosNota.size(), 1);
    f->tbsConfig->mmoInfAdicionais->setPlainText(QStringLiteral("Entregar pela manhã"));
    f->tbtGravarClick();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("Registro gravado com sucesso!")));

    const int id = scalar(QStringLiteral("SELECT MAX(idNFe) FROM fisNotaFiscalEletronica")).toInt();
    EXPECT_EQ(daNota(id, "dsInfAdicionais").toString(), QStringLiteral("Entregar pela manhã"));
    EXPECT_EQ(daNota(id, "idDestinatario").toInt(), pjOutraLoja);
    EXPECT_EQ(Currency::fromVariant(daNota(id, "vlTotalNota")), Currency::fromDouble(37.5));
    EXPECT_EQ(Currency::fromVariant(
                      scalar(QStringLiteral("SELECT vlICMS FROM fisProdutoNFe WHERE idNFe = :n"),
                             {{QStringLiteral("n"), id}})),
              Currency::fromDouble(3.75));
    ASSERT_EQ(f->tbsEmissoes->lsvEmissoes->topLevelItemCount(), 1);
    EXPECT_EQ(f->Op, TfrmNotaFiscal::rr);

    f->tbtNovaClick();
    EXPECT_TRUE(f->tbsConfig->mmoInfAdicionais->toPlainText().startsWith(
            QStringLiteral("DOCUMENTO EMITIDO POR ME OU EPP")));
    EXPECT_EQ(f->tbsConfig->edtCredito->Valor(), 0.0);
}

TEST_F(TelaNFe, CodigoComLetrasNaoChegaAoBanco) {
    auto f = tela();
    f->tbtNovaClick();
    f->pgcPartes->DestinoPJ.edtCodigo->setText(QStringLiteral("8 OR 1=1"));
    EXPECT_FALSE(f->pgcPartes->CarregaDestinatarioPJ());
    f->pgcPartes->Emitente.edtCodigo->setText(QStringLiteral("x7"));
    EXPECT_FALSE(f->pgcPartes->CarregaEmitente());
    EXPECT_EQ(f->pgcPartes->idEmitente, 0);
}

TEST_F(TelaNFe, ImpostoManualPedePermissaoEUmTotalDiferenteDeZero) {
    auto f = tela();
    EntradaItem e;
    e.idProdutoLoja = armacao;
    e.qtProduto = 1;
    e.vlProduto = Currency::fromInt(10);
    e.vlDesconto = Currency::fromInt(10);
    f->tbsProdutos->ProdutosNota.adiciona(MontaItem(e, false));
    f->tbsProdutos->MontaListaProdutos();
    f->tbsProdutos->lsvProdutos->setCurrentItem(f->tbsProdutos->lsvProdutos->topLevelItem(0));
    f->tbsProdutos->AlteraImpostosSelecionado();
    EXPECT_TRUE(dialogs->shown(
            QStringLiteral("Usuário Sem Permissão Para Informar Manualmente o Valor do Imposto!")));

    logaCom({TNotaFiscalItens::OpImpostoManual});
    dialogs->answer(mrYes, QStringLiteral("Deseja Alterar Os Valores de Imposto"));
    dialogs->onModal(QStringLiteral("TfrmAlteraValorImpostoNota"), [](QDialog& d) {
        auto& a = static_cast<TfrmAlteraValorImpostoNota&>(d);
        a.edtIcms->setValor(1);
        return int(mrOk);
    });
    f->tbsProdutos->AlteraImpostosSelecionado();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("O total do item é zero")));
    EXPECT_EQ(f->tbsProdutos->ProdutosNota.itens().first().vICMS, Currency());
    dialogs->verifyConsumed();
}

TEST_F(TelaNFe, NFeDaVendaEnviadaConsultadaComMovimentoECanceladaDevolveOEstoque) {
    concede(Local->idUsuario, {100000042});
    Local->SelecionaOperacoes();
    const int lente = estoque(QStringLiteral("LNT-9"), 4);
    const int venda = vendaCom({{armacao, 2}, {lente, 1}});
    // The sale's lines took their units.
    EXPECT_EQ(qtAtual(armacao), 8);
    EXPECT_EQ(qtAtual(lente), 3);
    usaGateway();
    registerFiscalForms();
    TNotaFiscalEmissoes::PausaConsultaVendaMs = 0;

    vendas::EmiteNotaFiscalVenda(venda, loja);
    const int id = scalar(QStringLiteral("SELECT idNFe FROM tbgVenda WHERE idVenda = :v"),
                          {{QStringLiteral("v"), venda}})
                           .toInt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(contaLinhas(QStringLiteral("fisProdutoNFe")), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM fisProdutoNFe WHERE cdEnqIPI = '999' AND "
                                    "idNFe = :n"),
                     {{QStringLiteral("n"), id}})
                      .toInt(),
              2);
    EXPECT_EQ(Currency::fromVariant(daNota(id, "vlTotalNota")), Currency::fromInt(300));
    EXPECT_EQ(daNota(id, "cdNFE").toString(), QStringLiteral("501"));
    EXPECT_EQ(daNota(id, "idSituacaoNFe").toInt(), 1);
    EXPECT_EQ(gateway.envios(), 1);
    EXPECT_EQ(QuantidadeMovimentos(id), 1);
    // The note's exit is the sale's: the units left once.
    EXPECT_EQ(qtAtual(armacao), 8);
    EXPECT_EQ(qtAtual(lente), 3);

    // A second NF-e of the same sale is refused while the first stands.
    const int notas = contaLinhas(QStringLiteral("fisNotaFiscalEletronica"));
    EXPECT_EQ(vendas::GeraNotaFiscalVenda(venda), 0);
    EXPECT_TRUE(dialogs->shown(QStringLiteral("Erro ao Gerar Nota Fiscal")));
    EXPECT_EQ(contaLinhas(QStringLiteral("fisNotaFiscalEletronica")), notas);

    auto f = tela();
    seleciona(*f, id);
    dialogs->onModal(QStringLiteral("TfrmCancelaInutilizaNF"), [](QDialog& d) {
        static_cast<TfrmCancelaInutilizaNF&>(d).Justificativa =
                QStringLiteral("Cliente desistiu da compra da armação");
        return int(mrOk);
    });
    f->tbsEmissoes->tbtCancelarNFeClick();
    EXPECT_EQ(daNota(id, "idSituacaoNFe").toInt(), 2);
    EXPECT_EQ(QuantidadeMovimentos(id), 0);
    EXPECT_EQ(qtAtual(armacao), 10);
    EXPECT_EQ(qtAtual(lente), 4);
}

// A sale invoiced by NF-e leaves the stock once, whichever writes the exit:
// the sale's lines take the units, the authorised note takes them over, and
// cancelling the note gives back exactly that. The salesperson holding the
// sale's NF-e (and no NF-e screen) finishes the note's movement too.
TEST_F(TelaNFe, AVendaComNFeSaiDoEstoqueUmaVezEOCancelamentoDevolveOQueSaiu) {
    usaGateway();
    registerFiscalForms();
    TNotaFiscalEmissoes::PausaConsultaVendaMs = 0;
    dialogs->onEveryModal(QStringLiteral("TfrmCancelaInutilizaNF"), [](QDialog& d) {
        static_cast<TfrmCancelaInutilizaNF&>(d).Justificativa =
                QStringLiteral("Cliente desistiu da compra da armação");
        return int(mrOk);
    });
    struct Caso {
        const char* nome;
        int estoque, vendidas;
        QList<int> operacoes; // of who sells and issues the note
    };
    const QList<int> vendedorComNFe{100000042, vendas::OpNotaFiscalEletronica};
    const Caso casos[] = {
            {"uma unidade", 10, 1, vendedorComNFe + QList<int>{100000088}},
            {"as últimas unidades", 4, 4, vendedorComNFe + QList<int>{100000088}},
            {"o papel da NF-e da venda, sem a tela de NF-e", 10, 2, vendedorComNFe},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        logaCom(c.operacoes);
        ligaLoja(loja);
        const int produto = estoque(QStringLiteral("VND-%1").arg(c.vendidas), c.estoque);
        const int venda = vendaCom({{produto, c.vendidas}});
        EXPECT_EQ(qtAtual(produto), c.estoque - c.vendidas) << "a venda";
        dialogs->messages.clear();
        vendas::EmiteNotaFiscalVenda(venda, loja);
        const int id = notaDaVenda(venda);
        ASSERT_GT(id, 0);
        EXPECT_EQ(daNota(id, "idSituacaoNFe").toInt(), 1);
        EXPECT_FALSE(dialogs->shown(QStringLiteral("Erro ao gravar movimento")));
        EXPECT_EQ(QuantidadeMovimentos(id), 1);
        EXPECT_EQ(qtAtual(produto), c.estoque - c.vendidas) << "a NF-e autorizada";
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM estMovimento WHERE idVenda = :v"),
                         {{QStringLiteral("v"), venda}})
                          .toInt(),
                  0)
                << "the sale's own exit went to the note";
        // The sale's "Gerar Movimentos" cannot take the units a second time.
        movimentos::Movimento deNovo;
        deNovo.idVenda = venda;
        deNovo.idLoja = loja;
        deNovo.idTipo = movimentos::TipoVenda;
        deNovo.descricao = QStringLiteral("VENDA");
        deNovo.linhas << movimentos::Linha{
                scalar(QStringLiteral(
                               "SELECT idProduto FROM estProdutoLoja WHERE idProdutoLoja = :p"),
                       {{QStringLiteral("p"), produto}})
                        .toInt(),
                c.vendidas, ValorUnitario::fromInt(100)};
        QString recusa;
        try {
            movimentos::Grava(conn(), Local->idUsuario, deNovo);
        } catch (const std::exception& e) {
            recusa = QString::fromUtf8(e.what());
        }
        EXPECT_TRUE(recusa.contains(QStringLiteral("já saíram do estoque pela NF-e")))
                << recusa.toStdString();
        EXPECT_EQ(qtAtual(produto), c.estoque - c.vendidas);

        auto f = tela();
        seleciona(*f, id);
        f->tbsEmissoes->tbtCancelarNFeClick();
        EXPECT_EQ(daNota(id, "idSituacaoNFe").toInt(), 2);
        EXPECT_EQ(QuantidadeMovimentos(id), 0);
        EXPECT_EQ(qtAtual(produto), c.estoque) << "o cancelamento";
    }
}

TEST_F(TelaNFe, RemocaoQueFalhaAposCancelarEhMostradaERefeitaNaConsulta) {
    const int id = notaDoCliente(3);
    auto f = tela();
    seleciona(*f, id);
    f->tbsEmissoes->tbtEnviarClick();
    ASSERT_EQ(gateway.envios(), 1);
    seleciona(*f, id);
    f->tbsEmissoes->tbtConsultarClick();
    ASSERT_EQ(daNota(id, "idSituacaoNFe").toInt(), 1);
    ASSERT_EQ(qtAtual(armacao), 7);

    exec(QStringLiteral("ALTER TABLE estMovimentoProduto RENAME TO estMovimentoProdutoFora"));
    dialogs->onModal(QStringLiteral("TfrmCancelaInutilizaNF"), [](QDialog& d) {
        static_cast<TfrmCancelaInutilizaNF&>(d).Justificativa =
                QStringLiteral("Nota emitida com o destinatário errado");
        return int(mrOk);
    });
    f->tbsEmissoes->MontaEmissoes();
    seleciona(*f, id);
    f->tbsEmissoes->tbtCancelarNFeClick();
    exec(QStringLiteral("ALTER TABLE estMovimentoProdutoFora RENAME TO estMovimentoProduto"));
    EXPECT_TRUE(dialogs->shown(QStringLiteral("os movimentos de estoque não foram removidos")));
    EXPECT_EQ(daNota(id, "idSituacaoNFe").toInt(), 2);
    EXPECT_EQ(QuantidadeMovimentos(id), 1);
    EXPECT_EQ(qtAtual(armacao), 7);

    f->tbsEmissoes->MontaEmissoes();
    seleciona(*f, id);
    f->tbsEmissoes->tbtConsultarClick();
    EXPECT_EQ(QuantidadeMovimentos(id), 0);
    EXPECT_EQ(qtAtual(armacao), 10);
}

TEST_F(TelaNFe, EnvioComIdAnteriorConsultaAntesDeReenviar) {
    // The gateway holds the note of a send whose answer was lost: no second send.
    const int id = notaDoCliente();
    exec(QStringLiteral("UPDATE fisNotaFiscalEletronica SET dsIDNota = 'NFe-77' WHERE idNFe = :n"),
         {{QStringLiteral("n"), id}});
    gateway.registra(QStringLiteral("NFe-77"), QStringLiteral("Autorizada"));
    auto f = tela();
    seleciona(*f, id);
    f->tbsEmissoes->tbtEnviarClick();
    EXPECT_EQ(gateway.envios(), 0);
    EXPECT_EQ(daNota(id, "idSituacaoNFe").toInt(), 1);
    EXPECT_EQ(daNota(id, "dsIDNota").toString(), QStringLiteral("NFe-77"));

    // A gateway that does not know the old id gets the note under a new one.
    const int outra = notaDoCliente(1);
    exec(QStringLiteral("UPDATE fisNotaFiscalEletronica SET dsIDNota = 'NFe-78' WHERE idNFe = :n"),
         {{QStringLiteral("n"), outra}});
    f->tbsEmissoes->MontaEmissoes();
    seleciona(*f, outra);
    f->tbsEmissoes->tbtEnviarClick();
    EXPECT_EQ(gateway.envios(), 1);
    const QString novo = daNota(outra, "dsIDNota").toString();
    EXPECT_TRUE(novo.startsWith(QStringLiteral("NFe-")) && novo != QStringLiteral("NFe-78"))
            << novo.toStdString();
    EXPECT_TRUE(gateway.temDocumento(novo));
}

TEST_F(TelaNFe, FiltroPorDataEPorSituacao) {
    const int id = notaDoCliente();
    auto f = tela();
    f->tbsEmissoes->cmbFiltro->setCurrentText(QStringLiteral("Data"));
    for (const auto& [texto, linhas] : {std::pair{"De: 10/03/2026  até:  10/03/2026", 1},
                                        std::pair{"De: 11/03/2026  até:  12/03/2026", 0},
                                        std::pair{"De: 01/03/2026  até:  09/03/2026", 0}}) {
        f->tbsEmissoes->edtPesquisa->setText(QString::fromUtf8(texto));
        f->tbsEmissoes->btnBuscarClick();
        EXPECT_EQ(f->tbsEmissoes->lsvEmissoes->topLevelItemCount(), linhas) << texto;
    }
    // a date that is no date keeps the list as it was
    f->tbsEmissoes->edtPesquisa->setText(QStringLiteral("De: 31/02/2026  até:  10/03/2026"));
    f->tbsEmissoes->btnBuscarClick();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("não é uma data válida")));
    f->tbsEmissoes->cmbFiltro->setCurrentText(QStringLiteral("Situação"));
    f->tbsEmissoes->edtPesquisa->setText(QStringLiteral("Não Enviada"));
    f->tbsEmissoes->btnBuscarClick();
    ASSERT_EQ(f->tbsEmissoes->lsvEmissoes->topLevelItemCount(), 1);
    EXPECT_EQ(f->tbsEmissoes->lsvEmissoes->topLevelItem(0)->data(0, Qt::UserRole).toInt(), id);
}

TEST_F(TelaNFe, CFOPEscolhidoNaListaFicaAplicadoEChaveDaDevolucao) {
    auto f = tela();
    f->tbtNovaClick();
    dialogs->onModal(QStringLiteral("TfrmCadCFOP"), [](QDialog& d) {
        auto& c = static_cast<TfrmCad_SP&>(d);
        c.QRY->Close();
        c.QRY->SQL.setText(
                QStringLiteral("SELECT idCFOP, cdCFOP, dsCFOP FROM fisCFOP WHERE cdCFOP = '5202'"));
        Local->AbreConexao(*c.QRY);
        return int(mrOk);
    });
    f->btnCFOPClick();
    EXPECT_EQ(f->idCFOP, cfopDevolucao);
    EXPECT_TRUE(f->flCFOPDevol);
    EXPECT_EQ(f->cmbTipoMovimento->currentText(), QStringLiteral("1 - SAÍDA"));
    EXPECT_TRUE(f->pnlCorpo->isEnabled());

    // the key of a return: checked, then looked up among the chain's documents
    f->tbsConfig->edtChave->setText(QStringLiteral("35260311222333000181550010000001231000001230"));
    EXPECT_FALSE(f->tbsConfig->imgChaveInvalida->isHidden());
    EXPECT_EQ(f->tbsConfig->cdTipoDoc, 0);
    f->tbsConfig->edtChave->setText(ChaveReferenciada);
    EXPECT_FALSE(f->tbsConfig->imgChaveValida->isHidden());
    EXPECT_TRUE(f->tbsConfig->imgChaveInvalida->isHidden());
    EXPECT_EQ(f->tbsConfig->cmbTipoDoc->currentText(), QStringLiteral("CHAVE NÃO LOCALIZADA"));
    exec(QStringLiteral("INSERT INTO fisCupomFiscal (cdCupomFiscal, chCupomFiscal, "
                        "idStatusCupomFiscal) VALUES ('9', :c, 1)"),
         {{QStringLiteral("c"), ChaveReferenciada}});
    f->tbsConfig->edtChave->setText(QString());
    f->tbsConfig->edtChave->setText(ChaveReferenciada);
    EXPECT_EQ(f->tbsConfig->cdTipoDoc, 1);
    EXPECT_EQ(f->tbsConfig->cmbTipoDoc->currentText(), QStringLiteral("CF-e"));

    // typing over the applied CFOP drops it until Enter
    f->edtCFOP->setText(QStringLiteral("520"));
    EXPECT_EQ(f->idCFOP, 0);
    f->edtCFOPEnter();
    EXPECT_EQ(f->idCFOP, 0);
}

TEST_F(TelaNFe, OutroEmitenteNaoApagaODestinatario) {
    exec(QStringLiteral("UPDATE tbgLoja SET cdLoja = 9 WHERE idLoja = :l"),
         {{QStringLiteral("l"), outraLoja}});
    const int terceira =
            pessoaJuridica(QStringLiteral("ÓTICA NORTE"), QStringLiteral("ÓTICA NORTE LTDA"),
                           QStringLiteral("33000167000101"));
    const int bairro =
            scalar(QStringLiteral("SELECT idBairro FROM tbgLogradouro WHERE idLogradouro = :r"),
                   {{QStringLiteral("r"), rua}})
                    .toInt();
    const int outraRua = scalar(QStringLiteral("INSERT INTO tbgLogradouro (idBairro, nmLogradouro, "
                                               "cdCEP) VALUES (:b, 'Av. Brasil', '13020000') "
                                               "RETURNING idLogradouro"),
                                {{QStringLiteral("b"), bairro}})
                                 .toInt();
    exec(QStringLiteral("UPDATE tbgPessoa SET idLogradouro = :r WHERE idPessoa = :p"),
         {{QStringLiteral("r"), outraRua}, {QStringLiteral("p"), terceira}});
    exec(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja, idPessoaJuridica) VALUES (8, 'LOJA "
                        "NORTE', :p)"),
         {{QStringLiteral("p"), terceira}});
    auto f = tela();
    f->tbtNovaClick();
    f->edtCFOP->setText(QStringLiteral("5102"));
    f->edtCFOPEnter();
    f->pgcPartes->Emitente.edtCodigo->setText(QStringLiteral("7"));
    f->pgcPartes->edtEmitenteEnter();
    f->pgcPartes->DestinoPJ.edtCodigo->setText(QStringLiteral("9"));
    f->pgcPartes->edtDestinoPJEnter();
    ASSERT_EQ(f->pgcPartes->idDestinatario, pjOutraLoja);
    f->pgcPartes->Emitente.edtCodigo->setText(QStringLiteral("8"));
    f->pgcPartes->edtEmitenteEnter();
    EXPECT_EQ(f->pgcPartes->Emitente.edtCEP->text(), QStringLiteral("13020-000"));
    EXPECT_EQ(f->pgcPartes->idDestinatario, pjOutraLoja);
    EXPECT_EQ(f->pgcPartes->DestinoPJ.edtCEP->text(), QStringLiteral("13010-000"));
    EXPECT_FALSE(f->pgcPartes->DestinoPJ.edtRazao->text().isEmpty());
}

TEST_F(TelaNFe, NFeDaVendaRecusadaAntesDeGravar) {
    struct Caso {
        const char* nome;
        bool cupomValido;
        bool comProdutos;
        bool contribuinte;
        const char* mensagem;
    };
    const Caso casos[] = {
            {"cupom_valido", true, true, true, "Cupom Fiscal Já Emitida"},
            {"sem_produtos", false, false, true,
             "A Venda não Possui Produtos para Emissão de Nota Fiscal"},
            {"cliente_sem_contribuinte", false, true, false,
             "não tem definição se é ou não contribuinte do ICMS"},
    };
    int codigo = 700;
    for (const Caso& k : casos) {
        exec(QStringLiteral("UPDATE tbgPessoa SET idTipoContribuinteICMS = :t WHERE idPessoa = :p"),
             {{QStringLiteral("t"), k.contribuinte ? QVariant(2) : QVariant()},
              {QStringLiteral("p"), cliente}});
        const int venda = scalar(QStringLiteral("INSERT INTO tbgVenda (cdVenda, idPessoa, idLoja) "
                                                "VALUES (:cd, :c, :l) RETURNING idVenda"),
                                 {{QStringLiteral("cd"), ++codigo},
                                  {QStringLiteral("c"), cliente},
                                  {QStringLiteral("l"), loja}})
                                  .toInt();
        if (k.comProdutos)
            exec(QStringLiteral("INSERT INTO tbgVendaProduto (idVenda, idProdutoLoja, qtProduto, "
                                "vlVenda) VALUES (:v, :p, 1, 30)"),
                 {{QStringLiteral("v"), venda}, {QStringLiteral("p"), armacao}});
        // a cancelled coupon does not count; a valid one does
        exec(QStringLiteral("INSERT INTO fisCupomFiscal (idVenda, idStatusCupomFiscal, "
                            "flCancelado) VALUES (:v, 1, 1)"),
             {{QStringLiteral("v"), venda}});
        if (k.cupomValido)
            exec(QStringLiteral("INSERT INTO fisCupomFiscal (idVenda, idStatusCupomFiscal, "
                                "flCancelado) VALUES (:v, 1, 0)"),
                 {{QStringLiteral("v"), venda}});
        EXPECT_EQ(vendas::GeraNotaFiscalVenda(venda), 0) << k.nome;
        EXPECT_TRUE(dialogs->shown(QString::fromUtf8(k.mensagem))) << k.nome;
        EXPECT_EQ(contaLinhas(QStringLiteral("fisNotaFiscalEletronica")), 0) << k.nome;
    }
}

} // namespace
