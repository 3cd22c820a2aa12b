/*
 * Registers agreements with their contacts and address. The address part is delegated to Endereco,
 * a cascade of state, city, district and street that Carrega positions by four keys, while only
 * the street key is saved. MontaQry gets the other three back through the view vwEndereco.
 * Insertion and update share parametros, and tbtGravaClick checks the required fields before it
 * lets the base form save.
 */
#include "ufrmCadConvenio.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/ui/DBGrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

TfrmCadConvenio::TfrmCadConvenio(QWidget* parent) : TfrmCad_SP(parent) {
    setObjectName(QStringLiteral("frmCadConvenio"));
    setWindowTitle(QStringLiteral("Cadastro de Convenio"));
    SPI.setProcedureName(QStringLiteral("SPItbgConvenio"));
    SPU.setProcedureName(QStringLiteral("SPUtbgConvenio"));
    SPD.setProcedureName(QStringLiteral("SPDtbgConvenio"));
    // Unlike the plain form of Adiciona, this one names the kind of match for the search
    // explicitly.
    Localiza.Adiciona(QStringLiteral("Nome"), QStringLiteral("C.nmConvenio"),
                      TipoLocaliza::IniciaCom);
    // The form is the parent of this query and destroys it. The address cascade receives it below,
    // so it has to exist before Monta is called.
    qryDados = new db::Query(DM->ADOConnection1, this);
    qryDados->setObjectName(QStringLiteral("qryDados"));

    auto* raiz = new QVBoxLayout(tbsDados);
    auto* dados = new QGridLayout;
    edtDescricao = NovoEdit(tbsDados, "edtDescricao", QStringLiteral("Descrição do convênio"), 100);
    MaiusculasAoDigitar(edtDescricao);
    medtTel1 = NovoEditMascara(tbsDados, "medtTel1", QStringLiteral("Celular 1"), MascaraCelular);
    medtTel2 = NovoEditMascara(tbsDados, "medtTel2", QStringLiteral("Celular 2"), MascaraCelular);
    medtTelFixo =
            NovoEditMascara(tbsDados, "medtTelFixo", QStringLiteral("Telefone Fixo"), MascaraFixo);
    EdtDsEmail = NovoEdit(tbsDados, "EdtDsEmail", QStringLiteral("Email"), 100);
    edtSite = NovoEdit(tbsDados, "edtSite", QStringLiteral("Site"), 100);
    mmoObservacao = new QPlainTextEdit(tbsDados);
    mmoObservacao->setObjectName(QStringLiteral("mmoObservacao"));
    mmoObservacao->setToolTip(QStringLiteral("Observações"));
    mmoObservacao->setMaximumHeight(70);
    Celula(dados, 0, 0, QStringLiteral("Descrição do convênio"), edtDescricao, 3);
    Celula(dados, 1, 0, QStringLiteral("Celular 1*"), medtTel1);
    Celula(dados, 1, 1, QStringLiteral("Celular 2"), medtTel2);
    Celula(dados, 1, 2, QStringLiteral("Telefone Fixo"), medtTelFixo);
    Celula(dados, 2, 0, QStringLiteral("Email"), EdtDsEmail);
    Celula(dados, 2, 1, QStringLiteral("Site"), edtSite, 2);
    raiz->addLayout(dados);

    // The constructor creates none of the address widgets by itself; it hands the members to
    // Monta. The methods below use cmbLogradouro, edtNumero and edtComplemento directly, so this
    // call must come before any of them.
    Endereco = TCascataEndereco::Monta(this, tbsDados, qryDados,
                                       {cmbEstado, cmbCidade, cmbBairro, cmbLogradouro, medtCEP,
                                        edtNumero, edtComplemento, SpeedButton1, SpeedButton2,
                                        &SpeedButton4},
                                       {.nomeEstado = "cmbEstado",
                                        .nomeCidade = "cmbCidade",
                                        .rotuloEstado = QStringLiteral("Estado"),
                                        .rotuloLogradouro = QStringLiteral("Logradouro*"),
                                        .texto = TCascataEndereco::TextoEstado::NomeSigla});
    raiz->addWidget(Endereco->Caixa());
    // This grid went into the main layout before the address box, so the notes appear above the
    // address although they are placed in it later.
    Celula(dados, 3, 0, QStringLiteral("Observações"), mmoObservacao, 3);
    raiz->addStretch();

    resize(820, 540);
}

