/*
 * Shows the fiscal operation codes and lets the user change a few settings of each. MontaQry lists
 * the codes, SetFields loads a row into the widgets and SetUpdate sends every widget back through
 * the update procedure, the only one named here. The choices are combos filled from lookup tables
 * through the shared query qryAux, and each must be filled before a key can be located in it. The
 * buttons for adding and deleting only answer with a message.
 */
#include "ufrmCadCFOP.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/FieldSizing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Makes the wide combos of this form, whose items join a code and a long description.
QComboBox* comboCFOPLargo(QWidget* pai, const char* nome, const QString& rotulo) {
    QComboBox* c = NovoCombo(pai, nome, rotulo);
    c->setMinimumWidth(420);
    return c;
}

} // namespace

TfrmCadCFOP::TfrmCadCFOP(QWidget* parent) : TfrmCad_SP(parent) {
    setObjectName(QStringLiteral("frmCadCFOP"));
    setWindowTitle(QStringLiteral("Cadastro de CFOP"));
    SPU.setProcedureName(QStringLiteral("SPUfisCFOP"));
    // The user types the code as a pattern: an exact code unless wildcards are typed.
    Localiza.AdicionaPadrao(QStringLiteral("Código"), [](const db::Dialect& d, const QString& p) {
        return d.likeTypedPattern(QStringLiteral("C.cdCFOP"), p);
    });
    Localiza.Adiciona(QStringLiteral("Descrição"), QStringLiteral("C.dsCFOP"));
    // One query serves all the combo lookups, which therefore run one after the other. The form is
    // its parent and destroys it.
    qryAux = new db::Query(DM->ADOConnection1, this);
    qryAux->setObjectName(QStringLiteral("qryAux"));

    chkIncluiDes = NovaCaixa(PNL, "chkIncluiDes", QStringLiteral("Incluir Desativados"));
    PNL->layout()->addWidget(chkIncluiDes);

    auto* dados = new QVBoxLayout(tbsDados);
    gbxCFOP = new QGroupBox(QStringLiteral("CÓDIGO FISCAL DE PRESTAÇÃO E OPERAÇÃO"), tbsDados);
    gbxCFOP->setObjectName(QStringLiteral("gbxCFOP"));
    auto* grade = new QGridLayout(gbxCFOP);
    edtCodigo = new QLineEdit(gbxCFOP);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->setToolTip(QStringLiteral("Código"));
    // The limit matches the four digits of a CFOP.
    edtCodigo->setMaxLength(4);
    ui::capLineEdit(edtCodigo);
    chkEntrada = NovaCaixa(gbxCFOP, "chkEntrada", QStringLiteral("Entrada"));
    chkDesativado = NovaCaixa(gbxCFOP, "chkDesativado", QStringLiteral("Desativado"));
    chkDevolucao = NovaCaixa(gbxCFOP, "chkDevolucao", QStringLiteral("Devolução"));
    auto* caixas = new QHBoxLayout;
    caixas->addWidget(edtCodigo);
    caixas->addSpacing(16);
    caixas->addWidget(chkEntrada);
    caixas->addWidget(chkDesativado);
    caixas->addWidget(chkDevolucao);
    caixas->addStretch();
    grade->addWidget(new QLabel(QStringLiteral("Código"), gbxCFOP), 0, 0);
    grade->addLayout(caixas, 0, 1);
    mmoDescricao = new QPlainTextEdit(gbxCFOP);
    mmoDescricao->setObjectName(QStringLiteral("mmoDescricao"));
    mmoDescricao->setToolTip(QStringLiteral("Descrição"));
    mmoDescricao->setMaximumHeight(70);
    grade->addWidget(new QLabel(QStringLiteral("Descrição"), gbxCFOP), 1, 0, Qt::AlignTop);
    grade->addWidget(mmoDescricao, 1, 1);
    cmbRemetenteCFOP =
            comboCFOPLargo(gbxCFOP, "cmbRemetenteCFOP", QStringLiteral("Remetente da Mercadoria"));
    grade->addWidget(new QLabel(QStringLiteral("Remetente da Mercadoria"), gbxCFOP), 2, 0);
    grade->addWidget(cmbRemetenteCFOP, 2, 1);
    dados->addWidget(gbxCFOP);

    pgcImpostos = new QTabWidget(tbsDados);
    pgcImpostos->setObjectName(QStringLiteral("pgcImpostos"));
    // The pages are created without a parent; addTab below hands them to the tab widget, which
    // then owns them.
    tbsCSTICMS = new QWidget;
    tbsCSTICMS->setObjectName(QStringLiteral("tbsCSTICMS"));
    tbsCSTPISCOFINS = new QWidget;
    tbsCSTPISCOFINS->setObjectName(QStringLiteral("tbsCSTPISCOFINS"));
    pgcImpostos->addTab(tbsCSTICMS, QStringLiteral("CTS ICMS"));
    pgcImpostos->addTab(tbsCSTPISCOFINS, QStringLiteral("CST PIS E COFINS"));
    auto* icms = new QFormLayout(tbsCSTICMS);
    // Each label goes above its combo, as the recipient descriptions are too long to stand beside
    // it.
    icms->setRowWrapPolicy(QFormLayout::WrapAllRows);
    const QString dest1 =
            QStringLiteral("Destinatário contribuinte NÃO optante do SIMPLES NACIONAL(PJ)");
    const QString dest2 =
            QStringLiteral("Destinatário contribuinte optante do SIMPLES NACIONAL(PJ)");
    const QString dest3 = QStringLiteral("Destinatário não contribuinte consumidor (PF)");
    cmbDest1 = comboCFOPLargo(tbsCSTICMS, "cmbDest1", dest1);
    cmbDest2 = comboCFOPLargo(tbsCSTICMS, "cmbDest2", dest2);
    cmbDest3 = comboCFOPLargo(tbsCSTICMS, "cmbDest3", dest3);
    icms->addRow(dest1, cmbDest1);
    icms->addRow(dest2, cmbDest2);
    icms->addRow(dest3, cmbDest3);
    auto* pisCofins = new QFormLayout(tbsCSTPISCOFINS);
    pisCofins->setRowWrapPolicy(QFormLayout::WrapAllRows);
    // The object name is more than a label here: MontaComboCST looks for "PIS" in it to choose the
    // lookup table. Renaming this combo without those letters would fill it from the COFINS table.
    cmbPIS = comboCFOPLargo(tbsCSTPISCOFINS, "cmbPIS", QStringLiteral("PIS"));
    cmbCOFINS = comboCFOPLargo(tbsCSTPISCOFINS, "cmbCOFINS", QStringLiteral("COFINS"));
    pisCofins->addRow(QStringLiteral("PIS"), cmbPIS);
    pisCofins->addRow(QStringLiteral("COFINS"), cmbCOFINS);
    dados->addWidget(pgcImpostos, 1);
    // Code, description, entry flag and sender are the official table's: shown, never changed.
    for (QWidget* w :
         std::initializer_list<QWidget*>{edtCodigo, mmoDescricao, chkEntrada, cmbRemetenteCFOP})
        w->setEnabled(false);
    resize(820, 540);
}

