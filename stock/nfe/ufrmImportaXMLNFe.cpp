#include "ufrmImportaXMLNFe.h"
#include "ufrmControleNFe.h"
#include "ufrmEditaProduto.h"
#include "ufrmSelecaoBuscaProduto.h"
#include "VerificacaoNFeFornecedor.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/Regional.h"
#include "stock/ufrmCadProduto.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int Valor = Qt::UserRole;   // exact amounts (Currency raw) and keys kept beside the texts

QString numero(Currency v) { return regional::formatGrouped(v.toDouble(), 2); }

// Quantity × unit value kept to 4 decimals, without a trip through double.
Currency multiplica(Currency a, Currency b) { return a.mulDiv(b.raw(), Currency::Scale, 4); }

// To the cent, halves away from zero.
int64_t centavos(Currency v) { return v.roundedToCents().raw() / 100; }

Currency valorDe(const QTreeWidgetItem* i, int coluna) { return Currency::fromRaw(i->data(coluna, Valor).toLongLong()); }

bool inteira(Currency q) { return q.raw() % Currency::Scale == 0; }

} // namespace

TfrmImportaXMLNFe::TfrmImportaXMLNFe(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmImportaXMLNFe"));
    setWindowTitle(QStringLiteral("Importação XML"));
    auto* layout = new QVBoxLayout(this);

    auto* barra = new QHBoxLayout;
    auto botao = [this, barra](const char* nome, const QString& texto, auto acao) {
        QToolButton* b = NovoBotao(this, nome, texto, texto);
        connect(b, &QToolButton::clicked, this, [this, acao] { Evento([this, acao] { acao(); }); });
        barra->addWidget(b);
        return b;
    };
    tbtExcluir = botao("tbtExcluir", QStringLiteral("&Excluir"), [this] { ExcluiLinha(); });
    tbtAlterar = botao("tbtAlterar", QStringLiteral("&Alterar"), [this] { AlteraLinha(); });
    tbtReverter = botao("tbtReverter", QStringLiteral("&Reverter"), [this] { MontaProdutos(); });
    tbtCancelar = botao("tbtCancelar", QStringLiteral("C&ancelar"), [this] { setModalResult(mrCancel); });
    tbtConfirmar = botao("tbtConfirmar", QStringLiteral("&Confirmar"), [this] { Confirmar(); });
    barra->addStretch(1);
    layout->addLayout(barra);

    pgcTotais = new QTabWidget(this);
    pgcTotais->setObjectName(QStringLiteral("pgcTotais"));
    auto* total = new QWidget(pgcTotais);
    auto* gt = new QGridLayout(total);
    auto leitura = [](QWidget* pai, const char* nome, const QString& rotulo) { return NovoEditLeitura(pai, nome, rotulo); };
    edtBC = leitura(total, "edtBC", QStringLiteral("Base Cálc. ICMS"));
    edtICMS = leitura(total, "edtICMS", QStringLiteral("Valor do ICMS"));
    edtBCST = leitura(total, "edtBCST", QStringLiteral("Base Cálc. ICMS Subst."));
    edtST = leitura(total, "edtST", QStringLiteral("Valor do ICMS Subst."));
    edtProdutos = leitura(total, "edtProdutos", QStringLiteral("Total dos Produtos"));
    edtTotalNota = leitura(total, "edtTotalNota", QStringLiteral("Valor Total da Nota"));
    edtFrete = leitura(total, "edtFrete", QStringLiteral("Valor do Frete"));
    edtSeguro = leitura(total, "edtSeguro", QStringLiteral("Valor do Seguro"));
    edtDescontos = leitura(total, "edtDescontos", QStringLiteral("Descontos"));
    edtOutras = leitura(total, "edtOutras", QStringLiteral("Outras Despesas"));
    edtIPI = leitura(total, "edtIPI", QStringLiteral("Valor do IPI"));
    const QList<QLineEdit*> totais{edtBC, edtICMS, edtBCST, edtST, edtProdutos, edtTotalNota, edtFrete, edtSeguro, edtDescontos, edtOutras, edtIPI};
    for (int k = 0; k < totais.size(); ++k) Celula(gt, (k / 6) * 2, k % 6, totais[k]->toolTip(), totais[k]);
    pgcTotais->addTab(total, QStringLiteral("Total"));
    auto* produto = new QWidget(pgcTotais);
    auto* gp = new QGridLayout(produto);
    edtItemBC = leitura(produto, "edtItemBC", QStringLiteral("Base Cálc. ICMS"));
    edtItemAliqICMS = leitura(produto, "edtItemAliqICMS", QStringLiteral("Alíquota ICMS"));
    edtItemICMS = leitura(produto, "edtItemICMS", QStringLiteral("Valor do ICMS"));
    edtItemCST = leitura(produto, "edtItemCST", QStringLiteral("CST"));
    edtItemIPI = leitura(produto, "edtItemIPI", QStringLiteral("Valor do IPI"));
    int k = 0;
    for (QLineEdit* e : {edtItemBC, edtItemAliqICMS, edtItemICMS, edtItemCST, edtItemIPI}) Celula(gp, 0, k++, e->toolTip(), e);
    pgcTotais->addTab(produto, QStringLiteral("Produto"));
    layout->addWidget(pgcTotais);

    auto* item = new QGridLayout;
    edtCodigoDanfe = leitura(this, "edtCodigoDanfe", QStringLiteral("Código DANFE"));
    edtDescricaoDanfe = leitura(this, "edtDescricaoDanfe", QStringLiteral("Descrição DANFE"));
    edtQuantidade = leitura(this, "edtQuantidade", QStringLiteral("Quantidade"));
    edtValorUnitario = leitura(this, "edtValorUnitario", QStringLiteral("Valor Unitário"));
    cmbCFOP = NovoCombo(this, "cmbCFOP", QStringLiteral("CFOP"));
    Celula(item, 0, 0, QStringLiteral("Código DANFE"), edtCodigoDanfe);
    Celula(item, 0, 1, QStringLiteral("Descrição DANFE"), edtDescricaoDanfe, 2);
    Celula(item, 0, 3, QStringLiteral("Quantidade"), edtQuantidade);
    Celula(item, 0, 4, QStringLiteral("Valor Unitário"), edtValorUnitario);
    Celula(item, 0, 5, QStringLiteral("CFOP"), cmbCFOP);
    layout->addLayout(item);
    connect(cmbCFOP, &QComboBox::activated, this, [this](int i) { Evento([this, i] { EscolheCFOP(i); }); });

    auto* busca = new QHBoxLayout;
    cmbFiltro = NovoCombo(this, "cmbFiltro", QStringLiteral("Filtro:"));
    cmbFiltro->addItems({QStringLiteral("CÓDIGO"), QStringLiteral("REFERÊNCIA")});
    edtPesquisa = NovoEdit(this, "edtPesquisa", QStringLiteral("Informação a ser pesquisada:"));
    btnLocalizar = NovoBotao(this, "btnLocalizar", QStringLiteral(" Localizar"), QStringLiteral(" Localizar"));
    auto pesquisa = [this] { Evento([this] { PesquisaProduto(edtPesquisa->text()); }); };
    connect(btnLocalizar, &QToolButton::clicked, this, pesquisa);
    connect(edtPesquisa, &QLineEdit::returnPressed, this, pesquisa);
    busca->addWidget(new QLabel(QStringLiteral("Filtro:"), this));
    busca->addWidget(cmbFiltro);
    busca->addWidget(new QLabel(QStringLiteral("Informação a ser pesquisada:"), this));
    busca->addWidget(edtPesquisa, 1);
    busca->addWidget(btnLocalizar);
    lblTotal = new QLabel(this);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    busca->addWidget(new QLabel(QStringLiteral("TOTAL:"), this));
    busca->addWidget(lblTotal);
    layout->addLayout(busca);

    lsvProdutos = NovaLista(this, "lsvProdutos",
                            {QStringLiteral("Cód. DANFE"), QStringLiteral("Descrição do DANFE"), QStringLiteral("QTD"),
                             QStringLiteral("CFOP"), QStringLiteral("Código"), QStringLiteral("Referência"),
                             QStringLiteral("Descrição no Sistema"), QStringLiteral("Vl. Unidade"), QStringLiteral("Vl. Total"),
                             QStringLiteral("cEAN")});
    lsvProdutos->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lsvProdutos, &QTreeWidget::itemDoubleClicked, this, [this] { Evento([this] { AssociaPorCadastro(); }); });
    connect(lsvProdutos, &QTreeWidget::currentItemChanged, this, [this] { MostraItem(); });
    pmnProdutos = new QMenu(this);
    auto acao = [this](const QString& texto, auto f) {
        QAction* a = pmnProdutos->addAction(texto);
        connect(a, &QAction::triggered, this, [this, f] { Evento([this, f] { f(); }); });
        return a;
    };
    mniProdutos = acao(QStringLiteral("Produtos"), [this] { AssociaPorCadastro(); });
    mniAlterar = acao(QStringLiteral("Alterar"), [this] { AlteraLinha(); });
    mniLimpar = acao(QStringLiteral("Limpar"), [this] { LimpaAssociacao(); });
    mniExcluir = acao(QStringLiteral("Excluir"), [this] { ExcluiLinha(); });
    connect(lsvProdutos, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmnProdutos->popup(lsvProdutos->viewport()->mapToGlobal(p)); });
    layout->addWidget(lsvProdutos, 1);
    resize(1100, 600);
}

