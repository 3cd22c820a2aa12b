/*
 * Edits the ICMS rate of existing states and, on a second tab, the rates from the current state to
 * each destination and origin of goods. SetFields copies the list's current row to the controls
 * and sets ChaveID, which SetUpdate and SetDelete then pass to their stored procedures. The rates
 * tab is a generic page driven by the callbacks set up in the constructor: one reads and checks
 * the entry fields into a row, others turn that row into procedure parameters. Those callbacks
 * rely on RetornaDados having filled the two combos with a prompt at index 0.
 */
#include "ufrmCadEstado.h"
#include "core/AbaLinhas.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/NumericEdits.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A rate as the lists show it: decimal comma, no trailing zeros.
QString textoAliquota(double v) {
    // Four decimals are written first and then cut back: 7.5 becomes "7.5000", then "7.5", then
    // "7,5".
    QString t = QString::number(v, 'f', 4);
    // The test for a point protects whole numbers: 100 goes from "100.0000" to "100." to "100" and
    // stops there, where trimming zeros alone would leave "1".
    while (t.contains(QLatin1Char('.')) &&
           (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.'))))
        t.chop(1);
    // The comma comes last because the loop above looks for the point that QString::number writes.
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

} // namespace

// Names update and delete procedures but no insert one, since tbtIncluiClick refuses new states.
TfrmCadEstado::TfrmCadEstado(QWidget* parent) : TfrmCad_SPMestreDetalhe(parent) {
    setObjectName(QStringLiteral("frmCadEstado"));
    setWindowTitle(QStringLiteral("Cadastro de Estado"));
    SPU.setProcedureName(QStringLiteral("SPUtbgEstado"));
    SPD.setProcedureName(QStringLiteral("SPDtbgEstado"));
    // The search field carries the alias E, so it must match the alias MontaQry gives to
    // tbgEstado.
    Localiza.Adiciona(QStringLiteral("Nome"), QStringLiteral("E.nmEstado"));
    setTag(102011000);
    setTagExclui(102011005);
    qryDados = new db::Query(DM->ADOConnection1, this);
    qryDados->setObjectName(QStringLiteral("qryDados"));

    auto* form = new QFormLayout(tbsPrincipal);
    EdtSgEstado = new QLineEdit(tbsPrincipal);
    EdtSgEstado->setObjectName(QStringLiteral("EdtSgEstado"));
    EdtSgEstado->setMaxLength(2);
    EdtSgEstado->setToolTip(QStringLiteral("UF"));
    form->addRow(QStringLiteral("UF"), EdtSgEstado);
    EdtNmEstado = new QLineEdit(tbsPrincipal);
    EdtNmEstado->setObjectName(QStringLiteral("EdtNmEstado"));
    EdtNmEstado->setMaxLength(100);
    EdtNmEstado->setToolTip(QStringLiteral("Estado"));
    form->addRow(QStringLiteral("Estado"), EdtNmEstado);
    edtICMSEstado = new TFloatEdt(tbsPrincipal);
    edtICMSEstado->setObjectName(QStringLiteral("edtICMSEstado"));
    edtICMSEstado->setToolTip(QStringLiteral("Alíquota ICMS (%)"));
    form->addRow(QStringLiteral("Alíquota ICMS (%)"), edtICMSEstado);

    // The page is built from this configuration, so it is filled in completely before the page is
    // created.
    TAbaLinhas::Config c;
    c.nomeLista = QStringLiteral("lsvAliq");
    c.colunas = {{QStringLiteral("sgEstado"), QStringLiteral("UF Destino"), 80, {}},
                 {QStringLiteral("aliqICMS"), QStringLiteral("Alíquota (%)"), 90,
                  [](const QVariant& v) { return textoAliquota(v.toDouble()); }},
                 {QStringLiteral("dsOrigem"), QStringLiteral("Origem da Mercadoria"), 200, {}}};
    c.colunaChave = QStringLiteral("idAliquotaICMS");
    // The origin's code is cast to text because it is joined to its description with ||. Both
    // joins are inner, so a rate is listed only if its destination and its origin exist. The
    // filter on idUFOrigem is the same column that parametrosInsere fills with the state's key,
    // which is what makes a new rate show up under its state.
    c.consulta = QStringLiteral("SELECT A.idAliquotaICMS, D.sgEstado, A.aliqICMS, ") +
                 DM->ADOConnection1->dialect().castText(QStringLiteral("O.cdOrigemMercadoria")) +
                 QStringLiteral(" || ' - ' || O.dsOrigemMercadoria AS dsOrigem "
                                "FROM fisAliquotaICMS A "
                                "INNER JOIN tbgEstado D ON D.idEstado = A.idUFDestino "
                                "INNER JOIN fisOrigemMercadoria O ON O.idOrigemMercadoria = "
                                "A.idOrigemMercadoria "
                                "WHERE A.idUFOrigem = :idDono "
                                "ORDER BY D.sgEstado, O.cdOrigemMercadoria");
    // Refuses at the first missing field and fills the row only when all three are good. The
    // combos and the rate field are created further down; capturing this is enough because they
    // are read when the callback runs, not here.
    c.leCampos = [this](TAbaLinhas::Linha& l) {
        // Index 0 is the prompt and -1 means no selection, so a real choice starts at 1.
        if (cmbUF->currentIndex() <= 0)
            return Recusa(QStringLiteral("Informe a UF de destino!"), cmbUF);
        if (cmbOrigem->currentIndex() <= 0)
            return Recusa(QStringLiteral("Informe a origem da mercadoria!"), cmbOrigem);
        // Written as a negated comparison, so zero, negative values and a NaN are all refused.
        if (!(fedtAliqICMS->Valor() > 0))
            return Recusa(QStringLiteral("Informe a alíquota do ICMS!"), fedtAliqICMS);
        // The row receives keys, not the texts shown; parametrosInsere reads them back by these
        // same names.
        l.set(QStringLiteral("idUFDestino"), TGeral::ChaveComboBox(cmbUF));
        l.set(QStringLiteral("idOrigemMercadoria"), TGeral::ChaveComboBox(cmbOrigem));
        l.set(QStringLiteral("aliqICMS"), fedtAliqICMS->Valor());
        return true;
    };
    // Returns the combos to the prompt, which leCampos refuses, so the next rate needs its own
    // choices. A combo without items gets -1.
    c.limpaCampos = [this] {
        cmbUF->setCurrentIndex(cmbUF->count() > 0 ? 0 : -1);
        cmbOrigem->setCurrentIndex(cmbOrigem->count() > 0 ? 0 : -1);
        fedtAliqICMS->Clear();
    };
    c.procInsere = QStringLiteral("SPIfisAliquotaICMS");
    // The rate's own key is declared in and out so that the procedure can hand back the one it
    // assigns; no value is given to it here.
    c.parametrosInsere = [](db::StoredProc& sp, int idEstado, const TAbaLinhas::Linha& l) {
        sp.ParamByName(QStringLiteral("@idAliquotaICMS")).Direction =
                db::ParamDirection::InputOutput;
        sp.ParamByName(QStringLiteral("@idUFOrigem")).Value = idEstado;
        sp.ParamByName(QStringLiteral("@idUFDestino")).Value =
                l.value(QStringLiteral("idUFDestino"));
        sp.ParamByName(QStringLiteral("@idOrigemMercadoria")).Value =
                l.value(QStringLiteral("idOrigemMercadoria"));
        sp.ParamByName(QStringLiteral("@aliqICMS")).Value =
                TGeral::RetornaNulo(l.value(QStringLiteral("aliqICMS")));
    };
    // One rate per destination and origin of goods: a second one is refused.
    c.falhaInsere = QStringLiteral(
            "Já existe uma alíquota para esta UF de destino e origem da mercadoria!");
    c.procExclui = QStringLiteral("SPDfisAliquotaICMS");
    // The row's key has the name given in colunaChave, so the two must change together.
    c.parametrosExclui = [](db::StoredProc& sp, const TAbaLinhas::Linha& l) {
        sp.ParamByName(QStringLiteral("@idAliquotaICMS")).Value =
                l.value(QStringLiteral("idAliquotaICMS"));
    };
    // The entry fields can only be made after this, as their parent is the page's own panel.
    tbsAliquota = new TAbaLinhas(c, this);
    tbsAliquota->setObjectName(QStringLiteral("tbsAliquota"));
    pgcDados->addTab(tbsAliquota, QStringLiteral("Aliquota ICMS"));
    btnAdicionar = tbsAliquota->btnAdicionar;
    lsvAliq = tbsAliquota->lsvLinhas;
    QWidget* campos = tbsAliquota->pnlCampos;
    auto* linha = new QGridLayout(campos);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->addWidget(new QLabel(QStringLiteral("UF Destino"), campos), 0, 0);
    linha->addWidget(new QLabel(QStringLiteral("Origem da Mercadoria"), campos), 0, 1);
    linha->addWidget(new QLabel(QStringLiteral("Alíquota (%)"), campos), 0, 2);
    cmbUF = NovoCombo(campos, "cmbUF", QStringLiteral("UF Destino"));
    cmbOrigem = NovoCombo(campos, "cmbOrigem", QStringLiteral("Origem da Mercadoria"));
    fedtAliqICMS = NovoCampo<TFloatEdt>(campos, "fedtAliqICMS", QStringLiteral("Alíquota (%)"));
    linha->addWidget(cmbUF, 1, 0);
    linha->addWidget(cmbOrigem, 1, 1);
    linha->addWidget(fedtAliqICMS, 1, 2);
    linha->setColumnStretch(1, 1);
    AdicionaAbaLinhas(tbsAliquota);

    resize(640, 460);
}

// The statement is handed over without WHERE or ORDER BY; the key and name columns go as separate
// arguments.
void TfrmCadEstado::MontaQry(bool PreencherCampos) {
    MontaLista(QStringLiteral(
                       "SELECT E.idEstado, E.sgEstado, E.nmEstado, E.aliqICMS FROM tbgEstado E"),
               QStringLiteral("E.idEstado"), QStringLiteral("E.nmEstado"), PreencherCampos);
}

void TfrmCadEstado::SetVisible() {
    dbg->clearColumns();
    TGeral::AdicionaColuna(QStringLiteral("sgEstado"), QStringLiteral("SG"), 50, taLeftJustify, dbg,
                           0);
    TGeral::AdicionaColuna(QStringLiteral("nmEstado"), QStringLiteral("Estado"), 150, taLeftJustify,
                           dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("aliqICMS"), QStringLiteral("Aliq. ICMS(%)"), 80,
                           taRightJustify, dbg, 1);
}

// All the columns are sent, including the abbreviation and name that tbtAlteraClick locks, so
// those go back as they were loaded, without outer blanks.
void TfrmCadEstado::SetUpdate() {
    SPU.ParamByName(QStringLiteral("@idEstado")).Value = ChaveID;
    SPU.ParamByName(QStringLiteral("@sgEstado")).Value = EdtSgEstado->text().trimmed();
    SPU.ParamByName(QStringLiteral("@nmEstado")).Value = EdtNmEstado->text().trimmed();
    SPU.ParamByName(QStringLiteral("@aliqICMS")).Value = edtICMSEstado->Valor();
}

void TfrmCadEstado::SetDelete() { SPD.ParamByName(QStringLiteral("@idEstado")).Value = ChaveID; }

// ChaveID is taken from the row here, so the update and delete act on the state being shown.
void TfrmCadEstado::SetFields() {
    ChaveID = QRY->FieldByName(QStringLiteral("idEstado")).AsInteger();
    // Trimmed before it reaches the field, which holds two characters at most.
    EdtSgEstado->setText(QRY->FieldByName(QStringLiteral("sgEstado")).AsString().trimmed());
    EdtNmEstado->setText(QRY->FieldByName(QStringLiteral("nmEstado")).AsString().trimmed());
    edtICMSEstado->setValor(QRY->FieldByName(QStringLiteral("aliqICMS")).AsFloat());
}

// Fills the combos of the rates tab only. Both loads share qryDados, one after the other, and each
// puts its prompt first, the entry leCampos counts as no choice.
void TfrmCadEstado::RetornaDados() {
    MontaComboSQL(qryDados,
                  QStringLiteral("SELECT idEstado, sgEstado FROM tbgEstado ORDER BY sgEstado"),
                  QStringLiteral("- UF -"), QStringLiteral("idEstado"), QStringLiteral("sgEstado"),
                  cmbUF);
    MontaComboSQL(
            qryDados,
            QStringLiteral("SELECT idOrigemMercadoria, ") +
                    DM->ADOConnection1->dialect().castText(QStringLiteral("cdOrigemMercadoria")) +
                    QStringLiteral(" || ' - ' || dsOrigemMercadoria AS dsOrigem FROM "
                                   "fisOrigemMercadoria ORDER BY dsOrigemMercadoria"),
            QStringLiteral("- ORIGEM DA MERCADORIA -"), QStringLiteral("idOrigemMercadoria"),
            QStringLiteral("dsOrigem"), cmbOrigem);
}

// During an update only the rate can be edited, so it gets the focus; otherwise the abbreviation
// does. The cast gives both branches one pointer type, and selecting the text lets typing replace
// it.
void TfrmCadEstado::Foco() {
    QLineEdit* e = Op == TOperacao::u ? static_cast<QLineEdit*>(edtICMSEstado) : EdtSgEstado;
    e->setFocus();
    e->selectAll();
}

// The base handler is not called, so this button leaves Op as it was.
void TfrmCadEstado::tbtIncluiClick() {
    // States are fixed data.
    Local->MSG_OK(QStringLiteral("Sem permissão para incluir"));
}

// The base decides whether editing starts. If Op did not become u, the fields are left alone.
void TfrmCadEstado::tbtAlteraClick() {
    TfrmCad_SPMestreDetalhe::tbtAlteraClick();
    if (Op != TOperacao::u) return;
    EdtSgEstado->setEnabled(false);
    EdtNmEstado->setEnabled(false);
    // Called after the two fields are disabled, and with Op at u, so it lands on the rate.
    Foco();
}

// Stops at the first failure, in screen order. Text of blanks only counts as empty, and a rate of
// 0 is refused.
bool TfrmCadEstado::ValidaGravacao() {
    if (EdtSgEstado->text().trimmed().isEmpty())
        return Recusa(QStringLiteral("Informe a Sigla do Estado"), EdtSgEstado, true);
    if (EdtNmEstado->text().trimmed().isEmpty())
        return Recusa(QStringLiteral("Informe o Nome do Estado"), EdtNmEstado, true);
    if (!(edtICMSEstado->Valor() > 0))
        return Recusa(QStringLiteral("Informe a Aliquota do ICMS do Estado"), edtICMSEstado, true);
    return true;
}