// The check box is read each time the query is built. Unchecked, only codes with flDesativado = 0
// are listed; checked, the condition is empty and all of them come. The columns that the grid does
// not show are there for SetFields.
void TfrmCadCFOP::MontaQry(bool PreencherCampos) {
    MontaLista(QStringLiteral("SELECT C.idCFOP, C.cdCFOP, C.dsCFOP, C.flEntrada, C.flDesativado, "
                              "C.flDevolucao, "
                              "C.idRemetenteCFOP, C.idCSOSNPJSN, C.idCSOSNPJ, C.idCSOSNPF, "
                              "C.idCSTPIS, C.idCSTCOFINS "
                              "FROM fisCFOP C"),
               QStringLiteral("C.idCFOP"), QStringLiteral("C.cdCFOP"), PreencherCampos,
               chkIncluiDes->isChecked() ? QString() : QStringLiteral("C.flDesativado = 0"));
}

// The code is joined to the description in SQL, so a row with code 102 and description X appears
// as "102 - X". The alias dsCSOSN takes the name of the plain column, and the combo reads the
// joined text through it.
void TfrmCadCFOP::MontaComboCSOSN(QComboBox* cmb) {
    MontaComboSQL(qryAux,
                  QStringLiteral("SELECT idCSOSN, cdCSOSN || ' - ' || dsCSOSN AS dsCSOSN FROM "
                                 "fisCSOSN ORDER BY cdCSOSN"),
                  QStringLiteral("- CSOSN -"), QStringLiteral("idCSOSN"), QStringLiteral("dsCSOSN"),
                  cmb);
}

