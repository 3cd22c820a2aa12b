/*
 * Finds products by text and writes the chosen attributes to the ticked ones with one stored
 * procedure call. A search refills the list, where each row carries its product id out of sight.
 * An update collects the ticked ids into Produtos, checks that the ticked options have values,
 * writes, and then runs the search again so the list is read back from the database.
 * GravaAlteracoes takes its input from Produtos and the widgets rather than from arguments, so
 * those checks have to come before it.
 */
#include "ufrmAlteraLoteProduto.h"
#include "ufrmCadFabricante.h"
#include "ufrmCadMarca.h"
#include "ufrmCadMaterial.h"
#include "ufrmCadModelo.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/SelecaoCadastro.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

namespace {
// Describes one lookup table for a combo: table, key column, name column and the caption passed
// along as its default entry. The first three are read as Latin-1 and the caption as UTF-8, so
// accents belong in the caption alone.
struct ClassificacaoLote {
    const char* tabela;
    const char* chave;
    const char* nome;
    const char* padrao;
};
// These four live at namespace scope because the button handlers keep references to them and use
// them long after the constructor has returned.
const ClassificacaoLote LoteMarca{"tbgMarca", "idMarca", "nmMarca", "- MARCAS -"};
const ClassificacaoLote LoteMaterial{"tbgMaterial", "idMaterial", "nmMaterial", "- MATERIAL -"};
const ClassificacaoLote LoteModelo{"tbgModelo", "idModelo", "nmModelo", "- MODELOS -"};
const ClassificacaoLote LoteFabricante{"tbgFabricante", "idFabricante", "nmFabricante",
                                       "- FABRICANTES -"};

// Fills a combo from its lookup table, passing selecionado on as the key to select. For LoteMarca
// the text becomes "SELECT idMarca, nmMarca FROM tbgMarca ORDER BY nmMarca", with the name column
// used twice.
void montaClassificacaoLote(QComboBox* cmb, const ClassificacaoLote& c, int selecionado) {
    db::Query q(DM->ADOConnection1);
    // Table and column names are this file's own constants.
    MontaComboSQL(
            &q,
            QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %2")
                    .arg(QLatin1String(c.chave), QLatin1String(c.nome), QLatin1String(c.tabela)),
            QString::fromUtf8(c.padrao), QLatin1String(c.chave), QLatin1String(c.nome), cmb,
            selecionado);
}
} // namespace

