/*
 * Registration form for card terminals, built as a set of overrides that the base form TfrmCad_SP
 * calls. MontaQry supplies the list, SetFields copies the current row into the controls, and
 * parametros carries the controls back into the insert or update procedure. ChaveID links these
 * steps: SetFields or SetKey sets it, and SetUpdate and SetDelete send it. The two combos have to
 * be filled by MontaRede and MontaLoja before SetFields can find a row's network and shop in them.
 */
#include "ufrmCadMaquineta.h"
#include "ufrmCadRede.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/SelecaoCadastro.h"
#include "platform/ui/DBGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

TfrmCadMaquineta::TfrmCadMaquineta(QWidget* parent) : TfrmCad_SP(parent) {
    setObjectName(QStringLiteral("frmCadMaquineta"));
    setWindowTitle(QStringLiteral("Cadastro de Maquineta"));
    SPI.setProcedureName(QStringLiteral("SPIfinMaquineta"));
    SPU.setProcedureName(QStringLiteral("SPUfinMaquineta"));
    SPD.setProcedureName(QStringLiteral("SPDfinMaquineta"));
    LinhasLista = 50;
    // These search columns carry the aliases R and L of the SELECT in MontaQry, so renaming an
    // alias there means changing it here as well.
    Localiza.Adiciona(QStringLiteral("Rede"), QStringLiteral("R.nmRede"));
    Localiza.Adiciona(QStringLiteral("Cód. Loja"), QStringLiteral("L.cdLoja"),
                      TipoLocaliza::Numero);
    Localiza.Adiciona(QStringLiteral("Nome Loja"), QStringLiteral("L.nmLoja"));

    chkSomenteAtivos = NovaCaixa(PNL, "chkSomenteAtivos", QStringLiteral("Somente Ativos"));
    // Ticked before the toggled handler is connected further down, so setting the default does not
    // try to reopen the list while the form is still being built.
    chkSomenteAtivos->setChecked(true);
    // The cast is unchecked: it relies on the base form having given PNL a horizontal box layout.
    static_cast<QHBoxLayout*>(PNL->layout())->addWidget(chkSomenteAtivos);

    auto* form = new QFormLayout(tbsDados);
    cmbRede = NovoCombo(tbsDados, "cmbRede", QStringLiteral("Rede de pagamento"));
    btnRede = NovoBotao(tbsDados, "btnRede", QStringLiteral("Cadastro de Administradora"),
                        QStringLiteral("..."));
    form->addRow(QStringLiteral("Rede de pagamento "), ComBotao(cmbRede, btnRede));
    cmbLoja = NovoCombo(tbsDados, "cmbLoja", QStringLiteral("Loja"));
    form->addRow(QStringLiteral("Loja"), cmbLoja);
    edtCdMaquineta = NovoEdit(tbsDados, "edtCdMaquineta", QStringLiteral("Código Maquineta"), 20);
    form->addRow(QStringLiteral("Código Maquineta"), edtCdMaquineta);
    edtSerialPOS = NovoEdit(tbsDados, "edtSerialPOS", QStringLiteral("Serial POS"), 30);
    form->addRow(QStringLiteral("Serial POS"), edtSerialPOS);
    edtCdEstabelecimento = NovoEdit(tbsDados, "edtCdEstabelecimento",
                                    QStringLiteral("Código do Estabelecimento"), 30);
    form->addRow(QStringLiteral("Código do Estabelecimento"), edtCdEstabelecimento);
    chkDesativada = NovaCaixa(tbsDados, "chkDesativada", QStringLiteral("Desativada"));
    form->addRow(QString(), chkDesativada);

    Liga(btnRede, &QToolButton::clicked, [this] { btnRedeClick(); });
    // A toggle reopens the list only while Op is TOperacao::b; in any other state the tick changes
    // alone and takes effect the next time MontaQry runs.
    Liga(chkSomenteAtivos, &QCheckBox::toggled, [this] {
        if (Op != TOperacao::b) return;
        ReabreLista(false);
    });
    resize(640, 460);
}

