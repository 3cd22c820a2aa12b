/*
 * Shows the stock of one shop as a tree of products under their groups and lets the user change a
 * product's ideal quantity. The shop picked in the list gives ChaveID, which MontaArvore uses to
 * load the shop's stock rows into ProdutosLoja and to build the tree nodes. Node and record share
 * the idProdutoLoja key, so selecting a node fills the product panel from memory, without another
 * query. SetFields therefore has to run before MontaArvore, and a rebuild replaces both the nodes
 * and the records. After a save the tree is loaded again and the same product is found by its
 * code.
 */
#include "ufrmEstoqueLoja.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/NumericEdits.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

// Holds idProdutoLoja on a product node and 0 on a group node, which is how the rest of the code
// tells them apart.
constexpr int RoleChave = Qt::UserRole;
// Set on product nodes only; ProcuraCodigo compares against it.
constexpr int RoleCodigo = Qt::UserRole + 1;

// A shop holding at least one unit of a product that meets `condicao`.
QString lojaComProduto(const QString& condicao) {
    // EXISTS keeps a shop to one row in the list however many of its products match. Shops that
    // have the product registered but at quantity 0 are left out.
    return QStringLiteral("EXISTS (SELECT 1 FROM estProdutoLoja PLB JOIN tbgProduto PB ON "
                          "PB.idProduto = PLB.idProduto "
                          "WHERE PLB.idLoja = L.idLoja AND PLB.qtAtual >= 1 AND ") +
           condicao + QLatin1Char(')');
}

// A widget placed in a QToolBar is shown or hidden through the action that wraps it, not through
// the widget itself, so the action has to be looked up first.
void escondeBotao(QToolBar* barra, QWidget* botao) {
    for (QAction* a : barra->actions())
        if (barra->widgetForAction(a) == botao) a->setVisible(false);
}

QString textoMaiusculo(const QVariant& v) { return v.toString().toUpper(); }

} // namespace

// The empty test comes first, so a product at 0 is red even when its ideal quantity is also 0.
// With an ideal of 5, a stock of 3 gives CorAbaixoIdeal, and 5 or more gives black.
QColor CorEstoque(int qtAtual, int qtIdeal) {
    if (qtAtual <= 0) return QColor(Qt::red);
    if (qtAtual < qtIdeal) return TfrmEstoqueLoja::CorAbaixoIdeal;
    return QColor(Qt::black);
}