TfrmCadConvenio::~TfrmCadConvenio() = default;

// Builds the statement piece by piece. A filter by key wins over the search; the search condition
// is added only when Op is l, and otherwise there is no filter.
void TfrmCadConvenio::MontaQry(bool PreencherCampos) {
    // Every agreement is listed: there are few of them. Only agreements with a street are.
    QRY->Close();
    QRY->SQL.Clear();
    // Without this, a ChaveID parameter left from an earlier run could stay on a statement that no
    // longer has it.
    QRY->Parameters.Clear();
    QRY->SQL.Add(QStringLiteral(
            "SELECT C.idConvenio, C.nmConvenio, C.idLogradouro, E.nmLogradouro, E.idEstado, "
            "E.nmEstado, E.sgEstado, E.idCidade, "
            "E.nmCidade, E.nmCidade || ' - ' || E.sgEstado AS Cidade, E.idBairro, C.nnEndereco, "
            "C.dsComplemento, C.dsEmail, C.dsSite, "
            "C.dsObservacao, C.cdTelefoneC1, C.cdTelefoneC2, C.cdTelefoneFixo "
            "FROM tbgConvenio C INNER JOIN vwEndereco E ON E.idLogradouro = C.idLogradouro"));
    // The always-true condition lets each filter below start with AND, whether or not another one
    // came before it.
    QRY->SQL.Add(QStringLiteral("WHERE 1 = 1"));
    if (FiltraPelaChave(PreencherCampos)) {
        QRY->SQL.Add(QStringLiteral("AND C.idConvenio = :ChaveID"));
        QRY->ParamByName(QStringLiteral("ChaveID")).Value = ChaveID;
    } else if (Op == TOperacao::l) {
        QRY->SQL.Add(CondicaoLocaliza());
    }
    // The key settles the order of agreements that share a name, so the list comes out the same
    // each time.
    QRY->SQL.Add(QStringLiteral("ORDER BY C.nmConvenio, C.idConvenio"));
}

// Zero keys load the cascade with no address chosen.
void TfrmCadConvenio::RetornaDados() { Endereco->Carrega(0, 0, 0, 0); }

void TfrmCadConvenio::SetVisible() {
    dbg->clearColumns();
    TGeral::AdicionaColuna(QStringLiteral("nmConvenio"), QStringLiteral("Convênio"), 200,
                           taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("dsEmail"), QStringLiteral("Email"), 150, taLeftJustify,
                           dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("dsSite"), QStringLiteral("Site"), 150, taLeftJustify,
                           dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("Cidade"), QStringLiteral("Cidade"), 200, taLeftJustify,
                           dbg, 0);
}

// Fills the parameters that insertion and update have in common; the key is left to the callers,
// as it is an output in one and an input in the other.
void TfrmCadConvenio::parametros(db::StoredProc& sp) {
    // Returns a reference to the parameter's value, so that each assignment below writes straight
    // into the procedure.
    auto p = [&sp](const char* nome) -> QVariant& {
        return sp.ParamByName(QLatin1String(nome)).Value;
    };
    auto nulo = [](const QVariant& v) { return TGeral::RetornaNulo(v); };
    // The name and, further down, the number skip nulo: tbtGravaClick checks both for emptiness
    // before the save.
    p("@nmConvenio") = edtDescricao->text();
    p("@cdTelefoneFixo") = nulo(TextoMascara(medtTelFixo));
    p("@cdTelefoneC1") = nulo(TextoMascara(medtTel1));
    p("@cdTelefoneC2") = nulo(TextoMascara(medtTel2));
    p("@dsEmail") = nulo(EdtDsEmail->text());
    p("@dsSite") = nulo(edtSite->text());
    p("@dsObservacao") = nulo(mmoObservacao->toPlainText());
    p("@nnEndereco") = edtNumero->text().trimmed();
    p("@dsComplemento") = nulo(edtComplemento->text());
    p("@idLogradouro") = TGeral::ChaveComboBox(cmbLogradouro);
}