// The PIS and COFINS tables differ only in the suffix of their names, so one statement serves
// both. For cmbPIS, imposto is "PIS" and codigo is "cdCSTPIS", which gives SELECT idCSTPIS AS id,
// cdCSTPIS || ' - ' || dsCSTPIS AS ds FROM fisCSTPIS. The fixed aliases id and ds let the combo be
// filled the same way for either tax. The search for "PIS" is case-sensitive.
void TfrmCadCFOP::MontaComboCST(QComboBox* cmb) {
    const bool pis = cmb->objectName().contains(QLatin1String("PIS"));
    const QString imposto = pis ? QStringLiteral("PIS") : QStringLiteral("COFINS");
    const QString codigo = QStringLiteral("cdCST") + imposto;
    // Sorting goes through the dialect's integer cast, so a code 9 comes before 10; as text, "10"
    // would come first.
    MontaComboSQL(
            qryAux,
            QStringLiteral(
                    "SELECT idCST%1 AS id, %2 || ' - ' || dsCST%1 AS ds FROM fisCST%1 ORDER BY %3")
                    .arg(imposto, codigo, DM->ADOConnection1->dialect().castInt(codigo)),
            QStringLiteral("- %1 -").arg(imposto), QStringLiteral("id"), QStringLiteral("ds"), cmb);
}

void TfrmCadCFOP::MontaComboRemetente() {
    MontaComboSQL(qryAux,
                  QStringLiteral("SELECT idRemetenteCFOP, dsRemetenteCFOP FROM fisRemetenteCFOP "
                                 "ORDER BY idRemetenteCFOP"),
                  QStringLiteral("- REMETENTE -"), QStringLiteral("idRemetenteCFOP"),
                  QStringLiteral("dsRemetenteCFOP"), cmbRemetenteCFOP);
}

// Refills the five tax combos without locating any key. The sender combo is not among them:
// SetFields fills it.
void TfrmCadCFOP::RetornaDados() {
    for (QComboBox* c : {cmbDest1, cmbDest2, cmbDest3}) MontaComboCSOSN(c);
    MontaComboCST(cmbPIS);
    MontaComboCST(cmbCOFINS);
}

void TfrmCadCFOP::SetVisible() {
    dbg->clearColumns();
    dbg->addColumn({QStringLiteral("cdCFOP"), QStringLiteral("CFOP"), 50});
    dbg->addColumn({QStringLiteral("dsCFOP"), QStringLiteral("Descrição"), 667});
}

// The disabled fields are sent too, with the values SetFields put in them, so a row must have been
// loaded before this runs or the procedure would receive blanks for the official data.
void TfrmCadCFOP::SetUpdate() {
    SPU.ParamByName(QStringLiteral("@idCFOP")).Value = ChaveID;
    SPU.ParamByName(QStringLiteral("@cdCFOP")).Value = edtCodigo->text().trimmed();
    SPU.ParamByName(QStringLiteral("@dsCFOP")).Value = mmoDescricao->toPlainText().trimmed();
    SPU.ParamByName(QStringLiteral("@flEntrada")).Value = chkEntrada->isChecked();
    SPU.ParamByName(QStringLiteral("@flDesativado")).Value = chkDesativado->isChecked();
    SPU.ParamByName(QStringLiteral("@flDevolucao")).Value = chkDevolucao->isChecked();
    SPU.ParamByName(QStringLiteral("@idRemetenteCFOP")).Value =
            TGeral::ChaveComboBox(cmbRemetenteCFOP);
    SPU.ParamByName(QStringLiteral("@idCSOSNPJSN")).Value = TGeral::ChaveComboBox(cmbDest1);
    SPU.ParamByName(QStringLiteral("@idCSOSNPJ")).Value = TGeral::ChaveComboBox(cmbDest2);
    SPU.ParamByName(QStringLiteral("@idCSOSNPF")).Value = TGeral::ChaveComboBox(cmbDest3);
    const int pis = TGeral::ChaveComboBox(cmbPIS);
    const int cofins = TGeral::ChaveComboBox(cmbCOFINS);
    // A key of 0 stands for no choice and is sent as an empty QVariant, which the database gets as
    // null, so that no CST with key 0 is referred to.
    SPU.ParamByName(QStringLiteral("@idCSTPIS")).Value = pis == 0 ? QVariant() : QVariant(pis);
    SPU.ParamByName(QStringLiteral("@idCSTCOFINS")).Value =
            cofins == 0 ? QVariant() : QVariant(cofins);
}