TfrmEstoqueLoja::TfrmEstoqueLoja(QWidget* parent) : TfrmCad_SP(parent) {
    setObjectName(QStringLiteral("frmEstoqueLoja"));
    setWindowTitle(QStringLiteral("Estoque Loja"));
    SPU.setProcedureName(QStringLiteral("SPUestProdutoLoja2"));
    qryProdutos = new db::Query(DM->ADOConnection1, this);
    escondeBotao(ToolBar1, tbtInclui);
    escondeBotao(ToolBar1, tbtExclui);
    tbtSeparador->setVisible(false);

    Localiza.Adiciona(QStringLiteral("Loja"), QStringLiteral("L.nmLoja"));
    // The product filters still select shops, not products: each one wraps its condition on PB in
    // lojaComProduto.
    Localiza.Adiciona(QStringLiteral("Produto"), [](const db::Dialect& d, const QString& p) {
        return lojaComProduto(d.contains(QStringLiteral("PB.dsProduto"), p));
    });
    Localiza.Adiciona(QStringLiteral("Cód. Produto"), [](const db::Dialect&, const QString& p) {
        return lojaComProduto(QStringLiteral("PB.cdProduto = ") + p);
    });
    Localiza.Adiciona(QStringLiteral("Referência"), [](const db::Dialect&, const QString& p) {
        return lojaComProduto(QStringLiteral("PB.cdReferencia = ") + p);
    });

    auto* layout = new QVBoxLayout(tbsDados);
    auto* cabecalho = new QGridLayout;
    // Each row points at the member that will receive the value label, so the loop below both
    // creates the label and assigns the field.
    const struct {
        const char* rotulo;
        QLabel** valor;
        const char* nome;
    } rotulos[] = {{"LOJA", &lblLoja, "lblLoja"},
                   {"CNPJ", &lblCNPJ, "lblCNPJ"},
                   {"RESPONSÁVEL", &lblResponsavel, "lblResponsavel"},
                   {"CIDADE", &lblCidade, "lblCidade"}};
    int coluna = 0;
    for (const auto& r : rotulos) {
        auto* titulo = new QLabel(QString::fromUtf8(r.rotulo), tbsDados);
        QFont f = titulo->font();
        f.setBold(true);
        titulo->setFont(f);
        *r.valor = new QLabel(tbsDados);
        (*r.valor)->setObjectName(QLatin1String(r.nome));
        cabecalho->addWidget(titulo, 0, coluna);
        // The column advances only here, after title and value have been placed in the same one.
        cabecalho->addWidget(*r.valor, 1, coluna++);
    }
    layout->addLayout(cabecalho);

    auto* busca = new QHBoxLayout;
    bedtBusca = new QLineEdit(tbsDados);
    bedtBusca->setObjectName(QStringLiteral("bedtBusca"));
    bedtBusca->setToolTip(QStringLiteral("Busca atravez do código de barras!"));
    bedtBusca->setPlaceholderText(QStringLiteral("Busca atravez do código de barras!"));
    // Enter has a use of its own in this field: returnPressed runs BuscaCodigo.
    bedtBusca->setProperty("EnterAsTab", false);
    btnBusca = new QToolButton(tbsDados);
    btnBusca->setObjectName(QStringLiteral("btnBusca"));
    btnBusca->setText(QStringLiteral("..."));
    btnBusca->setToolTip(QStringLiteral("Pesquisar..."));
    busca->addWidget(bedtBusca, 1);
    busca->addWidget(btnBusca);
    layout->addLayout(busca);

    auto* corpo = new QHBoxLayout;
    tvProdutos = new QTreeWidget(tbsDados);
    tvProdutos->setObjectName(QStringLiteral("tvProdutos"));
    tvProdutos->setHeaderHidden(true);
    tvProdutos->setUniformRowHeights(true);
    corpo->addWidget(tvProdutos, 3);

    gbDadosProduto = new QGroupBox(QStringLiteral("DADOS DO PRODUTO"), tbsDados);
    gbDadosProduto->setObjectName(QStringLiteral("gbDadosProduto"));
    auto* dados = new QFormLayout(gbDadosProduto);
    // Both helpers create read-only fields, since the panel displays the record held in
    // ProdutosLoja. The ideal quantity is created separately because it is the one value the user
    // may type.
    auto texto = [this](const char* nome) {
        auto* e = new QLineEdit(gbDadosProduto);
        e->setObjectName(QLatin1String(nome));
        e->setReadOnly(true);
        return e;
    };
    auto valor = [this](const char* nome) {
        auto* e = new TFloatEdt(gbDadosProduto);
        e->setObjectName(QLatin1String(nome));
        e->setReadOnly(true);
        return e;
    };
    edtCodigo = texto("edtCodigo");
    edtDescricao = texto("edtDescricao");
    edtReferencia = texto("edtReferencia");
    edtMarca = texto("edtMarca");
    edtModelo = texto("edtModelo");
    edtFabricante = texto("edtFabricante");
    fedtVlCompra = valor("fedtVlCompra");
    fedtVlVenda = valor("fedtVlVenda");
    iedtDisponiveis = new TIntegerEdt(gbDadosProduto);
    iedtDisponiveis->setObjectName(QStringLiteral("iedtDisponiveis"));
    iedtDisponiveis->setReadOnly(true);
    iedtQtIdeal = new TIntegerEdt(gbDadosProduto);
    iedtQtIdeal->setObjectName(QStringLiteral("iedtQtIdeal"));
    iedtQtIdeal->setToolTip(QStringLiteral("Qt. Ideal"));
    fedtValorTotal = valor("fedtValorTotal");
    dados->addRow(QStringLiteral("Código"), edtCodigo);
    dados->addRow(QStringLiteral("Descrição"), edtDescricao);
    dados->addRow(QStringLiteral("Referência"), edtReferencia);
    dados->addRow(QStringLiteral("Marca"), edtMarca);
    dados->addRow(QStringLiteral("Modelo"), edtModelo);
    dados->addRow(QStringLiteral("Fabricante"), edtFabricante);
    dados->addRow(QStringLiteral("Vl. Compra"), fedtVlCompra);
    dados->addRow(QStringLiteral("Vl. Venda"), fedtVlVenda);
    dados->addRow(QStringLiteral("Disponíveis"), iedtDisponiveis);
    dados->addRow(QStringLiteral("Qt. Ideal"), iedtQtIdeal);
    dados->addRow(QStringLiteral("Valor Total"), fedtValorTotal);
    corpo->addWidget(gbDadosProduto, 2);
    layout->addLayout(corpo, 1);

    auto* legenda = new QHBoxLayout;
    // The legend uses the same colours as CorEstoque; a change there has to be repeated here.
    // Black, the normal case, has no entry.
    const struct {
        QColor cor;
        const char* texto;
    } cores[] = {{CorAbaixoIdeal, "Estoque abaixo da quantidade ideal"},
                 {QColor(Qt::red), "Sem estoque"}};
    for (const auto& c : cores) {
        auto* amostra = new QLabel(tbsDados);
        amostra->setFixedSize(14, 14);
        amostra->setStyleSheet(QStringLiteral("background-color: %1;").arg(c.cor.name()));
        legenda->addWidget(amostra);
        legenda->addWidget(new QLabel(QString::fromUtf8(c.texto), tbsDados));
        legenda->addSpacing(16);
    }
    legenda->addStretch(1);
    layout->addLayout(legenda);

    // The current item can be null or a group node; MostraProduto blanks the panel in both cases.
    connect(tvProdutos, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* atual) { Evento([this, atual] { MostraProduto(atual); }); });
    Liga(bedtBusca, &QLineEdit::returnPressed, [this] { BuscaCodigo(); });
    Liga(btnBusca, &QToolButton::clicked, [this] { BuscaCodigo(); });
    resize(900, 600);
}

