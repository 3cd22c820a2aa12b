/*
 * Edits company records: it lists them, loads one into the data tab, checks what was typed and
 * hands the values to the stored procedures. MontaQry builds the list query, SetFields copies the
 * current row of QRY into the controls, and tbtGravaClick checks those controls before the base
 * class goes on with the save, for which parametros supplies the values. ChaveID and Op, shared
 * with the base class, decide whether the query is narrowed to one company or to a search. The
 * address part is left to the Endereco cascade, which works on the same qryDados as the form's own
 * combo loaders, so that query holds only one lookup at a time.
 */
#include "ufrmCadPessoaJuridica.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/ui/DBGrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

TfrmCadPessoaJuridica::TfrmCadPessoaJuridica(QWidget* parent) : TfrmCadPessoa(parent) {
    setObjectName(QStringLiteral("frmCadPessoaJuridica"));
    setWindowTitle(QStringLiteral("Cadastro de Pessoa Jurídica"));
    SPI.setProcedureName(QStringLiteral("SPItbgPessoaJuridica2"));
    SPU.setProcedureName(QStringLiteral("SPUtbgPessoaJuridica2"));
    SPD.setProcedureName(QStringLiteral("SPDtbgPessoaJuridica"));
    LinhasLista = 25;
    // The CNPJ is matched whole, as typed: a "%" or "_" the user types is itself;
    // letters of an alphanumeric CNPJ are kept in upper case.
    Localiza.Adiciona(QStringLiteral("CNPJ"), [](const db::Dialect& d, const QString& p) {
        return d.likeAsTyped(QStringLiteral("PJ.cdCNPJ"), QStringLiteral("UPPER(%1)").arg(p));
    });
    Localiza.Adiciona(QStringLiteral("Nome"), QStringLiteral("PJ.nmPessoa"));
    Localiza.Adiciona(QStringLiteral("Razão Social"), QStringLiteral("PJ.nmRazaoSocial"));
    // The code is searched as text, like the names. The cast comes from the connection's dialect
    // because its syntax differs between databases.
    const db::Dialect& d = DM->ADOConnection1->dialect();
    Localiza.Adiciona(QStringLiteral("Código"), d.castText(QStringLiteral("PJ.cdPessoa")));
    // Must exist before montaTela(), which hands it to the address cascade.
    qryDados = new db::Query(DM->ADOConnection1, this);
    qryDados->setObjectName(QStringLiteral("qryDados"));
    montaTela();

    resize(860, 560);
}

// Endereco, a member, is destroyed before the QObject base deletes the form's children, so the
// tab's controls are still there while the cascade goes.
TfrmCadPessoaJuridica::~TfrmCadPessoaJuridica() = default;