void TfrmImportaXMLNFe::FormShow() {
    TfrmSimples::FormShow();
    // Editing lines belongs to custom imports; an authorised note is read-only.
    for (QWidget* w : {static_cast<QWidget*>(tbtExcluir), static_cast<QWidget*>(tbtAlterar)}) w->setEnabled(flPersonalizada);
    mniAlterar->setEnabled(flPersonalizada);
    mniExcluir->setEnabled(flPersonalizada);
    if (flAutorizado) {
        tbtExcluir->setEnabled(false);
        tbtConfirmar->setEnabled(false);
        tbtReverter->setEnabled(false);
        cmbCFOP->setEnabled(false);
    }
    Nota = LeNFeFornecedor(Arquivo);
    auto poe = [](QLineEdit* e, Currency v) { e->setText(numero(v)); };
    poe(edtBC, Nota.vBC);
    poe(edtICMS, Nota.vICMS);
    poe(edtBCST, Nota.vBCST);
    poe(edtST, Nota.vST);
    poe(edtProdutos, Nota.vProd);
    poe(edtTotalNota, Nota.vNF);
    poe(edtFrete, Nota.vFrete);
    poe(edtSeguro, Nota.vSeg);
    poe(edtDescontos, Nota.vDesc);
    poe(edtOutras, Nota.vOutro);
    poe(edtIPI, Nota.vIPI);
    MontaCFOP();
    MontaProdutos();
    pgcTotais->setCurrentIndex(0);
    lsvProdutos->setCurrentItem(nullptr);
    edtPesquisa->setFocus();
}