// @idConvenio is set apart from the shared parameters because here it brings back the new key,
// which SetKey then reads.
void TfrmCadConvenio::SetInsert() {
    SPI.ParamByName(QStringLiteral("@idConvenio")).Direction = db::ParamDirection::Output;
    parametros(SPI);
}

void TfrmCadConvenio::SetUpdate() {
    SPU.ParamByName(QStringLiteral("@idConvenio")).Value = ChaveID;
    parametros(SPU);
}

void TfrmCadConvenio::SetDelete() {
    SPD.ParamByName(QStringLiteral("@idConvenio")).Value = ChaveID;
}

void TfrmCadConvenio::SetKey() {
    ChaveID = SPI.ParamByName(QStringLiteral("@idConvenio")).Value.toInt();
}

void TfrmCadConvenio::SetFields() {
    ChaveID = QRY->FieldByName(QStringLiteral("idConvenio")).AsInteger();
    edtDescricao->setText(QRY->FieldByName(QStringLiteral("nmConvenio")).AsString());
    EdtDsEmail->setText(QRY->FieldByName(QStringLiteral("dsEmail")).AsString());
    edtSite->setText(QRY->FieldByName(QStringLiteral("dsSite")).AsString());
    medtTel1->setText(QRY->FieldByName(QStringLiteral("cdTelefoneC1")).AsString());
    medtTel2->setText(QRY->FieldByName(QStringLiteral("cdTelefoneC2")).AsString());
    medtTelFixo->setText(QRY->FieldByName(QStringLiteral("cdTelefoneFixo")).AsString());
    // The keys go from the widest level to the narrowest. All four come from the same row of the
    // view, so they describe one consistent address.
    Endereco->Carrega(QRY->FieldByName(QStringLiteral("idEstado")).AsInteger(),
                      QRY->FieldByName(QStringLiteral("idCidade")).AsInteger(),
                      QRY->FieldByName(QStringLiteral("idBairro")).AsInteger(),
                      QRY->FieldByName(QStringLiteral("idLogradouro")).AsInteger());
    edtNumero->setText(QRY->FieldByName(QStringLiteral("nnEndereco")).AsString());
    edtComplemento->setText(QRY->FieldByName(QStringLiteral("dsComplemento")).AsString());
    mmoObservacao->setPlainText(QRY->FieldByName(QStringLiteral("dsObservacao")).AsString());
}

void TfrmCadConvenio::Foco() {
    edtDescricao->setFocus();
    edtDescricao->selectAll();
}

// The address is reset only if the base really entered insertion; if Op is not i, the one on
// screen stays.
void TfrmCadConvenio::tbtIncluiClick() {
    TfrmCad_SP::tbtIncluiClick();
    if (Op == TOperacao::i) RetornaDados();
}

// The checks apply only while inserting or changing, and they run before the base call, since
// nothing should reach the procedures with a wrong phone. In any other state the click goes
// straight to the base.
void TfrmCadConvenio::tbtGravaClick() {
    if (Op == TOperacao::i || Op == TOperacao::u) {
        ComponenteVazio(edtDescricao);
        const QString incorreto = QStringLiteral("Informe um telefone correto!");
        // Each box has its exact length without the mask: 11 for a mobile number and 10 for a
        // landline, area code included.
        const struct {
            QLineEdit* caixa;
            int digitos;
        } telefones[] = {{medtTel1, 11}, {medtTel2, 11}, {medtTelFixo, 10}};
        bool algum = false;
        for (const auto& t : telefones) {
            const QString numero = TextoMascara(t.caixa);
            // An empty box is skipped, not refused. With only medtTelFixo filled with 10 digits,
            // the loop ends with algum true and the save goes on; a mobile box with 10 digits is
            // refused at once, even if another phone is complete.
            if (numero.isEmpty()) continue;
            if (numero.size() != t.digitos) return RecusaCampo(incorreto, t.caixa);
            algum = true;
        }
        // Reached with algum false only when all three boxes are empty; the first mobile box is
        // the one pointed out to the user.
        if (!algum)
            return RecusaCampo(QStringLiteral("Informe ao menos um telefone para contato!"),
                               medtTel1);
        ComponenteVazio(cmbLogradouro);
        ComponenteVazio(edtNumero);
    }
    TfrmCad_SP::tbtGravaClick();
}
