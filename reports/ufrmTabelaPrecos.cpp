/*
 * Shows the price table of the products in group 2 with status 1 in a grid and searches it by one
 * of several fields. The constructor registers the search options and wires the button and the
 * Enter key to the same handler. MontaQry is where the query is built: it joins the fixed SELECT
 * with the condition of the chosen option, opens it and rebuilds the grid. Showing the form runs
 * it without a condition, so the full table comes first.
 */
#include "ufrmTabelaPrecos.h"
#include "SqlRelatorios.h"
#include "core/DM.h"
#include "core/Geral.h"
#include "core/Local.h"
#include "platform/ui/DBGrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Takes two SQL text expressions and returns a third that joins them, so the database does the
// formatting: a minimum of 60 and a maximum of 75 give '60 a 75'. In standard SQL a NULL on either
// side makes the whole range NULL.
QString faixa(const QString& minimo, const QString& maximo) {
    return minimo + u" || ' a ' || "_s + maximo;
}

// The two lambdas add the alias T themselves, so they take bare column names. They turn numbers
// into text through the dialect because the ranges are built with ||. vlVenda is left as it is.
// The statement ends inside its WHERE, so a search condition can be appended, starting with its
// own AND.
QString sqlLentes(const db::Dialect& d) {
    const auto inteiro = [&d](const QString& c) { return d.castText(u"T."_s + c); };
    const auto decimal = [&d](const QString& c) {
        return relatorios::TextoDecimal(d, u"T."_s + c, 2);
    };
    return u"SELECT T.idProduto, T.cdProduto, T.dsProduto, T.cdReferencia, T.nmMarca, T.nmGrupo, T.nmFabricante, "_s +
           inteiro(u"nnAbbe"_s) + u" AS nnAbbe, "_s + decimal(u"nnIR"_s) + u" AS nnIR, "_s +
           faixa(inteiro(u"nnDiametroMin"_s), inteiro(u"nnDiametroMax"_s)) + u" AS Diametro, "_s +
           faixa(inteiro(u"nnAlturaMin"_s), inteiro(u"nnAlturaMax"_s)) + u" AS Altura, "_s +
           faixa(decimal(u"nnEsfericoMin"_s), decimal(u"nnEsfericoMax"_s)) + u" AS Esferico, "_s +
           faixa(decimal(u"nnCilindricoMin"_s), decimal(u"nnCilindricoMax"_s)) +
           u" AS Cilindrico, "_s + faixa(decimal(u"nnAdicaoMin"_s), decimal(u"nnAdicaoMax"_s)) +
           u" AS Adicao, T.vlVenda "_s +
           u"FROM vwTabelaProdutos T WHERE T.idGrupo = 2 AND T.idStatus = 1 "_s;
}

} // namespace

