/*
 * Registers natural persons: the form is built in code, the list joins each person with the
 * address, and saving goes through stored procedures. SetFields copies the current row into the
 * controls, tbtGravaClick checks them before the base save, and parametros turns them into
 * procedure inputs. The combo boxes carry the keys that are stored, so a list has to be loaded
 * before a key can be selected in it. QRY holds the person list, while qryDados is shared by the
 * combo loaders, which therefore run one after another.
 */
#include "ufrmCadPessoaFisica.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/NumericEdits.h"
#include "ufrmCadOcupacao.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

TfrmCadPessoaFisica::TfrmCadPessoaFisica(QWidget* parent) : TfrmCadPessoa(parent) {
    setObjectName(QStringLiteral("frmCadPessoaFisica"));
    setWindowTitle(QStringLiteral("Cadastro de Pessoas Física"));
    SPI.setProcedureName(QStringLiteral("SPitbgPessoaFisica"));
    SPU.setProcedureName(QStringLiteral("SPUtbgPessoaFisica"));
    SPD.setProcedureName(QStringLiteral("SPDtbgPessoaFisica"));
    LinhasLista = 20;
    // Each function receives the SQL expression of the searched value as p and returns the whole
    // condition. CPF and RG are compared for equality, so part of a number finds nothing.
    Localiza.Adiciona(QStringLiteral("CPF"), [](const db::Dialect&, const QString& p) {
        return QStringLiteral("F.cdCPF = ") + p;
    });
    Localiza.Adiciona(QStringLiteral("Nome"), QStringLiteral("P.nmPessoa"));
    Localiza.Adiciona(QStringLiteral("RG"), [](const db::Dialect&, const QString& p) {
        return QStringLiteral("F.cdRG = ") + p;
    });
    // The code is matched whole, as typed: a "%" or "_" the user types is itself.
    Localiza.Adiciona(QStringLiteral("Código"), [](const db::Dialect& d, const QString& p) {
        // The cast makes the code text, so that it can be compared with what the user typed.
        return d.likeAsTyped(d.castText(QStringLiteral("P.cdPessoa")), p);
    });
    // Created before montaTela runs, because the address block built there is given this query.
    qryDados = new db::Query(DM->ADOConnection1, this);
    qryDados->setObjectName(QStringLiteral("qryDados"));
    montaTela();

    // SQLite's UPPER knows only ASCII letters: the upper-case city is made here.
    connect(QRY, &db::Query::opened, this, [this] {
        // The list selects the city name twice, and only the copy called Cidade is overwritten;
        // nmCidade stays as stored. "São Paulo" becomes "SÃO PAULO", where an ASCII-only UPPER
        // would give "SãO PAULO".
        const int nome = QRY->fieldIndex(QStringLiteral("nmCidade"));
        const int cidade = QRY->fieldIndex(QStringLiteral("Cidade"));
        // A result that lacks either column is left as it is.
        if (nome < 0 || cidade < 0) return;
        for (int r = 0; r < QRY->RecordCount(); ++r)
            QRY->setValue(r, cidade, QRY->value(r, nome).toString().toUpper());
    });

    // The activated signal fires when the user picks an item, not when code changes the selection.
    // SetFields can therefore select a state without this handler reloading the cities behind its
    // back.
    Liga(cmbEstado, &QComboBox::activated, [this] { cmbEstadoChange(); });
    Liga(SpeedButton3, &QToolButton::clicked, [this] { SpeedButton3Click(); });
    resize(900, 640);
}

TfrmCadPessoaFisica::~TfrmCadPessoaFisica() = default;