// ------------------------------------------------------------------ shops

void TfrmEstoqueLoja::MontaQry(bool PreencherCampos) {
    // The inner join on segUsuarioLoja limits the list to shops linked to the logged-in user,
    // while the left join keeps shops that have no responsible person.
    MontaLista(
            QStringLiteral(
                    "SELECT L.idLoja, L.nmLoja, formatarCNPJ(L.cdCNPJ) AS CNPJ, R.nmPessoa AS "
                    "nmResponsavel, "
                    "L.nmCidade AS Cidade FROM vwLoja L "
                    "JOIN segUsuarioLoja UL ON UL.idLoja = L.idLoja AND UL.idPessoa = :idUsuario "
                    "LEFT JOIN tbgPessoa R ON R.idPessoa = L.idResponsavel"),
            QStringLiteral("L.idLoja"), QStringLiteral("L.nmLoja"), PreencherCampos);
    // The parameter belongs to the SQL handed over above, so its value is set after MontaLista.
    QRY->ParamByName(QStringLiteral("idUsuario")).Value = Local->idUsuario;
}

void TfrmEstoqueLoja::SetVisible() {
    // Without this, a second call would add the same columns again.
    dbg->clearColumns();
    TGeral::AdicionaColuna(QStringLiteral("nmLoja"), QStringLiteral("Loja"), 200, taLeftJustify,
                           dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("CNPJ"), QStringLiteral("CNPJ"), 130, taLeftJustify, dbg,
                           0);
    TGeral::AdicionaColuna(QStringLiteral("nmResponsavel"), QStringLiteral("Responsável"), 180,
                           taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("Cidade"), QStringLiteral("Cidade"), 180, taLeftJustify,
                           dbg, 0);
    dbg->setFieldText(QStringLiteral("nmLoja"), textoMaiusculo);
    dbg->setFieldText(QStringLiteral("nmResponsavel"), textoMaiusculo);
}