TfrmAlteraLoteProduto::TfrmAlteraLoteProduto(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmAlteraLoteProduto"));
    setWindowTitle(QStringLiteral("Alteração de Produto em Lote"));
    cmbLocalizaPor = NovoCombo(this, "cmbLocalizaPor", QStringLiteral("Localizar por"));
    // The order matters: MontaQry chooses the searched column by index, 1 for the code, 2 for the
    // reference and the description otherwise. Busca receives the same index.
    cmbLocalizaPor->addItems(
            {QStringLiteral("Descrição"), QStringLiteral("Código "), QStringLiteral("Referência")});
    edtLocaliza = NovoEdit(this, "edtLocaliza", QStringLiteral("Texto"), 150);
    btnBuscar = new QPushButton(QStringLiteral("Buscar"), this);
    btnBuscar->setObjectName(QStringLiteral("btnBuscar"));
    auto* busca = new QHBoxLayout;
    busca->addWidget(new QLabel(QStringLiteral("Localizar por:"), this));
    busca->addWidget(cmbLocalizaPor);
    busca->addWidget(edtLocaliza, 1);
    busca->addWidget(btnBuscar);
    lsvProdutos = NovaLista(this, "lsvProdutos",
                            {QStringLiteral("Código"), QStringLiteral("Referência"),
                             QStringLiteral("Descrição"), QStringLiteral("Marca"),
                             QStringLiteral("Material"), QStringLiteral("Modelo"),
                             QStringLiteral("Fabricante")});
    chkTodos = NovaCaixa(this, "chkTodos", QStringLiteral("&Marca/desmarca todos"));

    auto* g = new QGridLayout;
    // Builds one option row and stores the new widgets in the members through the reference
    // parameters. The members have no value before this runs, so the rows must be built before the
    // signals below are connected.
    auto linha = [&](int r, QCheckBox*& chk, const char* nomeChk, const QString& texto,
                     QComboBox*& cmb, const char* nomeCmb, QToolButton*& btn, const char* nomeBtn) {
        chk = NovaCaixa(this, nomeChk, texto);
        // These four options start ticked, so the user must either choose a value or untick the
        // option before an update goes through.
        chk->setChecked(true);
        cmb = NovoCombo(this, nomeCmb, texto);
        btn = NovoBotao(this, nomeBtn, texto);
        g->addWidget(chk, r, 0);
        g->addWidget(cmb, r, 1);
        g->addWidget(btn, r, 2);
    };
    linha(0, chkMarca, "chkMarca", QStringLiteral("Marca"), cmbMarca, "cmbMarca", btnMarca,
          "btnMarca");
    linha(1, chkMaterial, "chkMaterial", QStringLiteral("Material"), cmbMaterial, "cmbMaterial",
          btnMaterial, "btnMaterial");
    linha(2, chkModelo, "chkModelo", QStringLiteral("Modelo"), cmbModelo, "cmbModelo", btnModelo,
          "btnModelo");
    linha(3, chkFabricante, "chkFabricante", QStringLiteral("Fabricante"), cmbFabricante,
          "cmbFabricante", btnFabricante, "btnFabricante");
    chkNCM = NovaCaixa(this, "chkNCM", QStringLiteral("NCM"));
    edtNCM = NovoEdit(this, "edtNCM", QStringLiteral("NCM"), 8);
    SomenteDigitos(edtNCM);
    g->addWidget(chkNCM, 4, 0);
    g->addWidget(edtNCM, 4, 1);
    chkStatus = NovaCaixa(this, "chkStatus", QStringLiteral("Status do Produto"));
    cmbStatus = NovoCombo(this, "cmbStatus", QStringLiteral("Status do Produto"));
    // GravaAlteracoes turns the position into the status it sends, so a change of order here must
    // be matched there.
    cmbStatus->addItems({QStringLiteral("ATIVO"), QStringLiteral("INATIVO")});
    g->addWidget(chkStatus, 5, 0);
    g->addWidget(cmbStatus, 5, 1);
    btnAtualizar = new QPushButton(QStringLiteral("Atualizar"), this);
    btnAtualizar->setObjectName(QStringLiteral("btnAtualizar"));
    g->addWidget(btnAtualizar, 6, 1);

    auto* l = new QVBoxLayout(this);
    l->addLayout(busca);
    l->addWidget(lsvProdutos, 1);
    l->addWidget(chkTodos);
    l->addLayout(g);

    Liga(btnBuscar, &QPushButton::clicked, [this] { btnBuscarClick(); });
    // Enter in the text field takes the same path as the button, blank check included.
    Liga(edtLocaliza, &QLineEdit::returnPressed, [this] { btnBuscarClick(); });
    Liga(btnAtualizar, &QPushButton::clicked, [this] { btnAtualizarClick(); });
    connect(chkTodos, &QCheckBox::toggled, this, [this](bool marcado) {
        for (int i = 0; i < lsvProdutos->topLevelItemCount(); ++i)
            lsvProdutos->topLevelItem(i)->setCheckState(0, marcado ? Qt::Checked : Qt::Unchecked);
    });
    // Connects the button beside a combo to the registration form of its table. The form is
    // created at each click by criaForm and destroyed when the handler ends. The combo pointer is
    // copied at this moment, so it must already be set.
    auto mais = [this](QToolButton* btn, QComboBox* cmb, const ClassificacaoLote& c,
                       auto criaForm) {
        connect(btn, &QToolButton::clicked, this, [this, cmb, &c, criaForm] {
            Evento([this, cmb, &c, criaForm] {
                auto f = criaForm();
                // Reloading the combo, rather than just moving its selection, lets it show a
                // record added while that form was open. With an id of 0 the combo is left alone.
                if (const int id = SelecionaNoCadastro(*this, *f))
                    montaClassificacaoLote(cmb, c, id);
            });
        });
    };
    mais(btnMarca, cmbMarca, LoteMarca, [] { return std::make_unique<TfrmCadMarca>(); });
    mais(btnMaterial, cmbMaterial, LoteMaterial,
         [] { return std::make_unique<TfrmCadMaterial>(); });
    mais(btnModelo, cmbModelo, LoteModelo, [] { return std::make_unique<TfrmCadModelo>(); });
    mais(btnFabricante, cmbFabricante, LoteFabricante,
         [] { return std::make_unique<TfrmCadFabricante>(); });
    resize(900, 620);
}

// Reloads the four lookup combos at each showing, so choices made in an earlier use are dropped
// while the product list is left as it is.
void TfrmAlteraLoteProduto::FormShow() {
    TfrmSimples::FormShow();
    MontaCombos();
}