// Deactivated terminals are left out while "Somente Ativos" is ticked, except
// the one record shown after a save, whatever its state.
void TfrmCadMaquineta::MontaQry(bool PreencherCampos) {
    const bool soAtivos = chkSomenteAtivos->isChecked() && !FiltraPelaChave(PreencherCampos);
    // The inner joins drop a terminal whose network or shop row is absent, which is why
    // ValidaGravacao insists on both. The ids of network and shop are selected along with the
    // names because SetFields needs them to position the combos.
    MontaLista(QStringLiteral("SELECT M.idMaquineta, R.idRede, R.nmRede, M.cdMaquineta, "
                              "M.cdEstabelecimento, M.cdSerialPOS, "
                              "L.idLoja, L.nmLoja, M.flDesativada "
                              "FROM finMaquineta M "
                              "JOIN finRede R ON R.idRede = M.idRede "
                              "JOIN tbgLoja L ON L.idLoja = M.idLoja"),
               QStringLiteral("M.idMaquineta"), QStringLiteral("L.nmLoja, R.nmRede"),
               PreencherCampos, soAtivos ? QStringLiteral("M.flDesativada = 0") : QString());
}

// Both lists are loaded with id 0, the value ValidaGravacao takes as nothing chosen, so a new
// terminal starts without a shop or network.
void TfrmCadMaquineta::RetornaDados() {
    MontaLoja(0);
    MontaRede(0);
}

// The choice comes from the view vwLoja, while the list in MontaQry joins the table tbgLoja
// directly; a change to what the view returns alters this combo but not the grid.
void TfrmCadMaquineta::MontaLoja(int idLoja) {
    db::Query q(DM->ADOConnection1);
    MontaComboSQL(&q, QStringLiteral("SELECT idLoja, nmLoja FROM vwLoja ORDER BY nmLoja"),
                  QStringLiteral("- LOJA -"), QStringLiteral("idLoja"), QStringLiteral("nmLoja"),
                  cmbLoja, idLoja);
}

// Refills the whole combo and passes on the id to be selected. RetornaDados calls it with 0,
// btnRedeClick with the network just picked.
void TfrmCadMaquineta::MontaRede(int idRede) {
    db::Query q(DM->ADOConnection1);
    MontaComboSQL(&q, QStringLiteral("SELECT idRede, nmRede FROM finRede ORDER BY nmRede"),
                  QStringLiteral("- ADMINISTRADORA -"), QStringLiteral("idRede"),
                  QStringLiteral("nmRede"), cmbRede, idRede);
}

void TfrmCadMaquineta::SetVisible() {
    // Cleared first so that a repeated call does not add the columns twice. The field names below
    // must be among those MontaQry selects.
    dbg->clearColumns();
    dbg->addColumn({QStringLiteral("cdMaquineta"), QStringLiteral("Bandeira"), 100});
    dbg->addColumn(
            {QStringLiteral("cdEstabelecimento"), QStringLiteral("Cód. Estabelecimento"), 120});
    dbg->addColumn({QStringLiteral("nmRede"), QStringLiteral("Rede"), 100});
    dbg->addColumn({QStringLiteral("nmLoja"), QStringLiteral("Loja"), 150});
    db::GridColumn desativada{QStringLiteral("flDesativada"), QStringLiteral("Desativada"), 70};
    desativada.format = db::ColumnFormat::YesNo;
    dbg->addColumn(desativada);
}

// Shared by insert and update, so a new field is added here once. The key stays out because only
// the update sends it.
void TfrmCadMaquineta::parametros(db::StoredProc& sp) {
    sp.ParamByName(QStringLiteral("@cdMaquineta")).Value =
            TGeral::RetornaNulo(edtCdMaquineta->text());
    sp.ParamByName(QStringLiteral("@cdEstabelecimento")).Value =
            TGeral::RetornaNulo(edtCdEstabelecimento->text());
    sp.ParamByName(QStringLiteral("@cdSerialPOS")).Value =
            TGeral::RetornaNulo(edtSerialPOS->text());
    sp.ParamByName(QStringLiteral("@idRede")).Value = TGeral::ChaveComboBox(cmbRede);
    sp.ParamByName(QStringLiteral("@idLoja")).Value = TGeral::ChaveComboBox(cmbLoja);
    sp.ParamByName(QStringLiteral("@flDesativada")).Value = chkDesativada->isChecked();
}