void TfrmImportaXMLNFe::FormKeyDown(QKeyEvent* e) {
    if (e->key() == Qt::Key_Delete && focusWidget() == lsvProdutos && flPersonalizada && !flAutorizado) {
        e->accept();
        Evento([this] { ExcluiLinha(); });
        return;
    }
    TfrmSimples::FormKeyDown(e);
}

// ------------------------------------------------------------------ loading

void TfrmImportaXMLNFe::MontaCFOP() {
    db::Query qry(DM->ADOConnection1);
    qry.SQL.setText(QStringLiteral("SELECT idCFOP, cdCFOP FROM fisCFOP WHERE cdCFOP IN ('1102', '2101', '2102', '2124', '2401', "
                                   "'2403', '2910') ORDER BY idCFOP"));
    Local->AbreConexao(qry);
    Local->MontaComboBox(QString(), QStringLiteral("idCFOP"), QStringLiteral("cdCFOP"), cmbCFOP, &qry);
    cmbCFOP->setCurrentIndex(0);
}

QList<TfrmImportaXMLNFe::LinhaCatalogo> TfrmImportaXMLNFe::Catalogo() {
    db::Query qry(DM->ADOConnection1);
    if (flValidado) {
        // The note's movement lines, with every supplier code of their products.
        qry.SQL.setText(QStringLiteral(
            "SELECT MP.idMovimentoProduto, P.idProduto, P.dsProduto, P.cdProduto, P.cdReferencia, C.cdCFOP, "
            "PF.cdProdutoFornecedor, PF.cEAN, MP.qtProduto, MP.vlProduto "
            "FROM estMovimento M "
            "JOIN estMovimentoProduto MP ON MP.idMovimento = M.idMovimento "
            "JOIN tbgProduto P ON P.idProduto = MP.idProduto "
            "JOIN tbgProdutoFornecedor PF ON PF.idProduto = P.idProduto "
            "LEFT JOIN fisCFOP C ON C.idCFOP = M.idCFOP "
            "WHERE M.idNota = :n ORDER BY MP.idMovimentoProduto, PF.idProdutoFornecedor"));
        qry.ParamByName(QStringLiteral("n")).Value = idNota;
    } else {
        qry.SQL.setText(QStringLiteral(
            "SELECT 0 AS idMovimentoProduto, P.idProduto, P.dsProduto, P.cdProduto, P.cdReferencia, '' AS cdCFOP, "
            "PF.cdProdutoFornecedor, PF.cEAN, 0 AS qtProduto, 0 AS vlProduto "
            "FROM tbgProdutoFornecedor PF JOIN tbgProduto P ON P.idProduto = PF.idProduto "
            "WHERE PF.idFornecedor = :f ORDER BY PF.idProdutoFornecedor"));
        qry.ParamByName(QStringLiteral("f")).Value = idFornecedor;
    }
    Local->AbreConexao(qry);
    QList<LinhaCatalogo> linhas;
    QHash<QString, int> porCodigo;
    for (qry.First(); !qry.Eof(); qry.Next()) {
        LinhaCatalogo l;
        auto f = [&qry](const char* n) { return qry.FieldByName(QLatin1String(n)); };
        l.idProduto = f("idProduto").AsInteger();
        l.idMovimentoProduto = f("idMovimentoProduto").Value().toLongLong();
        l.dsProduto = f("dsProduto").AsString().trimmed();
        l.cdProduto = f("cdProduto").AsString().trimmed();
        l.cdReferencia = f("cdReferencia").AsString().trimmed();
        l.cdCFOP = f("cdCFOP").AsString().trimmed();
        l.cdProdutoFornecedor = f("cdProdutoFornecedor").AsString().trimmed();
        l.cEAN = f("cEAN").AsString().trimmed();
        l.qtProduto = Currency::fromVariant(f("qtProduto").Value());
        l.vlProduto = Currency::fromVariant(f("vlProduto").Value());
        ++porCodigo[l.cdProdutoFornecedor];
        linhas << l;
    }
    for (LinhaCatalogo& l : linhas) l.qtdPorCodigo = porCodigo.value(l.cdProdutoFornecedor);
    return linhas;
}