// Passes 0 as the key to select, the same value btnAtualizarClick takes as no choice made.
void TfrmAlteraLoteProduto::MontaCombos() {
    montaClassificacaoLote(cmbMarca, LoteMarca, 0);
    montaClassificacaoLote(cmbMaterial, LoteMaterial, 0);
    montaClassificacaoLote(cmbModelo, LoteModelo, 0);
    montaClassificacaoLote(cmbFabricante, LoteFabricante, 0);
}

// The position of a text in this list is the opcao that Busca expects.
QStringList TfrmAlteraLoteProduto::OpcoesDeBusca() const {
    QStringList t;
    for (int i = 0; i < cmbLocalizaPor->count(); ++i) t << cmbLocalizaPor->itemText(i);
    return t;
}

// Runs a search from code by filling the widgets first, since MontaQry reads its column and text
// from them. A blank text brings up the same message as a click and leaves the current rows in the
// list.
void TfrmAlteraLoteProduto::Busca(int opcao, const QString& texto) {
    cmbLocalizaPor->setCurrentIndex(opcao);
    edtLocaliza->setText(texto);
    btnBuscarClick();
}

int TfrmAlteraLoteProduto::Encontrados() const { return lsvProdutos->topLevelItemCount(); }

void TfrmAlteraLoteProduto::btnBuscarClick() {
    // Text made of spaces counts as blank; no query runs and the list keeps its rows.
    if (edtLocaliza->text().trimmed().isEmpty()) {
        Local->MSG_OK(QStringLiteral("Informe o que deseja buscar!"));
        edtLocaliza->setFocus();
        return;
    }
    MontaQry();
}

void TfrmAlteraLoteProduto::MontaQry() {
    // The dialect writes the comparison around the :texto parameter, so the typed text reaches the
    // query as a bound value and is not joined into the SQL.
    const db::Dialect& d = DM->ADOConnection1->dialect();
    QString condicao;
    const QString texto = db::Dialect::searchText(edtLocaliza->text().trimmed());
    switch (cmbLocalizaPor->currentIndex()) {
    case 1:
        condicao = d.likeAsTyped(QStringLiteral("P.cdProduto"), QStringLiteral(":texto"));
        break; // the code as typed, "%" and "_" included
    case 2:
        condicao = d.contains(QStringLiteral("P.cdReferencia"), QStringLiteral(":texto"));
        break;
    default: condicao = d.contains(QStringLiteral("P.dsProduto"), QStringLiteral(":texto")); break;
    }
    db::Query q(DM->ADOConnection1);
    // The left joins keep products that have no brand, material, model or manufacturer; inner
    // joins would drop them from the result.
    q.SQL.setText(
            QStringLiteral("SELECT P.idProduto, P.cdProduto, P.cdReferencia, P.dsProduto, "
                           "MA.nmMarca, MT.nmMaterial, "
                           "MO.nmModelo, F.nmFabricante FROM tbgProduto P "
                           "LEFT JOIN tbgMaterial MT ON MT.idMaterial = P.idMaterial "
                           "LEFT JOIN tbgMarca MA ON MA.idMarca = P.idMarca "
                           "LEFT JOIN tbgModelo MO ON MO.idModelo = P.idModelo "
                           "LEFT JOIN tbgFabricante F ON F.idFabricante = P.idFabricante WHERE ") +
            condicao + QStringLiteral(" ORDER BY P.dsProduto, P.cdProduto"));
    q.ParamByName(QStringLiteral("texto")).Value = texto;
    Local->AbreConexao(q);
    lsvProdutos->clear();
    {
        // The new rows come in unticked, so the box must go back to unticked too, or the next
        // click on it would clear ticks instead of setting them. The signal is blocked because
        // there is nothing to untick.
        const QSignalBlocker b(chkTodos);
        chkTodos->setChecked(false);
    }
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList colunas;
        // Same order as the headings given to lsvProdutos in the constructor; a change in one
        // needs the other.
        for (const char* c : {"cdProduto", "cdReferencia", "dsProduto", "nmMarca", "nmMaterial",
                              "nmModelo", "nmFabricante"})
            colunas << q.FieldByName(QLatin1String(c)).AsString().trimmed();
        auto* it = new QTreeWidgetItem(lsvProdutos, colunas);
        // Id and tick both sit on column 0, where btnAtualizarClick looks for them.
        it->setData(0, Qt::UserRole, q.FieldByName(QStringLiteral("idProduto")).AsInteger());
        it->setCheckState(0, Qt::Unchecked);
    }
}