void TfrmCadPessoaFisica::montaTela() {
    auto* raiz = new QVBoxLayout(tbsDados);

    auto* pessoais = new QGroupBox(QStringLiteral("Dados Pessoais"), tbsDados);
    auto* g = new QGridLayout(pessoais);
    edtCodigo = NovoEdit(pessoais, "edtCodigo", QStringLiteral("Código"));
    // The insert procedure assigns the code, so the field can be neither typed into nor reached
    // with Tab.
    edtCodigo->setReadOnly(true);
    edtCodigo->setFocusPolicy(Qt::NoFocus);
    // The name column holds 200 characters.
    edtNome = NovoEdit(pessoais, "edtNome", QStringLiteral("Nome"), 200);
    MaiusculasAoDigitar(edtNome);
    edtApelido = NovoEdit(pessoais, "edtApelido", QStringLiteral("Apelido"), 30);
    MaiusculasAoDigitar(edtApelido);
    // In this mask format the middle part tells whether the literals belong to the text. The date
    // mask has 1 and keeps its slashes, which the dd/MM/yyyy parsing needs; the CPF mask below has
    // 0, which leaves the bare digits.
    medtNascimento = NovoEditMascara(pessoais, "medtNascimento", QStringLiteral("Nascimento"),
                                     QStringLiteral("!99/99/9999;1;_"));
    medtCPF = NovoEditMascara(pessoais, "medtCPF", QStringLiteral("CPF"),
                              QStringLiteral("!999.999.999-99;0;_"));
    edtRG = NovoEdit(pessoais, "edtRG", QStringLiteral("RG"), 20);
    cmbSexo = NovoCombo(pessoais, "cmbSexo", QStringLiteral("Sexo"));
    // The order is part of the logic: SetFields and parametros both take index 0 as male, so these
    // items must not be sorted or swapped.
    cmbSexo->addItems({QStringLiteral("MASCULINO"), QStringLiteral("FEMININO")});
    cmbEstadoCivil = NovoCombo(pessoais, "cmbEstadoCivil", QStringLiteral("Estado Civil"));
    cmbProfissao = NovoCombo(pessoais, "cmbProfissao", QStringLiteral("Profissão"));
    SpeedButton3 = NovoBotao(pessoais, "SpeedButton3", QStringLiteral("Nova ocupação"));
    cmbEstado = NovoCombo(pessoais, "cmbEstado", QStringLiteral("UF"));
    cmbCidade = NovoCombo(pessoais, "cmbCidade", QStringLiteral("Naturalidade"));
    edtPai = NovoEdit(pessoais, "edtPai", QStringLiteral("Nome do pai"), 100);
    MaiusculasAoDigitar(edtPai);
    edtMae = NovoEdit(pessoais, "edtMae", QStringLiteral("Nome da mãe"), 100);
    MaiusculasAoDigitar(edtMae);
    // The two numbers are row and column, and a last number is the count of columns the field
    // spans. The name starts in column 1 and spans 3, so it covers columns 1 to 3 and the nickname
    // follows in column 4.
    Celula(g, 0, 0, QStringLiteral("Código"), edtCodigo);
    Celula(g, 0, 1, QStringLiteral("Nome"), edtNome, 3);
    Celula(g, 0, 4, QStringLiteral("Apelido"), edtApelido);
    Celula(g, 1, 0, QStringLiteral("Nascimento"), medtNascimento);
    Celula(g, 1, 1, QStringLiteral("CPF"), medtCPF);
    Celula(g, 1, 2, QStringLiteral("RG"), edtRG);
    Celula(g, 1, 3, QStringLiteral("Sexo"), cmbSexo);
    Celula(g, 1, 4, QStringLiteral("Estado Civil"), cmbEstadoCivil);
    Celula(g, 2, 0, QStringLiteral("UF"), cmbEstado);
    Celula(g, 2, 1, QStringLiteral("Naturalidade"), cmbCidade, 2);
    Celula(g, 2, 3, QStringLiteral("Profissão"), ComBotao(cmbProfissao, SpeedButton3), 2);
    Celula(g, 3, 0, QStringLiteral("Nome do pai"), edtPai, 2);
    Celula(g, 3, 2, QStringLiteral("Nome da mãe"), edtMae, 3);
    raiz->addWidget(pessoais);

    auto* contato = new QGroupBox(QStringLiteral("Contato e Renda"), tbsDados);
    auto* k = new QGridLayout(contato);
    edtEmail = NovoEdit(contato, "edtEmail", QStringLiteral("Email"), 100);
    medtCelular1 =
            NovoEditMascara(contato, "medtCelular1", QStringLiteral("Celular 1"), MascaraCelular);
    medtCelular2 =
            NovoEditMascara(contato, "medtCelular2", QStringLiteral("Celular 2"), MascaraCelular);
    medtTelefoneFixo = NovoEditMascara(contato, "medtTelefoneFixo", QStringLiteral("Telefone Fixo"),
                                       MascaraFixo);
    edtEmpresa = NovoEdit(contato, "edtEmpresa", QStringLiteral("Empresa"), 100);
    // The employer is only shown here, yet parametros sends this text back at each save, so the
    // value loaded by SetFields has to stay in the control.
    edtEmpresa->setReadOnly(true);
    edtEmpresa->setFocusPolicy(Qt::NoFocus);
    medtTelefoneComercial = NovoEditMascara(contato, "medtTelefoneComercial",
                                            QStringLiteral("Telefone"), MascaraCelular);
    fedtRemuneracao = new TFloatEdt(contato);
    fedtRemuneracao->setObjectName(QStringLiteral("fedtRemuneracao"));
    fedtRemuneracao->setToolTip(QStringLiteral("Remuneração"));
    // Kept as a member because FormShow hides the label together with its combo.
    lblSPC = new QLabel(QStringLiteral("Negativado no SPC:"), contato);
    lblSPC->setObjectName(QStringLiteral("lblSPC"));
    cmbSPC = NovoCombo(contato, "cmbSPC", QStringLiteral("Negativado no SPC"));
    // Index 0 means no and 1 means yes. parametros sends the index itself as the flag, so the
    // order must stay.
    cmbSPC->addItems({QStringLiteral("NÃO"), QStringLiteral("SIM")});
    cmbTipoContribuinte =
            NovoCombo(contato, "cmbTipoContribuinte", QStringLiteral("Contribuinte do ICMS?"));
    Celula(k, 0, 0, QStringLiteral("Email"), edtEmail, 2);
    Celula(k, 0, 2, QStringLiteral("Celular 1"), medtCelular1);
    Celula(k, 0, 3, QStringLiteral("Celular 2"), medtCelular2);
    Celula(k, 0, 4, QStringLiteral("Telefone Fixo"), medtTelefoneFixo);
    Celula(k, 1, 0, QStringLiteral("Empresa"), edtEmpresa, 2);
    Celula(k, 1, 2, QStringLiteral("Telefone"), medtTelefoneComercial);
    Celula(k, 1, 3, QStringLiteral("Remuneração"), fedtRemuneracao);
    Celula(k, 1, 4, QStringLiteral("Contribuinte do ICMS?"), cmbTipoContribuinte);
    k->addWidget(lblSPC, 4, 0);
    k->addWidget(cmbSPC, 5, 0);
    raiz->addWidget(contato);

    // The members in braces receive the address controls that the cascade creates. cmbLogradouro,
    // medtCEP, edtNumero and edtComplemento therefore cannot be used before this call.
    Endereco = TCascataEndereco::Monta(this, tbsDados, qryDados,
                                       {cmbEstadoL, cmbCidadeL, cmbBairro, cmbLogradouro, medtCEP,
                                        edtNumero, edtComplemento, SpeedButton1, SpeedButton2,
                                        &SpeedButton4},
                                       {});
    raiz->addWidget(Endereco->Caixa());
    raiz->addStretch();
}