void TfrmImportaXMLNFe::PoeValores(QTreeWidgetItem* linha, Currency quantidade, Currency unitario) {
    const Currency total = multiplica(quantidade, unitario);
    linha->setText(colQTD, regional::formatGeneral(quantidade.toDouble()));
    linha->setData(colQTD, Valor, static_cast<qlonglong>(quantidade.raw()));
    linha->setText(colVlU, numero(unitario));
    linha->setData(colVlU, Valor, static_cast<qlonglong>(unitario.raw()));
    linha->setText(colVlT, numero(total));
    linha->setData(colVlT, Valor, static_cast<qlonglong>(total.raw()));
}

void TfrmImportaXMLNFe::PoeProduto(QTreeWidgetItem* linha, int idProduto, const QString& codigo, const QString& referencia,
                                   const QString& descricao) {
    linha->setText(colCod, codigo);
    linha->setText(colRef, referencia);
    linha->setText(colDescS, descricao);
    linha->setData(colDescS, Valor, idProduto);
}

void TfrmImportaXMLNFe::MontaProdutos() {
    lsvProdutos->clear();
    const QList<LinhaCatalogo> catalogo = Catalogo();
    // A confirmed note answers each of its rows with one saved line of its
    // own, in order, so a product the supplier billed on two rows keeps the
    // values of each row.
    QSet<qint64> usadas;
    for (const ItemNFeXml& it : Nota.itens) {
        qint64 usada = 0;
        auto* linha = new QTreeWidgetItem(lsvProdutos);
        linha->setText(colCaption, it.cProd);
        linha->setData(colCaption, Valor, it.nItem);
        linha->setText(colDesc, it.xProd);
        linha->setText(colcEAN, it.cEAN);
        PoeValores(linha, it.qCom, it.vUnCom);
        for (const LinhaCatalogo& c : catalogo) {
            if (c.cdProdutoFornecedor != it.cProd) continue;
            if (c.qtdPorCodigo > 1 && c.cEAN != it.cEAN.trimmed()) continue;
            if (flValidado) {
                if (usadas.contains(c.idMovimentoProduto) || (usada != 0 && usada != c.idMovimentoProduto)) continue;
                usada = c.idMovimentoProduto;
            }
            PoeProduto(linha, c.idProduto, c.cdProduto, c.cdReferencia, c.dsProduto);
            linha->setText(colCFOP, c.cdCFOP);
            if (flValidado && flPersonalizada) PoeValores(linha, c.qtProduto, c.vlProduto);
        }
        if (usada != 0) usadas.insert(usada);
        if (flValidado && linha->text(colDescS).isEmpty()) delete linha;
    }
    AtualizaTotal();
    if (lsvProdutos->topLevelItemCount() > 0) lsvProdutos->setCurrentItem(lsvProdutos->topLevelItem(0));
    lsvProdutos->setFocus();
}