void TfrmEstoqueLoja::SetFields() {
    // MontaArvore reads this key to choose which shop's stock to load.
    ChaveID = QRY->FieldByName(QStringLiteral("idLoja")).AsInteger();
    lblLoja->setText(QRY->FieldByName(QStringLiteral("nmLoja")).AsString().toUpper());
    lblCNPJ->setText(QRY->FieldByName(QStringLiteral("CNPJ")).AsString());
    lblResponsavel->setText(QRY->FieldByName(QStringLiteral("nmResponsavel")).AsString().toUpper());
    lblCidade->setText(QRY->FieldByName(QStringLiteral("Cidade")).AsString().toUpper());
}

// ------------------------------------------------------------------ tree

void TfrmEstoqueLoja::tbsDadosShow() {
    tbsDados->setEnabled(true);
    // The panel stays disabled until tbtAlteraClick opens it for editing.
    gbDadosProduto->setEnabled(false);
    bedtBusca->clear();
    Local->LimpaGroupBox(gbDadosProduto);
    // Must come before MontaArvore, which would otherwise load the stock of the previously shown
    // shop.
    if (TemRegistros()) SetFields();
    MontaArvore();
}

// One row per stock record of the shop. The TU subquery picks the highest idTributacaoProduto of
// each product, so a product with tax rows 4 and 9 appears once, with the vlBruto of row 9;
// joining the table directly would repeat it. The left joins keep products lacking a group, brand,
// model, manufacturer or tax row. MontaArvore depends on the ordering by group name, because it
// starts a new node whenever the name changes.
QString TfrmEstoqueLoja::SqlArvore() {
    return QStringLiteral("SELECT PL.idProdutoLoja, P.idGrupo, G.nmGrupo, P.idProduto, "
                          "P.dsProduto, P.cdProduto, P.cdReferencia, MA.nmMarca, MO.nmModelo, "
                          "F.nmFabricante, P.vlVenda, T.vlBruto, "
                          "PL.qtAtual, PL.qtIdeal "
                          "FROM estProdutoLoja PL "
                          "JOIN tbgProduto P ON P.idProduto = PL.idProduto "
                          "JOIN tbgLoja L ON L.idLoja = PL.idLoja "
                          "LEFT JOIN tbgGrupo G ON G.idGrupo = P.idGrupo "
                          "LEFT JOIN tbgMarca MA ON MA.idMarca = P.idMarca "
                          "LEFT JOIN tbgModelo MO ON MO.idModelo = P.idModelo "
                          "LEFT JOIN tbgFabricante F ON F.idFabricante = P.idFabricante "
                          "LEFT JOIN (SELECT idProduto, MAX(idTributacaoProduto) AS idUltima FROM "
                          "tbgTributacaoProduto GROUP BY idProduto) TU "
                          "  ON TU.idProduto = P.idProduto "
                          "LEFT JOIN tbgTributacaoProduto T ON T.idTributacaoProduto = TU.idUltima "
                          "WHERE PL.idLoja = :l "
                          "ORDER BY COALESCE(G.nmGrupo, ''), P.dsProduto");
}

