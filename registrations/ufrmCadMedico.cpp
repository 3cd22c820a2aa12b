/*
 * Connects the prescriber form to its list query and its three stored procedures, with the saving
 * flow itself left to the TfrmCad_SP base. A listed row reaches the edits through SetFields, which
 * also sets ChaveID and idPessoa; SetUpdate later sends those two keys back, so the row must be
 * loaded before it is altered. On saving, tbtGravaClick checks the edits and then hands over to
 * the base. Insert and update share one parameter routine, so the person's data and the
 * prescriber's codes travel in the same call.
 */
#include "ufrmCadMedico.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/ui/DBGrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

// Sets up the procedures and search fields, then builds the edits in code.
TfrmCadMedico::TfrmCadMedico(QWidget* parent) : TfrmCad_SP(parent) {
    setObjectName(QStringLiteral("frmCadMedico"));
    setWindowTitle(QStringLiteral("Cadastro de Médico"));
    SPI.setProcedureName(QStringLiteral("SPItbgMedico"));
    SPU.setProcedureName(QStringLiteral("SPUtbgMedico"));
    SPD.setProcedureName(QStringLiteral("SPDtbgMedico"));
    // The prefixes PF and M are the table aliases of the query in MontaQry; renaming an alias
    // there breaks these search fields.
    Localiza.Adiciona(QStringLiteral("Nome"), QStringLiteral("PF.nmPessoa"));
    Localiza.Adiciona(QStringLiteral("CRM"), QStringLiteral("M.cdCRM"));
    Localiza.Adiciona(QStringLiteral("CBOO"), QStringLiteral("M.cdCBOO"));
    qryPessoa = new db::Query(DM->ADOConnection1, this);
    qryPessoa->setObjectName(QStringLiteral("qryPessoa"));

    auto* raiz = new QVBoxLayout(tbsDados);
    auto* g = new QGridLayout;
    // The name column holds 200 characters.
    edtPessoa = NovoEdit(tbsDados, "edtPessoa", QStringLiteral("Nome"), 200);
    MaiusculasAoDigitar(edtPessoa);
    cmbGenero = NovoCombo(tbsDados, "cmbGenero", QStringLiteral("Sexo"));
    // The order of the items matters: parametros writes index 0 as flMasculino true, and SetFields
    // turns true back into 0 and false into 1.
    cmbGenero->addItems({QStringLiteral("MASCULINO"), QStringLiteral("FEMININO")});
    edtCPF = NovoEditMascara(tbsDados, "edtCPF", QStringLiteral("CPF"),
                             QStringLiteral("!999.999.999-99;0;_"));
    edtCRM = NovoEdit(tbsDados, "edtCRM", QStringLiteral("CRM"), 50);
    SomenteDigitos(edtCRM);
    edtCBOO = NovoEdit(tbsDados, "edtCBOO", QStringLiteral("CBOO"), 50);
    SomenteDigitos(edtCBOO);
    medtTel1 = NovoEditMascara(tbsDados, "medtTel1", QStringLiteral("Telefone 1"), MascaraCelular);
    medtTel2 = NovoEditMascara(tbsDados, "medtTel2", QStringLiteral("Telefone 2"), MascaraCelular);
    medtTelFixo =
            NovoEditMascara(tbsDados, "medtTelFixo", QStringLiteral("Telefone Fixo"), MascaraFixo);
    EdtDsEmail = NovoEdit(tbsDados, "EdtDsEmail", QStringLiteral("Email"), 100);
    // The last argument is the column span: the name takes columns 0 to 2, which leaves column 3
    // for the sex, and the email below takes all four.
    Celula(g, 0, 0, QStringLiteral("Nome"), edtPessoa, 3);
    Celula(g, 0, 3, QStringLiteral("Sexo"), cmbGenero);
    Celula(g, 1, 0, QStringLiteral("CPF"), edtCPF);
    Celula(g, 1, 1, QStringLiteral("CRM"), edtCRM);
    Celula(g, 1, 2, QStringLiteral("CBOO"), edtCBOO);
    Celula(g, 2, 0, QStringLiteral("Telefone 1"), medtTel1);
    Celula(g, 2, 1, QStringLiteral("Telefone 2"), medtTel2);
    Celula(g, 2, 2, QStringLiteral("Telefone Fixo"), medtTelFixo);
    Celula(g, 3, 0, QStringLiteral("Email"), EdtDsEmail, 4);
    raiz->addLayout(g);
    raiz->addStretch();
    resize(640, 420);
}