const ItemNFeXml* TfrmImportaXMLNFe::Item(const QTreeWidgetItem* linha) const {
    if (!linha) return nullptr;
    const int n = linha->data(colCaption, Valor).toInt();
    for (const ItemNFeXml& it : Nota.itens)
        if (it.nItem == n) return &it;
    return nullptr;
}

void TfrmImportaXMLNFe::MostraItem() {
    const ItemNFeXml* it = Item(lsvProdutos->currentItem());
    if (!it) return;
    edtCodigoDanfe->setText(it->cProd);
    edtDescricaoDanfe->setText(it->xProd);
    edtQuantidade->setText(regional::formatGeneral(it->qCom.toDouble()));
    edtValorUnitario->setText(numero(it->vUnCom));
    edtItemBC->setText(numero(it->vBC));
    edtItemAliqICMS->setText(numero(it->pICMS));
    edtItemICMS->setText(numero(it->vICMS));
    edtItemCST->setText(it->CST);
    edtItemIPI->setText(numero(it->vIPI));
}

Currency TfrmImportaXMLNFe::Total() const {
    Currency soma;
    for (int r = 0; r < lsvProdutos->topLevelItemCount(); ++r) soma += valorDe(lsvProdutos->topLevelItem(r), colVlT);
    return soma;
}

void TfrmImportaXMLNFe::AtualizaTotal() { lblTotal->setText(QStringLiteral("R$ ") + numero(Total())); }

// ------------------------------------------------------------------ association

bool TfrmImportaXMLNFe::AssociaProduto(int idProduto, const QString& codigo, const QString& cEAN) {
    db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPItbgProdutoFornecedorXML2"));
    sp.ParamByName(QStringLiteral("@idProduto")).Value = idProduto;
    sp.ParamByName(QStringLiteral("@cdProdutoFornecedor")).Value = codigo.trimmed();
    sp.ParamByName(QStringLiteral("@cEAN")).Value = cEAN.trimmed();
    sp.ParamByName(QStringLiteral("@idFornecedor")).Value = idFornecedor;
    sp.ExecProc();
    return sp.Sucesso();
}

bool TfrmImportaXMLNFe::RemoveAssociacao(int idProduto, const QString& codigo, const QString& cEAN) {
    db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPDtbgProdutoFornecedorXML"));
    sp.ParamByName(QStringLiteral("@idProduto")).Value = idProduto;
    sp.ParamByName(QStringLiteral("@cdProdutoFornecedor")).Value = codigo.trimmed();
    sp.ParamByName(QStringLiteral("@idFornecedor")).Value = idFornecedor;
    sp.ParamByName(QStringLiteral("@cEAN")).Value = cEAN.trimmed();
    sp.ExecProc();
    return sp.Sucesso();
}

int TfrmImportaXMLNFe::BuscaLinhaSemProduto() {
    for (int r = 0; r < lsvProdutos->topLevelItemCount(); ++r) {
        if (lsvProdutos->topLevelItem(r)->text(colCod).isEmpty()) {
            lsvProdutos->setCurrentItem(lsvProdutos->topLevelItem(r));
            return r;
        }
    }
    return -1;
}

void TfrmImportaXMLNFe::LocalizaProduto(const QString& codProduto, const QString& cdReferencia, const QString& dsProduto,
                                        int idProduto) {
    const int r = BuscaLinhaSemProduto();
    if (r < 0) {
        Local->MSG_OK(QStringLiteral("Nenhum produto marcado!"));
        return;
    }
    QTreeWidgetItem* linha = lsvProdutos->topLevelItem(r);
    PoeProduto(linha, idProduto, codProduto, cdReferencia, dsProduto);
    if (!AssociaProduto(idProduto, linha->text(colCaption), linha->text(colcEAN)))
        Local->MSG_OK(QStringLiteral("Não Foi possível associar o produto!"));
}

