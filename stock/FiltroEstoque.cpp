/*
 * Supplies stock report filters with rounding arithmetic, lookup queries, shop settings and two
 * input widgets. The free functions keep no state: they compute a figure, return SQL text or set
 * fields on the filter passed in. In the product list, Enter or the optional button starts a
 * search that checks for a repeat, queries the database and appends a line whose hidden id is
 * later collected for the report. The date widget ties an edit to a tick box and reports
 * separately whether the input is acceptable and whether a date was given.
 */
#include "FiltroEstoque.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Dialect.h"
#include "platform/ui/EditMask.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

// Outside any namespace, as the resource system requires: the layouts live in
// this library and must be linked in with it.
static void iniciaModelosEstoque() { Q_INIT_RESOURCE(RelatoriosEstoque); }

namespace filtroestoque {

void IniciaModelos() { iniciaModelosEstoque(); }

// Integer arithmetic keeps the rounding exact. For 10.00 over 3, raw 100000 / 300 gives 333 cents
// with remainder 100; twice that is below 300, so the result is 3.33. For 0.25 over 2, raw 2500 /
// 200 gives 12 with remainder 100; twice that reaches 200, so it becomes 0.13.
Currency CustoMedio(Currency Valor, qint64 Quantidade) {
    if (Quantidade == 0) return Currency();
    // Raw units are 1/10000; the result is whole cents, the remainder decides.
    const qint64 divisor = Quantidade * 100;
    qint64 centavos = Valor.raw() / divisor;
    const qint64 resto = Valor.raw() % divisor;
    // The sign of the step comes from the operands because the truncated quotient may be 0 and
    // carry no sign: -0.01 over 2 gives 0 cents with remainder -100 and must become -0.01.
    if (2 * std::llabs(resto) >= std::llabs(divisor))
        centavos += ((Valor.raw() < 0) != (divisor < 0)) ? -1 : 1;
    return Currency::fromRaw(centavos * 100);
}

// Both amounts share the same raw scale, so it cancels out in the division. For 1.00 of 3.00,
// 33.333... is scaled to 3333.33, rounded to 3333 and returned as 33.33.
double Percentual(Currency Parte, Currency Total) {
    if (Total.raw() == 0) return 0;
    const double p = 100.0 * static_cast<double>(Parte.raw()) / static_cast<double>(Total.raw());
    return std::round(p * 100.0) / 100.0;
}

// The four lookup queries share one shape, key as id and caption as nome, sorted by caption; keep
// these aliases when changing one.
QString SqlGrupos() {
    return QStringLiteral("SELECT idGrupo AS id, nmGrupo AS nome FROM tbgGrupo ORDER BY nmGrupo");
}
QString SqlMarcas() {
    return QStringLiteral("SELECT idMarca AS id, nmMarca AS nome FROM tbgMarca ORDER BY nmMarca");
}
QString SqlFabricantes() {
    return QStringLiteral("SELECT idFabricante AS id, nmFabricante AS nome FROM tbgFabricante "
                          "ORDER BY nmFabricante");
}
QString SqlTiposMovimento(const QList<int>& Excluir) {
    QString sql = QStringLiteral("SELECT idTipoMovimento AS id, dsTipoMovimento AS nome FROM "
                                 "estTipoMovimento WHERE flDesativado = 0");
    // An empty list adds no condition, so every active type is returned. The text has no
    // parentheses of its own; inList has to bring them.
    if (!Excluir.isEmpty())
        sql += QStringLiteral(" AND idTipoMovimento NOT IN ") + db::Dialect::inList(Excluir);
    return sql + QStringLiteral(" ORDER BY dsTipoMovimento");
}

void ConfiguraLojas(TFiltroRelatorio& filtro, bool SoLojasFisicas, bool ComCNPJ) {
    filtro.Fonte = TFonteLojas::Atribuidas;
    // The condition and caption below are SQL fragments that rely on the alias L for the shop
    // table. COALESCE matters because joining a null to text yields null, which would wipe out the
    // whole caption of a shop without a CNPJ.
    filtro.CondicaoExtraLojas = SoLojasFisicas ? QStringLiteral("L.idTipoLoja = 1") : QString();
    filtro.TextoLoja =
            ComCNPJ ? QStringLiteral("L.nmLoja || ' - ' || COALESCE(formatarCNPJ(L.cdCNPJ), '')")
                    : QStringLiteral("L.nmLoja");
}

} // namespace filtroestoque