// ------------------------------------------------------------------ list

void TfrmCadPessoaFisica::MontaQry(bool PreencherCampos) {
    // The statement is put together piece by piece with Add, so text and parameters of the
    // previous run have to go first.
    QRY->Close();
    QRY->SQL.Clear();
    QRY->Parameters.Clear();
    // The INNER JOIN limits the list to natural persons; the LEFT JOINs keep those without an
    // address, a birth city or a contributor type. CN is the city of birth and E the address. The
    // state from CN keeps the name idEstado, and the one from E is renamed idEstadoLogradouro so
    // that SetFields can tell them apart.
    QRY->SQL.Add(QStringLiteral(
            "SELECT P.idPessoa, P.cdPessoa, P.nmPessoa, F.dsApelido, P.cdTelefoneFixo, "
            "P.cdTelefoneC1, P.cdTelefoneC2, "
            "P.dsEmail, F.dtNascimento, F.cdCPF, formatarCPF(F.cdCPF) AS CPF, F.cdRG, "
            "F.flMasculino, F.idEstadoCivil, "
            "F.idProfissao, F.idCidadeNascimento, CN.idEstado, E.idEstado AS idEstadoLogradouro, "
            "E.nmEstado AS nmEstadoLogradouro, E.idCidade AS idCidadeLogradouro, E.idBairro, "
            "P.idLogradouro, E.nmCidade, "
            "E.nmCidade AS Cidade, E.nmBairro, E.nmLogradouro, E.sgEstado, E.cdCEP, P.nnEndereco, "
            "P.dsComplemento, "
            "F.flNegativada, F.nmPai, F.nmMae, F.vlRemuneracao, F.nmEmpresa, "
            "F.cdTelefoneComercial, "
            "P.idTipoContribuinteICMS, T.dsTipoContribuinteICMS "
            "FROM tbgPessoa P "
            "INNER JOIN tbgPessoaFisica F ON F.idPessoa = P.idPessoa "
            "LEFT JOIN vwEndereco E ON E.idLogradouro = P.idLogradouro "
            "LEFT JOIN tbgCidade CN ON CN.idCidade = F.idCidadeNascimento "
            "LEFT JOIN fisTipoContribuinteICMS T ON T.idTipoContribuinteICMS = "
            "P.idTipoContribuinteICMS"));
    // This condition is always true and lets the next one start with AND.
    QRY->SQL.Add(QStringLiteral("WHERE 1 = 1"));
    // The key filter takes precedence over a search. FiltraPessoa also uses up LocalizaID, so it
    // may be called only once for each query built.
    if (FiltraPessoa(PreencherCampos)) {
        QRY->SQL.Add(QStringLiteral("AND P.idPessoa = :ChaveID"));
        QRY->ParamByName(QStringLiteral("ChaveID")).Value = ChaveID;
    } else if (Op == TOperacao::l) {
        QRY->SQL.Add(CondicaoLocaliza());
    }
    // The id after the name gives persons with equal names a fixed order, so the limited list does
    // not vary between runs.
    QRY->SQL.Add(QStringLiteral("ORDER BY P.nmPessoa, P.idPessoa") + LimiteLista());
}