// Each combo is refilled from its table before its key is located, since an item can be selected
// only once it is in the list. The refill on every row also picks up changes made to the lookup
// tables meanwhile.
void TfrmCadCFOP::SetFields() {
    ChaveID = QRY->FieldByName(QStringLiteral("idCFOP")).AsInteger();
    edtCodigo->setText(QRY->FieldByName(QStringLiteral("cdCFOP")).AsString().trimmed());
    mmoDescricao->setPlainText(QRY->FieldByName(QStringLiteral("dsCFOP")).AsString().trimmed());
    chkEntrada->setChecked(QRY->FieldByName(QStringLiteral("flEntrada")).AsBoolean());
    chkDesativado->setChecked(QRY->FieldByName(QStringLiteral("flDesativado")).AsBoolean());
    chkDevolucao->setChecked(QRY->FieldByName(QStringLiteral("flDevolucao")).AsBoolean());
    MontaComboRemetente();
    TGeral::LocalizaItemComboBox(cmbRemetenteCFOP,
                                 QRY->FieldByName(QStringLiteral("idRemetenteCFOP")).AsInteger());
    // Pairs each recipient combo with its column. SetUpdate writes the same pairs, and the two
    // must change together, or a choice would be loaded from one column and saved in another.
    const struct {
        QComboBox* cmb;
        const char* campo;
    } csosn[] = {{cmbDest1, "idCSOSNPJSN"}, {cmbDest2, "idCSOSNPJ"}, {cmbDest3, "idCSOSNPF"}};
    for (const auto& c : csosn) {
        MontaComboCSOSN(c.cmb);
        TGeral::LocalizaItemComboBox(c.cmb, QRY->FieldByName(QLatin1String(c.campo)).AsInteger());
    }
    MontaComboCST(cmbPIS);
    TGeral::LocalizaItemComboBox(cmbPIS, QRY->FieldByName(QStringLiteral("idCSTPIS")).AsInteger());
    MontaComboCST(cmbCOFINS);
    TGeral::LocalizaItemComboBox(cmbCOFINS,
                                 QRY->FieldByName(QStringLiteral("idCSTCOFINS")).AsInteger());
}

void TfrmCadCFOP::Foco() {
    edtCodigo->setFocus();
    edtCodigo->selectAll();
}

// The tax tabs go back to the ICMS page whenever the data tab is shown, whichever page was open
// for the previous code.
void TfrmCadCFOP::tbsDadosShow() {
    TfrmCad_SP::tbsDadosShow();
    pgcImpostos->setCurrentWidget(tbsCSTICMS);
}

// The table is complete: there is nothing to add.
void TfrmCadCFOP::tbtIncluiClick() {
    // The base handler is deliberately not called, so this click does not start an insertion; the
    // form names no insert procedure to finish one.
    Local->MSG_OK(QStringLiteral("TODOS OS CFOP Já foram Cadastrados! Localize o Mesmo."));
}

// Codes are switched off, never deleted.
void TfrmCadCFOP::tbtExcluiClick() { Local->MSG_OK(QStringLiteral("Sem permissão para excluir!")); }