void TfrmEstoqueLoja::MontaArvore() {
    qryProdutos->Close();
    qryProdutos->Parameters.Clear();
    qryProdutos->SQL.setText(SqlArvore());
    qryProdutos->ParamByName(QStringLiteral("l")).Value = ChaveID;
    Local->AbreConexao(*qryProdutos);

    ProdutosLoja.clear();
    tvProdutos->clear();
    const db::Query& q = *qryProdutos;
    // Column positions are resolved once, before the loop, rather than by name for every row.
    const int cChave = q.fieldIndex(QStringLiteral("idProdutoLoja")),
              cGrupo = q.fieldIndex(QStringLiteral("nmGrupo")),
              cProduto = q.fieldIndex(QStringLiteral("idProduto")),
              cDescricao = q.fieldIndex(QStringLiteral("dsProduto")),
              cCodigo = q.fieldIndex(QStringLiteral("cdProduto")),
              cReferencia = q.fieldIndex(QStringLiteral("cdReferencia")),
              cMarca = q.fieldIndex(QStringLiteral("nmMarca")),
              cModelo = q.fieldIndex(QStringLiteral("nmModelo")),
              cFabricante = q.fieldIndex(QStringLiteral("nmFabricante")),
              cVenda = q.fieldIndex(QStringLiteral("vlVenda")),
              cBruto = q.fieldIndex(QStringLiteral("vlBruto")),
              cAtual = q.fieldIndex(QStringLiteral("qtAtual")),
              cIdeal = q.fieldIndex(QStringLiteral("qtIdeal"));

    // Nodes are gathered in lists and attached in bulk: the children when their group closes, the
    // top level after the loop.
    QList<QTreeWidgetItem*> topo;
    QList<QTreeWidgetItem*> filhos;
    QTreeWidgetItem* grupo = nullptr;
    // Starts empty, so leading rows without a group name do not open a group node.
    QString grupoAnterior;
    // A group node shows how many stock rows of the shop it holds, empty ones included.
    auto fechaGrupo = [&] {
        // Uses grupoAnterior for the caption, so it must run before that variable takes the next
        // name. A group LENTES with 3 rows becomes "LENTES (3)". On the first call there is no
        // group yet and nothing is attached.
        if (grupo) {
            grupo->setText(0, grupoAnterior + QStringLiteral(" (") +
                                      QString::number(filhos.size()) + QLatin1Char(')'));
            grupo->addChildren(filhos);
        }
        filhos.clear();
    };
    ProdutosLoja.reserve(q.RecordCount());
    for (int r = 0; r < q.RecordCount(); ++r) {
        const int chave = q.value(r, cChave).toInt();
        TProdutos p;
        p.idProduto = q.value(r, cProduto).toInt();
        p.dsProduto = q.value(r, cDescricao).toString().trimmed();
        p.cdProduto = q.value(r, cCodigo).toString().trimmed();
        p.cdReferencia = q.value(r, cReferencia).toString().trimmed();
        p.nmMarca = q.value(r, cMarca).toString().trimmed();
        p.nmModelo = q.value(r, cModelo).toString().trimmed();
        p.nmFabricante = q.value(r, cFabricante).toString().trimmed();
        p.vlVenda = Currency::fromVariant(q.value(r, cVenda));
        p.vlBruto = Currency::fromVariant(q.value(r, cBruto));
        p.qtAtual = q.value(r, cAtual).toInt();
        p.qtIdeal = q.value(r, cIdeal).toInt();

        // Upper-casing happens before the comparison, so neighbouring rows whose group names
        // differ only in case share a node.
        const QString nomeGrupo = q.value(r, cGrupo).toString().toUpper();
        if (nomeGrupo != grupoAnterior) {
            fechaGrupo();
            grupo = new QTreeWidgetItem;
            // Key 0 matches no entry a product node refers to, so selecting a group blanks the
            // panel and cannot start an edit.
            grupo->setData(0, RoleChave, 0);
            topo << grupo;
            grupoAnterior = nomeGrupo;
        }
        auto* no = new QTreeWidgetItem(QStringList{p.dsProduto});
        no->setData(0, RoleChave, chave);
        no->setData(0, RoleCodigo, p.cdProduto);
        no->setForeground(0, CorEstoque(p.qtAtual, p.qtIdeal));
        // Products without a group sort first, while grupo is still null, and go straight to the
        // top level.
        if (grupo)
            filhos << no;
        else
            topo << no;
        ProdutosLoja.insert(chave, p);
    }
    // The loop closes a group only when the next one begins, so the last one is closed here;
    // otherwise its products would never reach the tree.
    fechaGrupo();
    tvProdutos->addTopLevelItems(topo);
    qryProdutos->Close();
}

// Returns 0 for no node as well as for a group, so callers need a single test for "no product
// selected".
int TfrmEstoqueLoja::ChaveNo(const QTreeWidgetItem* no) {
    return no ? no->data(0, RoleChave).toInt() : 0;
}

