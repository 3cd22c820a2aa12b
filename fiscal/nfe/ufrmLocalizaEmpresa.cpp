/*
 * Runs a modal search for a company and leaves the pick as the current row of qry. Each search
 * goes through Montaqry, whether it starts from the first showing, the button, Enter in the text
 * box or Busca. Montaqry turns the filter and the text into one condition for stores and one for
 * suppliers, opens qry on both together and rebuilds the grid's columns. Enter outside the text
 * box, or activating a row, closes the form with mrOk.
 */
#include "ufrmLocalizaEmpresa.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The columns both halves of the list give, from vwPessoaJuridicaNFe (PJ).
const QString ColunasLocalizaEmpresa = QStringLiteral(
        "PJ.idPessoaJuridica, %1 AS nmFantasia, PJ.nmRazaoSocial, PJ.cdCNPJ, PJ.nmLogradouro, "
        "PJ.nnEndereco, PJ.nmBairro, PJ.cdCidade, PJ.nmCidade, PJ.cdEstado, PJ.sgEstado, "
        "PJ.dsComplemento, %2 AS nnTipo, %3 AS CD, '%4' AS Tipo ");

} // namespace

TfrmLocalizaEmpresa::TfrmLocalizaEmpresa(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmLocalizaEmpresa"));
    setWindowTitle(QStringLiteral("Localizar Empresa"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(680, 420);
    qry = new db::Query(DM->ADOConnection1, this);
    qry->setObjectName(QStringLiteral("qry"));

    edtPesquisa = NovoEdit(this, "edtPesquisa", QStringLiteral("Pesquisar Por:"));
    MaiusculasAoDigitar(edtPesquisa);
    edtPesquisa->setProperty("EnterAsTab", false);
    cmbFiltro = NovoCombo(this, "cmbFiltro", QStringLiteral("Filtro:"));
    // The order of these items is the order of the cases in Montaqry and of the opcao that Busca
    // takes; an item put in between shifts the filters after it.
    cmbFiltro->addItems({QStringLiteral("CÓDIGO"), QStringLiteral("CNPJ"),
                         QStringLiteral("NOME FANTASIA"), QStringLiteral("RAZÃO SOCIAL")});
    btnLocalizar = new QPushButton(QStringLiteral("Localizar"), this);
    btnLocalizar->setObjectName(QStringLiteral("btnLocalizar"));
    // In a dialog an auto-default button would answer Enter itself; here FormKeyDown decides what
    // Enter does.
    btnLocalizar->setAutoDefault(false);
    pgcResultados = new QTabWidget(this);
    pgcResultados->setObjectName(QStringLiteral("pgcResultados"));
    auto* pagina = new QWidget;
    dbgResultados = new DBGrid(pagina);
    dbgResultados->setObjectName(QStringLiteral("dbgResultados"));
    dbgResultados->setQuery(qry);
    dbgResultados->setSelectionBehavior(QAbstractItemView::SelectRows);
    (new QVBoxLayout(pagina))->addWidget(dbgResultados);
    pgcResultados->addTab(pagina, QStringLiteral("Resultados"));

    auto* g = new QGridLayout;
    Celula(g, 0, 0, QStringLiteral("Pesquisar Por:"), edtPesquisa);
    Celula(g, 0, 1, QStringLiteral("Filtro:"), cmbFiltro);
    g->addWidget(btnLocalizar, 1, 2);
    g->setColumnStretch(0, 1);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(g);
    lay->addWidget(pgcResultados, 1);

    Liga(btnLocalizar, &QPushButton::clicked, [this] { Montaqry(); });
    connect(dbgResultados, &DBGrid::rowActivated, this, [this](int) { setModalResult(mrOk); });
}

void TfrmLocalizaEmpresa::FormShow() {
    TfrmSimples::FormShow();
    FocalizaLista = true;
    edtPesquisa->setFocus();
    Montaqry();
}

void TfrmLocalizaEmpresa::FormKeyDown(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        if (edtPesquisa->hasFocus())
            Evento([this] { Montaqry(); });
        else
            setModalResult(mrOk);
        return;
    }
    TfrmSimples::FormKeyDown(e);
}

QStringList TfrmLocalizaEmpresa::OpcoesDeBusca() const {
    QStringList t;
    for (int i = 0; i < cmbFiltro->count(); ++i) t << cmbFiltro->itemText(i);
    return t;
}

void TfrmLocalizaEmpresa::Busca(int opcao, const QString& texto) {
    // Goes through the user's own controls, so the form shows what was searched. opcao is a
    // position in the list OpcoesDeBusca gives.
    cmbFiltro->setCurrentIndex(opcao);
    edtPesquisa->setText(texto);
    Montaqry();
}

// RecordCount is asked only of an open query; before the first search the answer is 0.
int TfrmLocalizaEmpresa::Encontrados() const { return qry->Active() ? qry->RecordCount() : 0; }

void TfrmLocalizaEmpresa::Montaqry() {
    const QString texto = db::Dialect::searchText(edtPesquisa->text().trimmed());
    const db::Dialect& d = DM->ADOConnection1->dialect();
    QString loja, fornecedor;
    QVariant valor = texto;
    switch (cmbFiltro->currentIndex()) {
    case 0: {
        // A code is digits: anything else finds nothing.
        bool numero = !texto.isEmpty() && texto.size() <= 18;
        // Eighteen digits always fit a 64-bit integer, whose largest value has nineteen, so
        // toLongLong cannot overflow. "12" looks for code 12; "12A" or an empty text looks for -1.
        for (QChar c : texto) numero = numero && c.isDigit();
        valor = numero ? QVariant(texto.toLongLong()) : QVariant(-1);
        loja = QStringLiteral("L.cdLoja = :t");
        fornecedor = QStringLiteral("F.cdFornecedor = :t");
        break;
    }
    case 1:
        // As CNPJs are kept: punctuation left out, an alphanumeric one's letters in upper case.
        valor = TGeral::LimpaCNPJ(texto);
        // Both halves join the company view under the alias PJ, so one condition serves them; only
        // the code and the trade name of a store come from L.
        loja = fornecedor = QStringLiteral("PJ.cdCNPJ = :t");
        break;
    case 2:
        loja = d.contains(QStringLiteral("L.nmLoja"), QStringLiteral(":t"));
        fornecedor = d.contains(QStringLiteral("PJ.nmFantasia"), QStringLiteral(":t"));
        break;
    default:
        loja = fornecedor = d.contains(QStringLiteral("PJ.nmRazaoSocial"), QStringLiteral(":t"));
        break;
    }
    qry->Close();
    qry->Parameters.Clear();
    // The halves must give the same columns in the same order, hence the shared list. UNION ALL
    // drops no rows: a company that is both store and supplier comes out twice, as LOJA with
    // nnTipo 0 and as FORNECEDOR with 2.
    qry->SQL.setText(
            QStringLiteral("SELECT ") +
            ColunasLocalizaEmpresa.arg(QStringLiteral("L.nmLoja"), QStringLiteral("0"),
                                       QStringLiteral("L.cdLoja"), QStringLiteral("LOJA")) +
            QStringLiteral("FROM vwLoja L INNER JOIN vwPessoaJuridicaNFe PJ ON PJ.idPessoaJuridica "
                           "= L.idPessoaJuridica WHERE ") +
            loja + QStringLiteral(" UNION ALL SELECT ") +
            ColunasLocalizaEmpresa.arg(QStringLiteral("PJ.nmFantasia"), QStringLiteral("2"),
                                       QStringLiteral("F.cdFornecedor"),
                                       QStringLiteral("FORNECEDOR")) +
            QStringLiteral("FROM estFornecedor F INNER JOIN vwPessoaJuridicaNFe PJ ON "
                           "PJ.idPessoaJuridica = F.idPessoa WHERE ") +
            fornecedor);
    // The typed text reaches the database only as the value of :t, the name both conditions use.
    qry->ParamByName(QStringLiteral("t")).Value = valor;
    Local->AbreConexao(*qry);
    // Montaqry runs once per search on the same grid; without this, each search would add the
    // three columns again.
    dbgResultados->clearColumns();
    for (const auto& [campo, titulo] : {std::pair{"nmRazaoSocial", "Razão Social"},
                                        std::pair{"cdCNPJ", "CNPJ"}, std::pair{"Tipo", "Tipo"}}) {
        db::GridColumn c;
        c.field = QLatin1String(campo);
        c.title = QString::fromUtf8(titulo);
        c.width = 200;
        dbgResultados->addColumn(c);
    }
}