TfrmTabelaPrecos::TfrmTabelaPrecos(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(u"frmTabelaPrecos"_s);
    setWindowTitle(u"Tabela de Preços"_s);
    // The typed text is literal in every option: "%" and "_" match themselves.
    m_localiza.Adiciona(u"Código "_s, [](const db::Dialect& d, const QString& p) {
        // The code matches from its beginning, unlike the supplier option below, which looks for
        // the text anywhere in the name.
        return d.likeBeginningAsTyped(u"T.cdProduto"_s, p);
    });
    // A plain column is enough for these options; the ones given a function need their own SQL.
    // The order of registration sets the index used by the combo, OpcoesDeBusca and Busca.
    m_localiza.Adiciona(u"Nome do Produto"_s, u"T.dsProduto"_s);
    m_localiza.Adiciona(u"Referência"_s, u"T.cdReferencia"_s);
    m_localiza.Adiciona(u"Fabricante"_s, u"T.nmFabricante"_s);
    // EXISTS lists a lens once however many of its suppliers match.
    m_localiza.Adiciona(u"Fornecedor"_s, [](const db::Dialect& d, const QString& p) {
        return u"EXISTS (SELECT 1 FROM tbgProdutoFornecedor PF JOIN vwFornecedor F ON "
               u"F.idFornecedor = PF.idFornecedor "
               "WHERE PF.idProduto = T.idProduto AND "_s +
               d.contains(u"F.nmRazaoSocial"_s, p) + u")"_s;
    });

    cmbLocalizaPor = new QComboBox(this);
    cmbLocalizaPor->setObjectName(u"cmbLocalizaPor"_s);
    // Has to follow the last Adiciona, so that the combo offers each option at its registered
    // index.
    m_localiza.PreencheCombo(cmbLocalizaPor);
    EdtTextoLocaliza = new QLineEdit(this);
    EdtTextoLocaliza->setObjectName(u"EdtTextoLocaliza"_s);
    EdtTextoLocaliza->setProperty("EnterAsTab", false);
    EdtTextoLocaliza->setToolTip(u"Deve se Informar o que se deseja Pesquisar"_s);
    btnBuscar = new QPushButton(u"Buscar"_s, this);
    btnBuscar->setObjectName(u"btnBuscar"_s);
    // In a dialog, Enter also presses an auto-default button. With returnPressed already
    // connected, the search would run twice.
    btnBuscar->setAutoDefault(false);
    dbg = new DBGrid(this);
    dbg->setObjectName(u"dbg"_s);
    qry = new db::Query(DM->ADOConnection1, this);
    qry->setObjectName(u"qry"_s);

    auto* busca = new QGridLayout;
    busca->addWidget(new QLabel(u"Localizar por:"_s, this), 0, 0);
    busca->addWidget(new QLabel(u"Informação a ser pesquisada:"_s, this), 0, 1);
    busca->addWidget(cmbLocalizaPor, 1, 0);
    busca->addWidget(EdtTextoLocaliza, 1, 1);
    busca->addWidget(btnBuscar, 1, 2);
    busca->setColumnStretch(1, 1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(busca);
    l->addWidget(dbg, 1);
    Liga(btnBuscar, &QPushButton::clicked, &TfrmTabelaPrecos::btnBuscarClick);
    // Enter in the text searches (instead of moving to the next control).
    Liga(EdtTextoLocaliza, &QLineEdit::returnPressed, &TfrmTabelaPrecos::btnBuscarClick);
    resize(1000, 560);
}

void TfrmTabelaPrecos::FormShow() {
    TfrmSimples::FormShow();
    MontaQry(false);
}

// With PreencherCampos false the search controls are ignored and the whole table is listed; with
// true the option and text on screen form the condition.
void TfrmTabelaPrecos::MontaQry(bool PreencherCampos) {
    qry->Close();
    // Must come before Condicao, which is handed the query along with the typed text: clearing
    // afterwards would discard whatever parameters it had set.
    qry->Parameters.Clear();
    const db::Dialect& d = DM->ADOConnection1->dialect();
    const QString condicao = PreencherCampos ? m_localiza.Condicao(cmbLocalizaPor->currentIndex(),
                                                                   EdtTextoLocaliza->text(), *qry)
                                             : QString();
    // idProduto breaks ties between equal descriptions, so the rows keep the same order from one
    // search to the next.
    qry->SQL.setText(sqlLentes(d) + condicao + u" ORDER BY T.dsProduto, T.idProduto"_s);
    Local->AbreConexao(*qry);
    dbg->setQuery(qry);
    // The columns are added again on each search, so without this they would pile up in the grid.
    dbg->clearColumns();
    TGeral::AdicionaColuna(u"cdProduto"_s, u"Código"_s, 55, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(u"dsProduto"_s, u"Produto"_s, 200, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(u"nmMarca"_s, u"Marca"_s, 75, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(u"vlVenda"_s, u"Valor (R$)"_s, 70, taLeftJustify, dbg, 1);
    TGeral::AdicionaColuna(u"nnIR"_s, u"I.R."_s, 40, taCenter, dbg, 0);
    TGeral::AdicionaColuna(u"Diametro"_s, u"Diâmetro"_s, 70, taCenter, dbg, 0);
    TGeral::AdicionaColuna(u"nnAbbe"_s, u"Abbe"_s, 40, taCenter, dbg, 0);
    TGeral::AdicionaColuna(u"Altura"_s, u"Altura (mm)"_s, 70, taCenter, dbg, 0);
    TGeral::AdicionaColuna(u"Esferico"_s, u"Esférico"_s, 70, taCenter, dbg, 0);
    TGeral::AdicionaColuna(u"Cilindrico"_s, u"Cilíndrico"_s, 70, taCenter, dbg, 0);
    TGeral::AdicionaColuna(u"Adicao"_s, u"Adição"_s, 70, taCenter, dbg, 0);
    TGeral::AdicionaColuna(u"nmFabricante"_s, u"Fabricante"_s, 75, taLeftJustify, dbg, 0);
}

// The position of a title in this list is the value to pass to Busca as opcao.
QStringList TfrmTabelaPrecos::OpcoesDeBusca() const {
    QStringList titulos;
    for (int i = 0; i < m_localiza.Count(); ++i) titulos << m_localiza.Titulo(i);
    return titulos;
}

// Puts the option and text into the visible controls and then runs the button's handler, so a
// search made from code follows the same path as one made by the user. Setting the text does not
// emit returnPressed, so the search runs once.
void TfrmTabelaPrecos::Busca(int opcao, const QString& texto) {
    cmbLocalizaPor->setCurrentIndex(opcao);
    EdtTextoLocaliza->setText(texto);
    btnBuscarClick();
}