// Fills the panel from ProdutosLoja; a key that is not there clears it instead of leaving the
// previous product's values.
void TfrmEstoqueLoja::MostraProduto(const QTreeWidgetItem* no) {
    const auto it = ProdutosLoja.constFind(ChaveNo(no));
    if (it == ProdutosLoja.constEnd()) {
        Local->LimpaGroupBox(gbDadosProduto);
        return;
    }
    const TProdutos& p = *it;
    edtCodigo->setText(p.cdProduto);
    edtReferencia->setText(p.cdReferencia);
    edtMarca->setText(p.nmMarca);
    edtModelo->setText(p.nmModelo);
    edtFabricante->setText(p.nmFabricante);
    edtDescricao->setText(p.dsProduto);
    fedtVlCompra->setValor(p.vlBruto.toDouble());
    fedtVlVenda->setValor(p.vlVenda.toDouble());
    // Stock valued at the sale price, not the purchase price: 4 units at 12.50 give 50.00. The
    // product is taken in Currency and converted to double only for display.
    fedtValorTotal->setValor((p.vlVenda * static_cast<int64_t>(p.qtAtual)).toDouble());
    iedtDisponiveis->setValor(p.qtAtual);
    iedtQtIdeal->setValor(p.qtIdeal);
}

// Walks groups and products in tree order and returns the first exact match, or null. Codes were
// trimmed when stored in the nodes, so the text passed in has to be trimmed too.
QTreeWidgetItem* TfrmEstoqueLoja::ProcuraCodigo(const QString& codigo) const {
    for (QTreeWidgetItemIterator it(tvProdutos); *it; ++it)
        if (ChaveNo(*it) != 0 && (*it)->data(0, RoleCodigo).toString() == codigo) return *it;
    return nullptr;
}

void TfrmEstoqueLoja::BuscaCodigo() {
    QTreeWidgetItem* no = ProcuraCodigo(bedtBusca->text().trimmed());
    // An unknown code leaves the selection and the panel as they were, without a message.
    if (!no) return;
    tvProdutos->setCurrentItem(no);
    tvProdutos->scrollToItem(no);
    tvProdutos->setFocus();
    // Selecting the node that is already current emits no currentItemChanged, so the panel is
    // filled explicitly.
    MostraProduto(no);
}

// ---------------------------------------------------------- ideal quantity

void TfrmEstoqueLoja::tbtAlteraClick() {
    // Editing needs a product node selected on the data tab; a group node or an empty selection
    // has key 0 and is refused.
    if (PGC->currentWidget() != tbsDados || ChaveNo(tvProdutos->currentItem()) == 0) {
        Local->MSG_OK(QStringLiteral("Selecione um item!"));
        return;
    }
    TfrmCad::tbtAlteraClick();
    // When the base class has turned the change down, the panel must stay disabled.
    if (NaoAltera) return;
    gbDadosProduto->setEnabled(true);
    iedtQtIdeal->setFocus();
    iedtQtIdeal->selectAll();
}

void TfrmEstoqueLoja::SetUpdate() {
    // The row to update is taken from the tree selection at the time of saving, not remembered
    // from when editing began. Only the ideal quantity goes with it.
    SPU.ParamByName(QStringLiteral("@idProdutoLoja")).Value = ChaveNo(tvProdutos->currentItem());
    SPU.ParamByName(QStringLiteral("@qtIdeal")).Value = iedtQtIdeal->Valor();
}

void TfrmEstoqueLoja::AjustaAbasAposGravar() {
    // Read before MontaArvore, which clears ProdutosLoja and destroys the selected node. The code
    // is a copied string, so it outlives both and can locate the new node.
    const QString codigo = ProdutosLoja.value(ChaveNo(tvProdutos->currentItem())).cdProduto;
    gbDadosProduto->setEnabled(false);
    MontaArvore();
    if (QTreeWidgetItem* no = ProcuraCodigo(codigo)) {
        // The rebuilt tree has new nodes, so this selection also refreshes the panel through
        // currentItemChanged.
        tvProdutos->setCurrentItem(no);
        tvProdutos->scrollToItem(no);
    }
}

void TfrmEstoqueLoja::tbtCancelaClick() {
    TfrmCad::tbtCancelaClick();
    gbDadosProduto->setEnabled(false);
    // Restores the stored values from ProdutosLoja, discarding a typed quantity without going back
    // to the database.
    MostraProduto(tvProdutos->currentItem());
}