// Builds the tab from top to bottom: company, contact, address. In Celula the numbers are row and
// column, and a closing 2 makes the field span two columns: in the first row the code takes column
// 0, Nome Fantasia 1-2 and Razão Social 3-4, which lines up with the five single cells of the
// second row.
void TfrmCadPessoaJuridica::montaTela() {
    auto* raiz = new QVBoxLayout(tbsDados);

    auto* empresa = new QGroupBox(QStringLiteral("Empresa"), tbsDados);
    auto* g = new QGridLayout(empresa);
    edtCodigo = NovoEdit(empresa, "edtCodigo", QStringLiteral("Código"));
    // The code is only shown: SetFields or tbsDadosShow fills it and parametros does not send it,
    // so the user can neither type in it nor tab to it.
    edtCodigo->setReadOnly(true);
    edtCodigo->setFocusPolicy(Qt::NoFocus);
    // The name column holds 200 characters.
    EdtNmFantasia = NovoEdit(empresa, "EdtNmFantasia", QStringLiteral("Nome Fantasia"), 200);
    MaiusculasAoDigitar(EdtNmFantasia);
    EdtNmRazaoSocial = NovoEdit(empresa, "EdtNmRazaoSocial", QStringLiteral("Razão Social"), 150);
    MaiusculasAoDigitar(EdtNmRazaoSocial);
    EdtcdCNPJ = NovoEditMascara(empresa, "EdtcdCNPJ", QStringLiteral("CNPJ"), TGeral::MascaraCNPJ);
    edtIE = NovoEdit(empresa, "edtIE", QStringLiteral("Inscrição Estadual"), 20);
    SomenteDigitos(edtIE);
    edtIM = NovoEdit(empresa, "edtIM", QStringLiteral("Inscrição Municipal"), 20);
    SomenteDigitos(edtIM);
    cmbCRT = NovoCombo(empresa, "cmbCRT", QStringLiteral("CRT"));
    cmbTipoContribuinte =
            NovoCombo(empresa, "cmbTipoContribuinte", QStringLiteral("Contribuinte do ICMS?"));
    Celula(g, 0, 0, QStringLiteral("Código"), edtCodigo);
    Celula(g, 0, 1, QStringLiteral("Nome Fantasia"), EdtNmFantasia, 2);
    Celula(g, 0, 3, QStringLiteral("Razão Social"), EdtNmRazaoSocial, 2);
    Celula(g, 1, 0, QStringLiteral("CNPJ"), EdtcdCNPJ);
    Celula(g, 1, 1, QStringLiteral("Inscrição Estadual"), edtIE);
    Celula(g, 1, 2, QStringLiteral("Inscrição Municipal"), edtIM);
    Celula(g, 1, 3, QStringLiteral("CRT"), cmbCRT);
    Celula(g, 1, 4, QStringLiteral("Contribuinte do ICMS?"), cmbTipoContribuinte);
    raiz->addWidget(empresa);

    auto* contato = new QGroupBox(QStringLiteral("Contato"), tbsDados);
    auto* k = new QGridLayout(contato);
    medtTel1 = NovoEditMascara(contato, "medtTel1", QStringLiteral("Celular 1"), MascaraCelular);
    medtTel2 = NovoEditMascara(contato, "medtTel2", QStringLiteral("Celular 2"), MascaraCelular);
    medtTelF = NovoEditMascara(contato, "medtTelF", QStringLiteral("Telefone Fixo"), MascaraFixo);
    EdtDsEmail = NovoEdit(contato, "EdtDsEmail", QStringLiteral("Email"), 100);
    Celula(k, 0, 0, QStringLiteral("Celular 1"), medtTel1);
    Celula(k, 0, 1, QStringLiteral("Celular 2"), medtTel2);
    Celula(k, 0, 2, QStringLiteral("Telefone Fixo"), medtTelF);
    Celula(k, 0, 3, QStringLiteral("Email"), EdtDsEmail, 2);
    raiz->addWidget(contato);

    // The cascade creates the address controls and sets these member pointers, so nothing may use
    // cmbLogradouro, edtNumero and the others before this call. The closing nullptr stands for a
    // button this form does not have. With cepAoMontarLogradouro off, loading the streets does not
    // fill in the CEP, which is why SetFields calls MostraCEP() itself.
    Endereco = TCascataEndereco::Monta(
            this, tbsDados, qryDados,
            {cmbEstadoL, cmbCidadeL, cmbBairro, cmbLogradouro, medtCEP, edtNumero, edtComplemento,
             SpeedButton1, SpeedButton2, nullptr},
            {.texto = TCascataEndereco::TextoEstado::SiglaNome, .cepAoMontarLogradouro = false});
    raiz->addWidget(Endereco->Caixa());
    raiz->addStretch();
}

// ------------------------------------------------------------------ list