// The grid takes the formatted CPF column and the city as stored, not the upper-case copy.
void TfrmCadPessoaFisica::SetVisible() {
    dbg->clearColumns();
    TGeral::AdicionaColuna(QStringLiteral("cdPessoa"), QStringLiteral("Código"), 60, taLeftJustify,
                           dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("nmPessoa"), QStringLiteral("Nome"), 230, taLeftJustify,
                           dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("CPF"), QStringLiteral("CPF"), 95, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("cdRG"), QStringLiteral("RG"), 90, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("nmLogradouro"), QStringLiteral("Endereco"), 150,
                           taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("nmCidade"), QStringLiteral("Cidade"), 150, taLeftJustify,
                           dbg, 0);
}

// --------------------------------------------------------------- loaders

void TfrmCadPessoaFisica::MontaEstado(int idEstado, QComboBox* cmb) {
    TCascataEndereco::MontaEstadoEm(qryDados, cmb, idEstado, TCascataEndereco::TextoEstado::Sigla);
}

// The cities depend on the state selected in cmbE, so callers fill and select the state combo
// first.
void TfrmCadPessoaFisica::MontaCidade(int idCidade, QComboBox* cmbM, QComboBox* cmbE) {
    TCascataEndereco::MontaCidadeEm(qryDados, cmbM, cmbE, idCidade);
}