bool TfrmImportaXMLNFe::PesquisaProduto(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) {
        Local->MSG_OK(QStringLiteral("Campo da busca vazio!"));
        return false;
    }
    db::Query qry(DM->ADOConnection1);
    const bool porReferencia = cmbFiltro->currentIndex() == 1;
    qry.SQL.setText(QStringLiteral("SELECT P.idProduto, P.dsProduto, P.cdProduto, P.cdReferencia, PF.cdProdutoFornecedor "
                                   "FROM tbgProduto P "
                                   "LEFT JOIN tbgProdutoFornecedor PF ON PF.idProduto = P.idProduto AND PF.idFornecedor = :f "
                                   "WHERE ") +
                    (porReferencia ? DM->ADOConnection1->dialect().contains(QStringLiteral("P.cdReferencia"), QStringLiteral(":t"))
                                   : QStringLiteral("P.cdProduto = :t")) +
                    QStringLiteral(" ORDER BY P.cdProduto"));
    qry.ParamByName(QStringLiteral("f")).Value = idFornecedor;
    qry.ParamByName(QStringLiteral("t")).Value = db::Dialect::searchText(t);
    Local->AbreConexao(qry);
    if (qry.IsEmpty()) {
        Local->MSG_OK(QStringLiteral("Nenhum produto encontrado!"));
        edtPesquisa->setFocus();
        return false;
    }
    auto f = [&qry](const char* n) { return qry.FieldByName(QLatin1String(n)).AsString().trimmed(); };
    int escolhido = 0;
    if (qry.RecordCount() == 1) {
        qry.First();
        escolhido = qry.FieldByName(QStringLiteral("idProduto")).AsInteger();
    } else {
        TfrmSelecaoBuscaProduto dlg(this);
        for (qry.First(); !qry.Eof(); qry.Next())
            dlg.Adiciona(qry.FieldByName(QStringLiteral("idProduto")).AsInteger(), f("cdProduto"), f("cdReferencia"),
                         f("cdProdutoFornecedor"), f("dsProduto"));
        if (Local->ShowModal(dlg) == mrOk) escolhido = dlg.idProduto;
    }
    if (escolhido > 0) {
        for (qry.First(); !qry.Eof(); qry.Next()) {
            if (qry.FieldByName(QStringLiteral("idProduto")).AsInteger() != escolhido) continue;
            LocalizaProduto(f("cdProduto"), f("cdReferencia"), f("dsProduto"), escolhido);
            break;
        }
    }
    cmbFiltro->setCurrentIndex(0);
    edtPesquisa->clear();
    edtPesquisa->setFocus();
    return true;
}

void TfrmImportaXMLNFe::AssociaPorCadastro() {
    if (flAutorizado) {
        Local->MSG_OK(QStringLiteral("Desautorize o envio para editar!"));
        return;
    }
    QTreeWidgetItem* linha = lsvProdutos->currentItem();
    if (!linha) {
        Local->MSG_OK(QStringLiteral("Nenhum Produto Selecionado!"));
        return;
    }
    TfrmCadProduto f(this);
    f.Secundaria = true;
    f.OcultarBarraSuperior();
    if (Local->ShowModal(f) != mrOk || !f.TemRegistros()) return;
    const int id = f.QRY->FieldByName(QStringLiteral("idProduto")).AsInteger();
    PoeProduto(linha, id, f.QRY->FieldByName(QStringLiteral("cdProduto")).AsString().trimmed(),
               f.QRY->FieldByName(QStringLiteral("cdReferencia")).AsString().trimmed(),
               f.QRY->FieldByName(QStringLiteral("dsProduto")).AsString().trimmed());
    if (!AssociaProduto(id, linha->text(colCaption), linha->text(colcEAN)))
        Local->MSG_OK(QStringLiteral("Não Foi possível associar o produto!"));
}

void TfrmImportaXMLNFe::LimpaAssociacao() {
    QTreeWidgetItem* linha = lsvProdutos->currentItem();
    if (!linha) {
        Local->MSG_OK(QStringLiteral("Nenhum produto selecionado!"));
        return;
    }
    const int id = linha->data(colDescS, Valor).toInt();
    for (int c : {colCFOP, colDescS, colRef, colCod}) linha->setText(c, QString());
    if (!RemoveAssociacao(id, linha->text(colCaption), linha->text(colcEAN)))
        Local->MSG_OK(QStringLiteral("Erro ao remover associação!"));
}