void TfrmCadPessoaJuridica::MontaQry(bool PreencherCampos) {
    // The query object is reused, so the text and parameters of the previous listing must go
    // before new ones are added.
    QRY->Close();
    QRY->SQL.Clear();
    QRY->Parameters.Clear();
    // The CNPJ comes twice: cdCNPJ feeds the masked edit in SetFields and CNPJ is the grid's
    // column. The LEFT JOINs keep companies that have no address or no contributor type, which
    // inner joins would drop from the list. SetFields reads these columns by name, so one removed
    // here must go there too.
    QRY->SQL.Add(QStringLiteral("SELECT PJ.idPessoa, PJ.cdPessoa, PJ.nmPessoa, PJ.cdTelefoneFixo, "
                                "PJ.cdTelefoneC1, PJ.cdTelefoneC2, PJ.dsEmail, "
                                "PJ.cdCNPJ, PJ.CNPJ, PJ.nmRazaoSocial, PJ.idCRT, PJ.cdIE, PJ.cdIM, "
                                "E.idEstado, E.idCidade, E.idBairro, "
                                "PJ.idLogradouro, E.nmCidade, E.nmBairro, E.nmLogradouro, E.cdCEP, "
                                "PJ.nnEndereco, PJ.dsComplemento, "
                                "PJ.idTipoContribuinteICMS, T.dsTipoContribuinteICMS "
                                "FROM vwPessoaJuridica PJ "
                                "LEFT JOIN vwEndereco E ON E.idLogradouro = PJ.idLogradouro "
                                "LEFT JOIN fisTipoContribuinteICMS T ON T.idTipoContribuinteICMS = "
                                "PJ.idTipoContribuinteICMS"));
    // Always true, so that either condition below can simply begin with AND.
    QRY->SQL.Add(QStringLiteral("WHERE 1 = 1"));
    // The key takes precedence over a search: with ChaveID 42 the query asks for company 42 alone,
    // whatever Op is. The parameter is set after the line that names it has been added.
    if (FiltraPessoa(PreencherCampos)) {
        QRY->SQL.Add(QStringLiteral("AND PJ.idPessoa = :ChaveID"));
        QRY->ParamByName(QStringLiteral("ChaveID")).Value = ChaveID;
    } else if (Op == TOperacao::l) {
        QRY->SQL.Add(CondicaoLocaliza());
    }
    // The first page is cut from an order of its own: without one, which 25
    // companies it shows would be up to the database and could change between openings.
    QRY->SQL.Add(QStringLiteral("ORDER BY PJ.nmRazaoSocial, PJ.idPessoa") + LimiteLista());
}

void TfrmCadPessoaJuridica::SetVisible() {
    // Columns are appended, so without clearing them a second call would show each one twice.
    dbg->clearColumns();
    TGeral::AdicionaColuna(QStringLiteral("cdPessoa"), QStringLiteral("Código"), 60, taLeftJustify,
                           dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("nmRazaoSocial"), QStringLiteral("Razão Social"), 250,
                           taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("nmPessoa"), QStringLiteral("Pessoa Jurídica"), 200,
                           taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("CNPJ"), QStringLiteral("CNPJ"), 140, taLeftJustify, dbg,
                           0);
}

// --------------------------------------------------------------- loaders

void TfrmCadPessoaJuridica::MontaCRT(int idCRT) {
    MontaComboCRT(qryDados, cmbCRT, QStringLiteral("- REGIME TRIBUTÁRIO -"), idCRT);
}

void TfrmCadPessoaJuridica::MontaEstado(int idEstado) { Endereco->MontaEstado(idEstado); }
void TfrmCadPessoaJuridica::MontaCidade(int idCidade) { Endereco->MontaCidade(idCidade); }
void TfrmCadPessoaJuridica::MontaBairro(int idBairro) { Endereco->MontaBairro(idBairro); }
void TfrmCadPessoaJuridica::MontaLogradouro(int idLogradouro) {
    Endereco->MontaLogradouro(idLogradouro);
}

void TfrmCadPessoaJuridica::MontaTipoContribuinteICMS(int idTipoContribuinte) {
    // Reloads the whole combo and only then selects the given key, since the item must be in the
    // list to be found. qryDados is closed on both sides of the load because the other lookups
    // share it.
    qryDados->Close();
    qryDados->Parameters.Clear();
    qryDados->SQL.setText(QStringLiteral(
            "SELECT idTipoContribuinteICMS, dsTipoContribuinteICMS FROM fisTipoContribuinteICMS "
            "ORDER BY idTipoContribuinteICMS"));
    Local->AbreConexao(*qryDados);
    Local->MontaComboBox(QStringLiteral("- Nenhum -"), QStringLiteral("idTipoContribuinteICMS"),
                         QStringLiteral("dsTipoContribuinteICMS"), cmbTipoContribuinte, qryDados);
    qryDados->Close();
    TGeral::LocalizaItemComboBox(cmbTipoContribuinte, idTipoContribuinte);
}