void TfrmCadPessoaFisica::MontaBairro(int idBairro) { Endereco->MontaBairro(idBairro); }

void TfrmCadPessoaFisica::MontaLogradouro(int idLogradouro) {
    Endereco->MontaLogradouro(idLogradouro);
}

void TfrmCadPessoaFisica::MontaEstadoCivil() {
    // The query is shared, so each loader here closes it and drops its parameters before setting
    // its own text.
    qryDados->Close();
    qryDados->Parameters.Clear();
    qryDados->SQL.setText(QStringLiteral(
            "SELECT idEstadoCivil, dsEstadoCivil FROM tbgEstadoCivil ORDER BY dsEstadoCivil"));
    Local->AbreConexao(*qryDados);
    Local->MontaComboBox(QStringLiteral("- ESTADO CIVIL -"), QStringLiteral("idEstadoCivil"),
                         QStringLiteral("dsEstadoCivil"), cmbEstadoCivil, qryDados);
    qryDados->Close();
}

// Reloads the whole list before selecting, so an occupation registered a moment ago can be found.
// Callers pass 0 when there is none to select.
void TfrmCadPessoaFisica::MontaProfissao(int idProfissao) {
    qryDados->Close();
    qryDados->Parameters.Clear();
    qryDados->SQL.setText(QStringLiteral(
            "SELECT idProfissao, dsProfissao FROM tbgProfissao ORDER BY dsProfissao"));
    Local->AbreConexao(*qryDados);
    Local->MontaComboBox(QStringLiteral("- PROFISSÕES -"), QStringLiteral("idProfissao"),
                         QStringLiteral("dsProfissao"), cmbProfissao, qryDados);
    qryDados->Close();
    TGeral::LocalizaItemComboBox(cmbProfissao, idProfissao);
}

void TfrmCadPessoaFisica::MontaTipoContribuinteICMS(int idTipoContribuinte) {
    qryDados->Close();
    qryDados->Parameters.Clear();
    // Sorted by key, unlike the civil states and occupations, which are sorted by their text.
    qryDados->SQL.setText(QStringLiteral(
            "SELECT idTipoContribuinteICMS, dsTipoContribuinteICMS FROM fisTipoContribuinteICMS "
            "ORDER BY idTipoContribuinteICMS"));
    Local->AbreConexao(*qryDados);
    Local->MontaComboBox(QStringLiteral("- Nenhum -"), QStringLiteral("idTipoContribuinteICMS"),
                         QStringLiteral("dsTipoContribuinteICMS"), cmbTipoContribuinte, qryDados);
    qryDados->Close();
    TGeral::LocalizaItemComboBox(cmbTipoContribuinte, idTipoContribuinte);
}

// Loads all the lists with nothing selected. The state combo comes before the city combo, which
// depends on it.
void TfrmCadPessoaFisica::RetornaDados() {
    MontaEstado(0, cmbEstado);
    MontaCidade(0, cmbCidade, cmbEstado);
    Endereco->Carrega(0, 0, 0, 0);
    MontaEstadoCivil();
    MontaProfissao(0);
    MontaTipoContribuinteICMS(0);
}

// ------------------------------------------------------------------ show

void TfrmCadPessoaFisica::FormShow() {
    TfrmCadPessoa::FormShow();
    // Whether a customer is listed by the bureau is not decided by whoever picks a person.
    lblSPC->setVisible(!Secundaria);
    cmbSPC->setVisible(!Secundaria);
}