// ------------------------------------------------------------------ product list

TListaProdutosFiltro::TListaProdutosFiltro(const QString& Titulo, const QStringList& Colunas,
                                           const QString& MensagemSemSelecao,
                                           bool ComBotaoAdicionar, QWidget* parent)
    : QGroupBox(Titulo, parent), m_semSelecao(MensagemSemSelecao) {
    setObjectName(QStringLiteral("gbProdutos"));
    cmbFiltrarPor = new QComboBox(this);
    cmbFiltrarPor->setObjectName(QStringLiteral("cmbFiltrarPor"));
    cmbFiltrarPor->addItems({QStringLiteral("Código"), QStringLiteral("Referência")});
    edtBuscaProduto = new QLineEdit(this);
    edtBuscaProduto->setObjectName(QStringLiteral("edtBuscaProduto"));
    lsvProdutos = new QTreeWidget(this);
    lsvProdutos->setObjectName(QStringLiteral("lsvProdutos"));
    lsvProdutos->setRootIsDecorated(false);
    lsvProdutos->setHeaderLabels(Colunas);
    lsvProdutos->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* grade = new QGridLayout;
    grade->addWidget(new QLabel(QStringLiteral("Filtrar por:"), this), 0, 0);
    grade->addWidget(cmbFiltrarPor, 0, 1);
    grade->addWidget(new QLabel(QStringLiteral("Buscar Produto:"), this), 1, 0);
    grade->addWidget(edtBuscaProduto, 1, 1);
    // Without the button the pointer stays null, so code outside must test it before use.
    if (ComBotaoAdicionar) {
        btnAdicionar = new QPushButton(QStringLiteral("Adicionar"), this);
        btnAdicionar->setObjectName(QStringLiteral("btnAdicionar"));
        grade->addWidget(btnAdicionar, 1, 2);
        connect(btnAdicionar, &QPushButton::clicked, this, [this] { Busca(); });
    }
    auto* l = new QVBoxLayout(this);
    l->addLayout(grade);
    l->addWidget(lsvProdutos, 1);
    edtBuscaProduto->installEventFilter(this);
    lsvProdutos->installEventFilter(this);
}

// Returning true consumes the key, so Enter does not travel on to a dialog's default button.
// Key_Return is the main key and Key_Enter the one on the numeric keypad.
bool TListaProdutosFiltro::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (o == edtBuscaProduto && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)) {
            Busca();
            return true;
        }
        if (o == lsvProdutos && tecla == Qt::Key_Delete) {
            Remove();
            return true;
        }
    }
    return QGroupBox::eventFilter(o, e);
}

// The repeat check runs first, sparing the query. The typed text is kept after a failure so that
// it can be corrected, and cleared only once a line was added.
void TListaProdutosFiltro::Busca() {
    const QString texto = edtBuscaProduto->text().trimmed();
    if (texto.isEmpty()) {
        Local->MSG_OK(QStringLiteral("Informe um código para realizar a busca!"));
        edtBuscaProduto->setFocus();
        return;
    }
    if (ProdutoAdicionado(texto)) {
        Local->MSG_OK(QStringLiteral("Produto já adicionado!"));
        edtBuscaProduto->setFocus();
        return;
    }
    if (!BuscaProduto(texto)) {
        Local->MSG_OK(QStringLiteral("Produto não encontrado!"));
        edtBuscaProduto->setFocus();
        edtBuscaProduto->selectAll();
        return;
    }
    edtBuscaProduto->clear();
}

bool TListaProdutosFiltro::ProdutoAdicionado(const QString& codigo) const {
    // Compared with the code column also when searching by reference.
    for (int i = 0; i < lsvProdutos->topLevelItemCount(); ++i)
        if (lsvProdutos->topLevelItem(i)->text(0).trimmed() == codigo.trimmed()) return true;
    return false;
}