void TfrmCadPessoaJuridica::RetornaDados() {
    // Loads the combos with key 0, that is, with no stored choice; SetFields reloads them with the
    // keys of the row.
    MontaCRT(0);
    Endereco->Carrega(0, 0, 0, 0);
    MontaTipoContribuinteICMS(0);
}

// ------------------------------------------------------------------ show

void TfrmCadPessoaJuridica::tbsDadosShow() {
    TfrmCadPessoa::tbsDadosShow();
    // The base class runs first, and the placeholder goes in only if the code is still empty, so a
    // code already loaded by SetFields is kept.
    if (edtCodigo->text().isEmpty()) edtCodigo->setText(QStringLiteral("00000"));
}

void TfrmCadPessoaJuridica::SetFields() {
    // MontaQry filters by this key, so it has to follow the row being shown.
    ChaveID = QRY->FieldByName(QStringLiteral("idPessoa")).AsInteger();
    const QString codigo = QRY->FieldByName(QStringLiteral("cdPessoa")).AsString();
    edtCodigo->setText(codigo.isEmpty() ? QStringLiteral("00000") : codigo);
    EdtNmFantasia->setText(QRY->FieldByName(QStringLiteral("nmPessoa")).AsString());
    EdtNmRazaoSocial->setText(QRY->FieldByName(QStringLiteral("nmRazaoSocial")).AsString());
    EdtcdCNPJ->setText(QRY->FieldByName(QStringLiteral("cdCNPJ")).AsString());
    edtIE->setText(QRY->FieldByName(QStringLiteral("cdIE")).AsString());
    edtIM->setText(QRY->FieldByName(QStringLiteral("cdIM")).AsString());
    medtTel1->setText(QRY->FieldByName(QStringLiteral("cdTelefoneC1")).AsString());
    medtTel2->setText(QRY->FieldByName(QStringLiteral("cdTelefoneC2")).AsString());
    medtTelF->setText(QRY->FieldByName(QStringLiteral("cdTelefoneFixo")).AsString());
    EdtDsEmail->setText(QRY->FieldByName(QStringLiteral("dsEmail")).AsString());
    MontaCRT(QRY->FieldByName(QStringLiteral("idCRT")).AsInteger());
    MontaTipoContribuinteICMS(
            QRY->FieldByName(QStringLiteral("idTipoContribuinteICMS")).AsInteger());
    // The four keys go together because each list depends on the level above: state, city,
    // district, street.
    Endereco->Carrega(QRY->FieldByName(QStringLiteral("idEstado")).AsInteger(),
                      QRY->FieldByName(QStringLiteral("idCidade")).AsInteger(),
                      QRY->FieldByName(QStringLiteral("idBairro")).AsInteger(),
                      QRY->FieldByName(QStringLiteral("idLogradouro")).AsInteger());
    edtNumero->setText(QRY->FieldByName(QStringLiteral("nnEndereco")).AsString());
    edtComplemento->setText(QRY->FieldByName(QStringLiteral("dsComplemento")).AsString().trimmed());
    // Comes after Carrega, because the CEP belongs to the street selected there.
    Endereco->MostraCEP();
}

void TfrmCadPessoaJuridica::Foco() {
    EdtNmFantasia->setFocus();
    EdtNmFantasia->selectAll();
}

// ------------------------------------------------------------------ save