void TfrmCadPessoaFisica::SetFields() {
    // ChaveID follows the row shown; SetUpdate and SetDelete later send it as the key of the
    // person to change.
    ChaveID = QRY->FieldByName(QStringLiteral("idPessoa")).AsInteger();
    edtCodigo->setText(QRY->FieldByName(QStringLiteral("cdPessoa")).AsString());
    edtNome->setText(QRY->FieldByName(QStringLiteral("nmPessoa")).AsString());
    edtApelido->setText(QRY->FieldByName(QStringLiteral("dsApelido")).AsString());
    edtRG->setText(QRY->FieldByName(QStringLiteral("cdRG")).AsString());
    // The control gets the raw cdCPF, because its mask supplies the punctuation that the grid's
    // CPF column already contains.
    medtCPF->setText(QRY->FieldByName(QStringLiteral("cdCPF")).AsString());
    medtCelular1->setText(QRY->FieldByName(QStringLiteral("cdTelefoneC1")).AsString());
    medtCelular2->setText(QRY->FieldByName(QStringLiteral("cdTelefoneC2")).AsString());
    medtTelefoneFixo->setText(QRY->FieldByName(QStringLiteral("cdTelefoneFixo")).AsString());
    edtEmail->setText(QRY->FieldByName(QStringLiteral("dsEmail")).AsString());
    edtPai->setText(QRY->FieldByName(QStringLiteral("nmPai")).AsString());
    edtMae->setText(QRY->FieldByName(QStringLiteral("nmMae")).AsString());
    edtEmpresa->setText(QRY->FieldByName(QStringLiteral("nmEmpresa")).AsString());
    medtTelefoneComercial->setText(
            QRY->FieldByName(QStringLiteral("cdTelefoneComercial")).AsString());
    // The amount is read as Currency and becomes a double only for the control; parametros
    // converts it back.
    fedtRemuneracao->setValor(
            QRY->FieldByName(QStringLiteral("vlRemuneracao")).AsCurrency().toDouble());
    const db::Field nascimento = QRY->FieldByName(QStringLiteral("dtNascimento"));
    // A Null date has nothing to format, so the control is emptied and does not keep the previous
    // person's date.
    if (nascimento.IsNull())
        medtNascimento->clear();
    else
        medtNascimento->setText(nascimento.AsDateTime().toString(QStringLiteral("dd/MM/yyyy")));
    cmbSexo->setCurrentIndex(QRY->FieldByName(QStringLiteral("flMasculino")).AsBoolean() ? 0 : 1);
    // State of birth first, then the city of birth, whose list depends on it. Both belong to the
    // birthplace and are independent of the address further down.
    MontaEstado(QRY->FieldByName(QStringLiteral("idEstado")).AsInteger(), cmbEstado);
    MontaCidade(QRY->FieldByName(QStringLiteral("idCidadeNascimento")).AsInteger(), cmbCidade,
                cmbEstado);
    // For civil state, occupation and contributor type only the selection changes here; the lists
    // themselves are those loaded by RetornaDados.
    TGeral::LocalizaItemComboBox(cmbEstadoCivil,
                                 QRY->FieldByName(QStringLiteral("idEstadoCivil")).AsInteger());
    TGeral::LocalizaItemComboBox(cmbProfissao,
                                 QRY->FieldByName(QStringLiteral("idProfissao")).AsInteger());
    TGeral::LocalizaItemComboBox(
            cmbTipoContribuinte,
            QRY->FieldByName(QStringLiteral("idTipoContribuinteICMS")).AsInteger());
    // The four keys run from the widest to the narrowest: state, city, district, street. A person
    // without an address has Null in all the columns of the joined view.
    Endereco->Carrega(QRY->FieldByName(QStringLiteral("idEstadoLogradouro")).AsInteger(),
                      QRY->FieldByName(QStringLiteral("idCidadeLogradouro")).AsInteger(),
                      QRY->FieldByName(QStringLiteral("idBairro")).AsInteger(),
                      QRY->FieldByName(QStringLiteral("idLogradouro")).AsInteger());
    // Set after the cascade has been loaded, so that the number, complement and CEP of this row
    // are what remains in the address block.
    edtNumero->setText(QRY->FieldByName(QStringLiteral("nnEndereco")).AsString());
    edtComplemento->setText(QRY->FieldByName(QStringLiteral("dsComplemento")).AsString().trimmed());
    medtCEP->setText(QRY->FieldByName(QStringLiteral("cdCEP")).AsString().trimmed());
    cmbSPC->setCurrentIndex(QRY->FieldByName(QStringLiteral("flNegativada")).AsBoolean() ? 1 : 0);
}