void TfrmCadMaquineta::SetInsert() { parametros(SPI); }

void TfrmCadMaquineta::SetUpdate() {
    // The key tells the procedure which row to change; parametros does not fill it.
    SPU.ParamByName(QStringLiteral("@idMaquineta")).Value = ChaveID;
    parametros(SPU);
}

void TfrmCadMaquineta::SetDelete() {
    SPD.ParamByName(QStringLiteral("@idMaquineta")).Value = ChaveID;
}

void TfrmCadMaquineta::SetKey() {
    // Reads the key back from the insert procedure's own parameter, so it is meaningful only after
    // SPI has run. A value that is not a number becomes 0.
    ChaveID = SPI.ParamByName(QStringLiteral("@idMaquineta")).Value.toInt();
}

void TfrmCadMaquineta::SetFields() {
    ChaveID = QRY->FieldByName(QStringLiteral("idMaquineta")).AsInteger();
    // The combos are positioned by id, not by name, so two networks with the same name are still
    // told apart.
    TGeral::LocalizaItemComboBox(cmbRede, QRY->FieldByName(QStringLiteral("idRede")).AsInteger());
    TGeral::LocalizaItemComboBox(cmbLoja, QRY->FieldByName(QStringLiteral("idLoja")).AsInteger());
    edtCdMaquineta->setText(QRY->FieldByName(QStringLiteral("cdMaquineta")).AsString());
    edtSerialPOS->setText(QRY->FieldByName(QStringLiteral("cdSerialPOS")).AsString());
    edtCdEstabelecimento->setText(QRY->FieldByName(QStringLiteral("cdEstabelecimento")).AsString());
    chkDesativada->setChecked(QRY->FieldByName(QStringLiteral("flDesativada")).AsBoolean());
}

void TfrmCadMaquineta::Foco() {
    edtCdMaquineta->setFocus();
    edtCdMaquineta->selectAll();
}

// A terminal belongs to a shop: without one it would be offered nowhere.
bool TfrmCadMaquineta::ValidaGravacao() {
    // The first failed test returns, so the user sees one message at a time, in the order terminal
    // code, establishment, serial, network, shop. Trimming makes a text of blanks count as empty,
    // but only for the test: the edit itself is not changed.
    if (edtCdMaquineta->text().trimmed().isEmpty())
        return Recusa(QStringLiteral("Informe o código da maquineta!"), edtCdMaquineta);
    if (edtCdEstabelecimento->text().trimmed().isEmpty())
        return Recusa(QStringLiteral("Informe o código do estabelecimento!"), edtCdEstabelecimento);
    if (edtSerialPOS->text().trimmed().isEmpty())
        return Recusa(QStringLiteral("Informe o serial POS!"), edtSerialPOS);
    // Key 0 is the combo's unchosen state, the same id RetornaDados loads it with.
    if (TGeral::ChaveComboBox(cmbRede) == 0)
        return Recusa(QStringLiteral("Informe a empresa administradora!"), cmbRede);
    if (TGeral::ChaveComboBox(cmbLoja) == 0)
        return Recusa(QStringLiteral("Informe a loja da maquineta!"), cmbLoja);
    return true;
}

// Clearing the data tab for a new terminal leaves the list's filter as it was.
void TfrmCadMaquineta::tbtIncluiClick() {
    // Read before the base call, which may reset the box. The blocker then keeps the restored tick
    // from firing toggled and reaching ReabreLista; it lifts when the method ends.
    const bool soAtivos = chkSomenteAtivos->isChecked();
    TfrmCad_SP::tbtIncluiClick();
    const QSignalBlocker bloqueio(chkSomenteAtivos);
    chkSomenteAtivos->setChecked(soAtivos);
}

void TfrmCadMaquineta::btnRedeClick() {
    TfrmCadRede f;
    const int id = SelecionaNoCadastro(*this, f);
    // Id 0 means nothing was picked, and the combo keeps its present choice. Otherwise the list is
    // read again, because the network may have been created a moment ago and not be in the combo
    // yet.
    if (id == 0) return;
    MontaRede(id);
}