// Checks in order that a product is ticked, that the ticked options have values and that at least
// one option is ticked; the first failure shows its message and ends the update with nothing
// written.
void TfrmAlteraLoteProduto::btnAtualizarClick() {
    QStringList ids;
    for (int i = 0; i < lsvProdutos->topLevelItemCount(); ++i)
        if (lsvProdutos->topLevelItem(i)->checkState(0) == Qt::Checked)
            ids << QString::number(lsvProdutos->topLevelItem(i)->data(0, Qt::UserRole).toInt());
    // Ticked products 12 and 15 give "12, 15". The member is replaced even when nothing is ticked.
    Produtos = ids.join(QStringLiteral(", "));
    if (ids.isEmpty()) {
        Local->MSG_OK(QStringLiteral("Nenhum produto selecionado!"));
        edtLocaliza->setFocus();
        return;
    }
    // Returns true when an option is ticked but its field is empty, after telling the user and
    // moving the focus there. An unticked option passes whatever its field holds.
    auto falta = [this](QCheckBox* chk, QWidget* campo, bool vazio, const QString& mensagem) {
        if (!chk->isChecked() || !vazio) return false;
        Local->MSG_OK(mensagem);
        campo->setFocus();
        return true;
    };
    // The || chain stops at the first true, so the user gets one message at a time. With a brand
    // chosen and material ticked at key 0, only the material message appears. Status is left out
    // because its combo holds just two fixed entries.
    if (falta(chkMarca, cmbMarca, TGeral::ChaveComboBox(cmbMarca) == 0,
              QStringLiteral("Informe a marca!")) ||
        falta(chkMaterial, cmbMaterial, TGeral::ChaveComboBox(cmbMaterial) == 0,
              QStringLiteral("Informe o material!")) ||
        falta(chkModelo, cmbModelo, TGeral::ChaveComboBox(cmbModelo) == 0,
              QStringLiteral("Informe o modelo!")) ||
        falta(chkFabricante, cmbFabricante, TGeral::ChaveComboBox(cmbFabricante) == 0,
              QStringLiteral("Informe o fabricante!")) ||
        falta(chkNCM, edtNCM, edtNCM->text().trimmed().isEmpty(), QStringLiteral("Informe o NCM!")))
        return;
    // With all six unticked every value would go as null, and the call would have nothing to
    // change.
    if (!chkMarca->isChecked() && !chkMaterial->isChecked() && !chkModelo->isChecked() &&
        !chkFabricante->isChecked() && !chkNCM->isChecked() && !chkStatus->isChecked()) {
        Local->MSG_OK(QStringLiteral("Selecione ao menos uma opção de atualização!"));
        return;
    }
    if (!GravaAlteracoes()) return;
    // Searches again with what the search fields hold now, and the rebuilt rows lose their ticks.
    MontaQry();
    // Only the values are reset. The option boxes and the status combo keep their state, so an
    // option still ticked needs a new value before the next update.
    for (QComboBox* c : {cmbMarca, cmbMaterial, cmbModelo, cmbFabricante})
        if (c->count() > 0) c->setCurrentIndex(0);
    edtNCM->clear();
}

// Each ticked option is sent; the others go as null and stay as they are.
bool TfrmAlteraLoteProduto::GravaAlteracoes() {
    // The ids go as one text parameter, so the whole batch takes a single call however many
    // products are ticked.
    db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPUtbgProdutoLote"));
    sp.ParamByName(QStringLiteral("@idsProduto")).Value = Produtos;
    // With only the brand ticked and key 7 chosen, @idMarca receives 7 and the other five options
    // receive null. The value is worked out before the box is looked at, and dropped when the box
    // is unticked.
    auto valor = [](QCheckBox* chk, const QVariant& v) {
        return chk->isChecked() ? v : QVariant();
    };
    sp.ParamByName(QStringLiteral("@idMarca")).Value =
            valor(chkMarca, TGeral::ChaveComboBox(cmbMarca));
    sp.ParamByName(QStringLiteral("@idMaterial")).Value =
            valor(chkMaterial, TGeral::ChaveComboBox(cmbMaterial));
    sp.ParamByName(QStringLiteral("@idModelo")).Value =
            valor(chkModelo, TGeral::ChaveComboBox(cmbModelo));
    sp.ParamByName(QStringLiteral("@idFabricante")).Value =
            valor(chkFabricante, TGeral::ChaveComboBox(cmbFabricante));
    // Sent as text, which keeps leading zeros.
    sp.ParamByName(QStringLiteral("@NCM")).Value = valor(chkNCM, edtNCM->text().trimmed());
    // INATIVO, at index 1, is sent as 2 and ATIVO, at index 0, as 1.
    sp.ParamByName(QStringLiteral("@idStatus")).Value =
            valor(chkStatus, cmbStatus->currentIndex() == 1 ? 2 : 1);
    sp.ExecProc();
    return true;
}