void TfrmCadPessoaFisica::Foco() {
    edtNome->setFocus();
    edtNome->selectAll();
}

// ------------------------------------------------------------------ save

void TfrmCadPessoaFisica::parametros(db::StoredProc& sp) {
    // Returns a reference to the parameter's value, so that the lines below can assign to it
    // directly.
    auto p = [&sp](const char* nome) -> QVariant& {
        return sp.ParamByName(QLatin1String(nome)).Value;
    };
    // Used for the optional values. The name, the birth date, the sex and the SPC flag are
    // assigned without it.
    auto nulo = [](const QVariant& v) { return TGeral::RetornaNulo(v); };
    p("@nmPessoa") = edtNome->text().trimmed();
    p("@dsApelido") = nulo(edtApelido->text());
    p("@cdTelefoneFixo") = nulo(TextoMascara(medtTelefoneFixo));
    p("@cdTelefoneC1") = nulo(TextoMascara(medtCelular1));
    p("@cdTelefoneC2") = nulo(TextoMascara(medtCelular2));
    p("@dsEmail") = nulo(edtEmail->text());
    // The combos give the key of the selected row and not its text, since the columns are foreign
    // keys.
    p("@idEstadoCivil") = nulo(TGeral::ChaveComboBox(cmbEstadoCivil));
    p("@idProfissao") = nulo(TGeral::ChaveComboBox(cmbProfissao));
    p("@idCidadeNascimento") = nulo(TGeral::ChaveComboBox(cmbCidade));
    // Parses the text with the slashes still in it and adds midnight: "15/03/1990" becomes 15
    // March 1990, 00:00. Text that is no date would give an invalid value, so this relies on the
    // check in tbtGravaClick.
    p("@dtNascimento") =
            QDateTime(QDate::fromString(ui::maskText(medtNascimento), QStringLiteral("dd/MM/yyyy")),
                      QTime(0, 0));
    p("@flMasculino") = cmbSexo->currentIndex() == 0;
    p("@cdCPF") = nulo(TextoMascara(medtCPF));
    p("@cdRG") = nulo(edtRG->text());
    // Only the street is stored with the person. Its district, city, state and CEP come back
    // through vwEndereco when the list is read.
    p("@idLogradouro") = nulo(TGeral::ChaveComboBox(cmbLogradouro));
    p("@nnEndereco") = nulo(edtNumero->text());
    p("@dsComplemento") = nulo(edtComplemento->text());
    // The index is the value sent: 0 for no, 1 for yes. It is sent in pick mode too, when the
    // combo is hidden, and then carries what SetFields loaded.
    p("@flNegativada") = cmbSPC->currentIndex();
    p("@nmPai") = nulo(edtPai->text());
    p("@nmMae") = nulo(edtMae->text());
    p("@vlRemuneracao") = TGeral::RetornaNulo(Currency::fromDouble(fedtRemuneracao->Valor()));
    p("@nmEmpresa") = nulo(edtEmpresa->text());
    p("@cdTelefoneComercial") = nulo(TextoMascara(medtTelefoneComercial));
    p("@idTipoContribuinteICMS") = nulo(TGeral::ChaveComboBox(cmbTipoContribuinte));
}