bool TListaProdutosFiltro::BuscaProduto(const QString& codigo) {
    const bool porReferencia = cmbFiltrarPor->currentIndex() == 1;
    db::Query q(DM->ADOConnection1);
    // A column name cannot be a bound parameter, so it is chosen from two fixed names, while the
    // typed text is bound. If several products match, the lowest idProduto wins.
    q.SQL.setText(
            QStringLiteral(
                    "SELECT idProduto, cdProduto, cdReferencia, dsProduto FROM tbgProduto WHERE ") +
            (porReferencia ? QStringLiteral("cdReferencia") : QStringLiteral("cdProduto")) +
            QStringLiteral(" = :codigo ORDER BY idProduto") + db::Dialect::limit(1));
    q.ParamByName(QStringLiteral("codigo")).Value = codigo;
    Local->AbreConexao(q);
    if (q.IsEmpty()) return false;
    // Passing the tree as parent both appends the line and hands over its ownership.
    auto* item = new QTreeWidgetItem(
            lsvProdutos,
            QStringList{q.FieldByName(QStringLiteral("cdProduto")).AsString().trimmed(),
                        q.FieldByName(QStringLiteral("cdReferencia")).AsString().trimmed(),
                        q.FieldByName(QStringLiteral("dsProduto")).AsString().trimmed()});
    // The id is kept out of sight in the first column's user data, where Ids reads it back.
    item->setData(0, Qt::UserRole, q.FieldByName(QStringLiteral("idProduto")).AsInteger());
    return true;
}

void TListaProdutosFiltro::Remove() {
    QTreeWidgetItem* item = lsvProdutos->currentItem();
    // An item can remain current after being deselected, so being current is not enough to delete
    // it.
    if (!item || !item->isSelected()) {
        Local->MSG_OK(m_semSelecao);
        return;
    }
    // Deleting the item also detaches it from the tree.
    delete item;
}

QList<int> TListaProdutosFiltro::Ids() const {
    QList<int> ids;
    for (int i = 0; i < lsvProdutos->topLevelItemCount(); ++i)
        ids << lsvProdutos->topLevelItem(i)->data(0, Qt::UserRole).toInt();
    return ids;
}

// ------------------------------------------------------------------ reference date

TDataReferencia::TDataReferencia(const QDate& Inicial, bool EsvaziaAoDesmarcar, QWidget* parent)
    : QWidget(parent), m_esvazia(EsvaziaAoDesmarcar) {
    setObjectName(QStringLiteral("pnlDataReferencia"));
    chkDataReferencia = new QCheckBox(QStringLiteral("Data de Referência"), this);
    chkDataReferencia->setObjectName(QStringLiteral("chkDataReferencia"));
    edtDataReferencia =
            TFiltroRelatorio::CriaEditData(this, QStringLiteral("edtDataReferencia"), Inicial);
    // Matches the unticked box at the start, since toggled fires only on a change.
    edtDataReferencia->setEnabled(false);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(chkDataReferencia);
    l->addWidget(edtDataReferencia);
    l->addStretch(1);
    connect(chkDataReferencia, &QCheckBox::toggled, this, [this](bool marcado) {
        edtDataReferencia->setEnabled(marcado);
        // Without this option the date survives unticking and is there again when the box is
        // ticked.
        if (!marcado && m_esvazia) edtDataReferencia->clear();
    });
}

// Callers must test the result before Data: an empty Data with true means no date limit, with
// false a rejected entry.
bool TDataReferencia::Le(std::optional<QDate>& Data) const {
    Data.reset();
    if (!chkDataReferencia->isChecked()) return true;
    Data = TFiltroRelatorio::LeData(edtDataReferencia,
                                    QStringLiteral("Verifique a Data de Referência Informada!"));
    return Data.has_value();
}

QString TDataReferencia::Texto(const std::optional<QDate>& Data) {
    return QStringLiteral("DATA DE REFERÊNCIA: ") +
           (Data ? Data->toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("Todo o Período"));
}