void TfrmCadPessoaJuridica::parametros(db::StoredProc& sp) {
    // Returns a reference to the parameter's value, so p("@x") = v writes into the procedure.
    // Without the explicit return type the lambda would return a copy and the assignments would be
    // lost.
    auto p = [&sp](const char* nome) -> QVariant& {
        return sp.ParamByName(QLatin1String(nome)).Value;
    };
    // Used for the fields that may be left blank and for the combo keys. Razão Social and CNPJ go
    // in directly, as tbtGravaClick has already refused them when empty.
    auto nulo = [](const QVariant& v) { return TGeral::RetornaNulo(v); };
    p("@nmPessoa") = EdtNmFantasia->text().trimmed();
    p("@nmRazaoSocial") = EdtNmRazaoSocial->text().trimmed();
    p("@cdCNPJ") = TextoMascara(EdtcdCNPJ);
    p("@cdIE") = nulo(edtIE->text());
    p("@cdIM") = nulo(edtIM->text());
    p("@cdTelefoneFixo") = nulo(TextoMascara(medtTelF));
    p("@cdTelefoneC1") = nulo(TextoMascara(medtTel1));
    p("@cdTelefoneC2") = nulo(TextoMascara(medtTel2));
    p("@dsEmail") = nulo(EdtDsEmail->text());
    p("@nnEndereco") = nulo(edtNumero->text());
    p("@dsComplemento") = nulo(edtComplemento->text());
    p("@idCRT") = nulo(TGeral::ChaveComboBox(cmbCRT));
    p("@idLogradouro") = nulo(TGeral::ChaveComboBox(cmbLogradouro));
    p("@idTipoContribuinteICMS") = nulo(TGeral::ChaveComboBox(cmbTipoContribuinte));
}

void TfrmCadPessoaJuridica::tbtGravaClick() {
    // Only inserting and altering are checked; any other operation goes straight to the base
    // class. The first check that fails ends the method, so nothing is saved and only one message
    // is given.
    if (Op == TOperacao::i || Op == TOperacao::u) {
        if (EdtNmRazaoSocial->text().trimmed().isEmpty())
            return RecusaCampo(QStringLiteral("Verifique campo 'Razão Social'!"), EdtNmRazaoSocial);
        const QString cnpj = TextoMascara(EdtcdCNPJ);
        // The length is that of the text without the mask: a full CNPJ shows 18 characters, of
        // which 4 are separators, leaving 14. A half-filled one is refused here before its check
        // digits are looked at.
        if (cnpj.size() != 14 || !TGeral::ValidaCNPJ(cnpj))
            return RecusaCampo(QStringLiteral("Verifique o CNPJ informado!"), EdtcdCNPJ);
        const QString email = EdtDsEmail->text().trimmed();
        // The email is optional, so only one that was filled in is checked.
        if (!email.isEmpty() && !TGeral::ValidaEmail(email))
            return RecusaCampo(QStringLiteral("O email informado é inválido!"), EdtDsEmail);
        if (TextoMascara(medtTel1).isEmpty() && TextoMascara(medtTel2).isEmpty() &&
            TextoMascara(medtTelF).isEmpty())
            return RecusaCampo(QStringLiteral("Informe ao menos um telefone para contato!"),
                               medtTel1);
        if (edtIE->text().trimmed().isEmpty())
            return RecusaCampo(QStringLiteral("Verifique a 'Inscrição Estadual'!"), edtIE);
        // A company may be saved without an address; the number is required only once a street is
        // chosen.
        if (Endereco->idLogradouro() > 0 && edtNumero->text().trimmed().isEmpty())
            return RecusaCampo(QStringLiteral("Informe o número da residência!"), edtNumero);
        // Left for last, when the CNPJ is known to be well formed. The company being altered is
        // not counted, so saving it again with its own CNPJ is accepted.
        if (ExisteEmOutro(QStringLiteral("tbgPessoaJuridica"), QStringLiteral("cdCNPJ"), cnpj,
                          QStringLiteral("idPessoa")))
            return RecusaCampo(QStringLiteral("Este CNPJ já existe no Sistema!"), EdtcdCNPJ);
    }
    TfrmCadPessoa::tbtGravaClick();
}

// ------------------------------------------------------- address cascade