void TfrmCadPessoaFisica::tbtGravaClick() {
    // The checks apply only while inserting or editing. They run from top to bottom, and the first
    // failure returns before the base save, so nothing is written and the user sees one message at
    // a time.
    if (Op == TOperacao::i || Op == TOperacao::u) {
        if (edtNome->text().trimmed().isEmpty())
            return RecusaCampo(QStringLiteral("O campo 'nome' é obrigatório!"), edtNome);
        const QString nascimento = ui::maskText(medtNascimento);
        // The date has to be valid before the age is worked out, because the fromString below
        // would turn a wrong text into an invalid date.
        if (!TGeral::ValidaData(nascimento, true))
            return RecusaCampo(QStringLiteral("A data de Nascimento digitada é inválida!"),
                               medtNascimento, true);
        const int idade =
                Local->VerificaIdade(QDate::fromString(nascimento, QStringLiteral("dd/MM/yyyy")));
        if (idade < 18)
            return RecusaCampo(QStringLiteral("Idade deve ser superior a 18!"), medtNascimento);
        // An age of exactly 122 passes; 123 is refused.
        if (idade > 122)
            return RecusaCampo(
                    QStringLiteral("Verifique se a idade é realmente superior a 122 anos!"),
                    medtNascimento);
        const QString cpf = TextoMascara(medtCPF);
        // The number is checked by itself first, so the database is asked only about a valid CPF.
        if (!TGeral::ValidaCPF(cpf))
            return RecusaCampo(QStringLiteral("O número do CPF é inválido!"), medtCPF);
        // Looks for the CPF in other records only, with idPessoa as the column that sets the
        // current person apart. Saving somebody with an unchanged CPF is therefore not refused as
        // a duplicate.
        if (ExisteEmOutro(QStringLiteral("tbgPessoaFisica"), QStringLiteral("cdCPF"), cpf,
                          QStringLiteral("idPessoa")))
            return RecusaCampo(QStringLiteral("Este CPF já existe no Sistema!"), medtCPF);
        const QString email = edtEmail->text().trimmed();
        // The email is optional: an empty one passes, and a filled one must be valid.
        if (!email.isEmpty() && !TGeral::ValidaEmail(email))
            return RecusaCampo(QStringLiteral("O email informado é inválido!"), edtEmail);
        // The house number is required only once a street is chosen; without a street the address
        // may stay empty.
        if (Endereco->idLogradouro() > 0 && edtNumero->text().trimmed().isEmpty())
            return RecusaCampo(QStringLiteral("Informe o número da residência!"), edtNumero);
    }
    // Goes through TfrmCadPessoa and not straight to the registration base, because that level
    // adds the OK that follows a save in sale mode.
    TfrmCadPessoa::tbtGravaClick();
}

void TfrmCadPessoaFisica::tbtIncluiClick() {
    TfrmCadPessoa::tbtIncluiClick();
    // Op is looked at after the base call. If no insert was started, the lists of the person on
    // screen are left alone.
    if (Op != TOperacao::i) return;
    // A new record starts with empty lists below the placeholders.
    MontaCidade(0, cmbCidade, cmbEstado);
    Endereco->Carrega(0, 0, 0, 0);
    // The 2 is a key of fisTipoContribuinteICMS and not a position in the list, so this default
    // depends on that row being in the table.
    TGeral::LocalizaItemComboBox(cmbTipoContribuinte, 2);
}

// ------------------------------------------------------- address cascade

void TfrmCadPessoaFisica::cmbEstadoChange() { MontaCidade(0, cmbCidade, cmbEstado); }

// Opens the occupation registration as a picker, so an occupation can be added without leaving the
// person being edited.
void TfrmCadPessoaFisica::SpeedButton3Click() {
    TfrmCadOcupacao f;
    f.Secundaria = true;
    // Leaving the picker without OK keeps both the list and the current choice.
    if (Local->ShowModal(f) != mrOk) return;
    // The list is read again because the picker may have added or renamed an occupation. If the
    // picker has no rows, 0 is passed instead of reading a missing one.
    MontaProfissao(f.TemRegistros() ? f.QRY->FieldByName(QStringLiteral("idProfissao")).AsInteger()
                                    : 0);
}