// The select list must carry each column that SetFields reads, so a new edit needs its column here
// too. The inner join lists a prescriber only when its person is present in vwPessoaFisica.
// Sorting by idMedico after the name keeps people with equal names in a stable order.
void TfrmCadMedico::MontaQry(bool PreencherCampos) {
    MontaLista(QStringLiteral(
                       "SELECT M.idMedico, PF.idPessoa, PF.nmPessoa, PF.dsEmail, PF.cdCPF, "
                       "PF.cdTelefoneC1, PF.cdTelefoneC2, "
                       "PF.cdTelefoneFixo, PF.flMasculino, M.cdCRM, M.cdCBOO "
                       "FROM vwPessoaFisica PF INNER JOIN tbgMedico M ON M.idPessoa = PF.idPessoa"),
               QStringLiteral("M.idMedico"), QStringLiteral("PF.nmPessoa, M.idMedico"),
               PreencherCampos);
}

void TfrmCadMedico::SetVisible() {
    // Clearing first keeps a repeated call from adding the same columns twice.
    dbg->clearColumns();
    TGeral::AdicionaColuna(QStringLiteral("nmPessoa"), QStringLiteral("Nome"), 200, taLeftJustify,
                           dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("cdCRM"), QStringLiteral("CRM"), 100, taLeftJustify, dbg,
                           0);
    TGeral::AdicionaColuna(QStringLiteral("cdCBOO"), QStringLiteral("CBOO"), 100, taLeftJustify,
                           dbg, 0);
}

// Fills the parameters that the insert and update procedures have in common; the keys are left to
// the callers because the two procedures treat them differently.
void TfrmCadMedico::parametros(db::StoredProc& sp) {
    // The lambda returns a reference to the parameter's value, so each assignment below writes
    // straight into the procedure.
    auto p = [&sp](const char* nome) -> QVariant& {
        return sp.ParamByName(QLatin1String(nome)).Value;
    };
    p("@nmPessoa") = edtPessoa->text().trimmed();
    p("@flMasculino") = cmbGenero->currentIndex() == 0;
    // The optional fields go through RetornaNulo; the name does not, as tbtGravaClick refuses a
    // blank one.
    p("@cdCPF") = TGeral::RetornaNulo(TextoMascara(edtCPF));
    p("@cdTelefoneFixo") = TGeral::RetornaNulo(TextoMascara(medtTelFixo));
    p("@cdTelefoneC1") = TGeral::RetornaNulo(TextoMascara(medtTel1));
    p("@cdTelefoneC2") = TGeral::RetornaNulo(TextoMascara(medtTel2));
    p("@dsEmail") = TGeral::RetornaNulo(EdtDsEmail->text());
    p("@cdCRM") = TGeral::RetornaNulo(edtCRM->text());
    p("@cdCBOO") = TGeral::RetornaNulo(edtCBOO->text());
}

void TfrmCadMedico::SetInsert() {
    // Both keys go in as null and come back filled for SetKey. Resetting the value matters because
    // SPI is reused: if an insert returned 57, that 57 would otherwise be sent with the next one.
    for (const QString& chave : {QStringLiteral("@idMedico"), QStringLiteral("@idPessoa")}) {
        db::Param& p = SPI.ParamByName(chave);
        p.Direction = db::ParamDirection::InputOutput;
        p.Value = QVariant();
    }
    parametros(SPI);
}

void TfrmCadMedico::SetUpdate() {
    SPU.ParamByName(QStringLiteral("@idMedico")).Value = ChaveID;
    SPU.ParamByName(QStringLiteral("@idPessoa")).Value = idPessoa;
    parametros(SPU);
}

void TfrmCadMedico::SetDelete() { SPD.ParamByName(QStringLiteral("@idMedico")).Value = ChaveID; }

// Valid only after SPI has run, since it reads the keys the procedure returned. A key left null
// would become 0.
void TfrmCadMedico::SetKey() {
    ChaveID = SPI.ParamByName(QStringLiteral("@idMedico")).Value.toInt();
    idPessoa = SPI.ParamByName(QStringLiteral("@idPessoa")).Value.toInt();
}