void TfrmImportaXMLNFe::AlteraLinha() {
    if (!flPersonalizada) return;
    QTreeWidgetItem* linha = lsvProdutos->currentItem();
    if (!linha) {
        Local->MSG_OK(QStringLiteral("Nenhum regitro selecionado!"));
        return;
    }
    TfrmEditaProduto dlg(this);
    const Currency q = valorDe(linha, colQTD);
    dlg.setProduto(linha->text(colDesc), static_cast<int>(q.raw() / Currency::Scale), valorDe(linha, colVlU));
    if (Local->ShowModal(dlg) != mrOk) return;
    PoeValores(linha, Currency::fromInt(dlg.Quantidade()), dlg.ValorUnitario());
    AtualizaTotal();
}

void TfrmImportaXMLNFe::ExcluiLinha() {
    if (!flPersonalizada) return;
    QTreeWidgetItem* linha = lsvProdutos->currentItem();
    if (!linha) {
        Local->MSG_OK(QStringLiteral("Nenhum regitro selecionado!"));
        return;
    }
    if (Local->MSG_SIM_NAO(QStringLiteral("Tem certeza que deseja excluir?")) != mrYes) return;
    delete linha;
    AtualizaTotal();
}

void TfrmImportaXMLNFe::EscolheCFOP(int indice) {
    if (indice < 0) return;
    const QString codigo = cmbCFOP->itemText(indice).trimmed();
    for (int r = 0; r < lsvProdutos->topLevelItemCount(); ++r) lsvProdutos->topLevelItem(r)->setText(colCFOP, codigo);
    cmbCFOP->setCurrentIndex(0);
}

// ------------------------------------------------------------------ confirmation

void TfrmImportaXMLNFe::Confirmar() {
    if (flAutorizado) return;
    for (int r = 0; r < lsvProdutos->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* l = lsvProdutos->topLevelItem(r);
        if (l->text(colCFOP).trimmed().isEmpty()) {
            Local->MSG_OK(QStringLiteral("Informe o CFOP!"));
            return;
        }
        if (l->text(colRef).trimmed().isEmpty() || l->text(colDescS).trimmed().isEmpty()) {
            Local->MSG_OK(QStringLiteral("Existem produtos não associados!"));
            return;
        }
    }
    if (centavos(Total()) != centavos(Nota.vProd)) {
        Local->MSG_OK(QStringLiteral("O valor total dos produtos não bate com o total presente na nota!"));
        return;
    }
    // Stock counts whole units: a fractional quantity is named before anything is written.
    for (int r = 0; r < lsvProdutos->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* l = lsvProdutos->topLevelItem(r);
        if (!inteira(valorDe(l, colQTD))) {
            Local->MSG_OK(QStringLiteral("A quantidade do produto \"%1\" (%2) não é inteira: o estoque só aceita unidades inteiras.")
                              .arg(l->text(colDesc), l->text(colQTD)));
            return;
        }
    }
    try {
        db::TransactionGuard tx(DM->ADOConnection1);
        GravaMovimento();
        if (Local->Volte(QStringLiteral("SELECT COUNT(*) AS qt FROM tbgTributacaoProduto WHERE idNota = :n"), QStringLiteral("qt"),
                         {{QStringLiteral("n"), idNota}}, 0)
                .toInt() == 0)
            GravaTributacoes();
        TfrmControleNFe historico;
        historico.InsereHistorico(idNota, 5, QStringLiteral("Produtos Validados!"));
        if (flPersonalizada) ConcluiMovimentoPersonalizado();
        tx.Commit();
    } catch (const std::exception&) {
        Local->MSG_OK(QStringLiteral("Associação falhou!"));
        return;
    }
    Local->MSG_OK(QStringLiteral("Associação concluída!"));
    setModalResult(mrOk);
}