void TfrmCadMedico::SetFields() {
    ChaveID = QRY->FieldByName(QStringLiteral("idMedico")).AsInteger();
    idPessoa = QRY->FieldByName(QStringLiteral("idPessoa")).AsInteger();
    edtPessoa->setText(QRY->FieldByName(QStringLiteral("nmPessoa")).AsString());
    cmbGenero->setCurrentIndex(QRY->FieldByName(QStringLiteral("flMasculino")).AsBoolean() ? 0 : 1);
    edtCPF->setText(QRY->FieldByName(QStringLiteral("cdCPF")).AsString());
    EdtDsEmail->setText(QRY->FieldByName(QStringLiteral("dsEmail")).AsString());
    medtTel1->setText(QRY->FieldByName(QStringLiteral("cdTelefoneC1")).AsString());
    medtTel2->setText(QRY->FieldByName(QStringLiteral("cdTelefoneC2")).AsString());
    medtTelFixo->setText(QRY->FieldByName(QStringLiteral("cdTelefoneFixo")).AsString());
    edtCRM->setText(QRY->FieldByName(QStringLiteral("cdCRM")).AsString());
    edtCBOO->setText(QRY->FieldByName(QStringLiteral("cdCBOO")).AsString());
}

void TfrmCadMedico::Foco() {
    edtPessoa->setFocus();
    edtPessoa->selectAll();
}

// Counts the rows of tbgMedico holding this value in the given column. The value is bound as a
// parameter; only the column name is placed in the text.
bool TfrmCadMedico::Existe(const QString& coluna, const QString& valor) {
    // One query object serves both checks, so the previous result and parameters are dropped
    // before the text changes.
    qryPessoa->Close();
    qryPessoa->Parameters.Clear();
    // `coluna` is one of the two fixed names below.
    qryPessoa->SQL.setText(
            QStringLiteral("SELECT COUNT(*) AS qt FROM tbgMedico WHERE %1 = :v").arg(coluna));
    qryPessoa->ParamByName(QStringLiteral("v")).Value = valor;
    // When altering, the record's own row must not count: saving prescriber 7 with an unchanged
    // CRM adds "idMedico <> 7" and finds 0 rows instead of 1.
    if (Op == TOperacao::u) {
        qryPessoa->SQL.Add(QStringLiteral("AND idMedico <> :id"));
        qryPessoa->ParamByName(QStringLiteral("id")).Value = ChaveID;
    }
    Local->AbreConexao(*qryPessoa);
    // COUNT(*) yields one row even when nothing matches, so the field can be read without testing
    // for an empty result.
    const bool existe = qryPessoa->FieldByName(QStringLiteral("qt")).AsInteger() > 0;
    qryPessoa->Close();
    return existe;
}

bool TfrmCadMedico::ExisteCRM(const QString& crm) { return Existe(QStringLiteral("cdCRM"), crm); }

bool TfrmCadMedico::ExisteCBOO(const QString& cboo) {
    return Existe(QStringLiteral("cdCBOO"), cboo);
}

// Each refusal returns before the base call, so nothing is saved. The checks on the edits alone
// come first and the database lookups last. Other operations go straight to the base.
void TfrmCadMedico::tbtGravaClick() {
    if (Op == TOperacao::i || Op == TOperacao::u) {
        const QString cpf = TextoMascara(edtCPF);
        // An empty CPF is accepted; only a filled one is validated.
        if (!cpf.isEmpty() && !TGeral::ValidaCPF(cpf))
            return RecusaCampo(QStringLiteral("CPF inválido!"), edtCPF);
        if (edtPessoa->text().trimmed().isEmpty())
            return RecusaCampo(QStringLiteral("Campo 'Nome' obrigatório!"), edtPessoa);
        const QString crm = edtCRM->text().trimmed();
        const QString cboo = edtCBOO->text().trimmed();
        // Either code is enough, so each duplicate check below skips an empty one.
        if (crm.isEmpty() && cboo.isEmpty())
            return RecusaCampo(QStringLiteral("Informe o CRM ou CBOO do médico(a)!"), edtCRM);
        const QString duplicado =
                QStringLiteral("Médico(a) já cadastrado(a), faça uma busca e evite duplicidade!");
        if (!crm.isEmpty() && ExisteCRM(crm)) return RecusaCampo(duplicado, edtCRM);
        if (!cboo.isEmpty() && ExisteCBOO(cboo)) return RecusaCampo(duplicado, edtCBOO);
    }
    TfrmCad_SP::tbtGravaClick();
}