void TfrmImportaXMLNFe::GravaMovimento() {
    // The previous confirmation's movement goes first, taking back what its lines added.
    db::StoredProc del(DM->ADOConnection1, QStringLiteral("SPDestMovimento"));
    del.ParamByName(QStringLiteral("@idNota")).Value = idNota;
    del.ExecProc();

    // The movement takes the CFOP the lines carry, the one the user applied to them.
    const QString cfop = lsvProdutos->topLevelItemCount() > 0 ? lsvProdutos->topLevelItem(0)->text(colCFOP).trimmed() : QString();
    const QVariant idCFOP = Local->Volte(QStringLiteral("SELECT MIN(idCFOP) AS id FROM fisCFOP WHERE cdCFOP = :c"),
                                         QStringLiteral("id"), {{QStringLiteral("c"), cfop}});
    db::StoredProc mov(DM->ADOConnection1, QStringLiteral("SPIestMovimento6"));
    mov.ParamByName(QStringLiteral("@idNota")).Value = idNota;
    mov.ParamByName(QStringLiteral("@idLoja")).Value = idLoja;
    mov.ParamByName(QStringLiteral("@idCFOP")).Value = idCFOP;
    mov.ParamByName(QStringLiteral("@dsMovimento")).Value = QStringLiteral("Importação de NFE por arquivo XML!");
    mov.ParamByName(QStringLiteral("@idTipoMovimento")).Value = flPersonalizada ? 2 : 14;
    mov.ParamByName(QStringLiteral("@vlMovimento")).Value = Nota.vNF.toVariant();
    mov.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
    mov.ExecProc();
    const qint64 idMovimento = mov.ParamByName(QStringLiteral("@idMovimento")).Value.toLongLong();
    if (idMovimento <= 0) throw ivelo::Exception(QStringLiteral("Movimento não gravado."));
    for (int r = 0; r < lsvProdutos->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* l = lsvProdutos->topLevelItem(r);
        db::StoredProc lin(DM->ADOConnection1, QStringLiteral("SPIestMovimentoProduto"));
        lin.ParamByName(QStringLiteral("@idMovimento")).Value = idMovimento;
        lin.ParamByName(QStringLiteral("@idProduto")).Value = l->data(colDescS, Valor);
        lin.ParamByName(QStringLiteral("@qtProduto")).Value = static_cast<qlonglong>(valorDe(l, colQTD).raw() / Currency::Scale);
        lin.ParamByName(QStringLiteral("@vlProduto")).Value = valorDe(l, colVlU).toVariant();
        lin.ExecProc();
    }
}

void TfrmImportaXMLNFe::GravaTributacoes() {
    for (int r = 0; r < lsvProdutos->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* l = lsvProdutos->topLevelItem(r);
        const ItemNFeXml* it = Item(l);
        if (!it) continue;
        db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPItbgTributacaoProduto"));
        sp.ParamByName(QStringLiteral("@idProduto")).Value = l->data(colDescS, Valor);
        sp.ParamByName(QStringLiteral("@idNota")).Value = idNota;
        sp.ParamByName(QStringLiteral("@cdSituacao")).Value = it->CST;
        sp.ParamByName(QStringLiteral("@cdOrigem")).Value = it->orig;
        sp.ParamByName(QStringLiteral("@NCM")).Value = it->NCM;
        sp.ParamByName(QStringLiteral("@sgUnidade")).Value = it->uCom;
        sp.ParamByName(QStringLiteral("@qtProduto")).Value = it->qCom.toVariant();
        sp.ParamByName(QStringLiteral("@vlBruto")).Value = it->vUnCom.toVariant();
        sp.ParamByName(QStringLiteral("@vlDesconto")).Value = it->vDesc.toVariant();
        sp.ParamByName(QStringLiteral("@aliqIPI")).Value = it->pIPI.toVariant();
        sp.ParamByName(QStringLiteral("@vlIPI")).Value = it->vIPI.toVariant();
        sp.ParamByName(QStringLiteral("@aliqICMS")).Value = it->pICMS.toVariant();
        sp.ParamByName(QStringLiteral("@vlICMS")).Value = it->vICMS.toVariant();
        sp.ParamByName(QStringLiteral("@vlBcICMS")).Value = it->vBC.toVariant();
        sp.ParamByName(QStringLiteral("@vlCustoNota")).Value = it->vUnTrib.toVariant();
        sp.ExecProc();
    }
}

void TfrmImportaXMLNFe::ConcluiMovimentoPersonalizado() {
    for (int r = 0; r < lsvProdutos->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* l = lsvProdutos->topLevelItem(r);
        db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPIestAlteraEstoqueImportacao"));
        sp.ParamByName(QStringLiteral("@idProduto")).Value = l->data(colDescS, Valor);
        sp.ParamByName(QStringLiteral("@qtAtual")).Value = valorDe(l, colQTD).toVariant();
        sp.ParamByName(QStringLiteral("@idLoja")).Value = idLoja;
        sp.ParamByName(QStringLiteral("@idNota")).Value = idNota;
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
        sp.ExecProc();
    }
}
