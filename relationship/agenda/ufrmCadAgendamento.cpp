/*
 * Takes a customer's data for a booking, checks it and stores it through one stored procedure for
 * a new booking or another for an existing one. FormShow clears the address and, when
 * idAgendamento is set, loads the booking into the fields. An address found by CEP, by the street
 * registry or through the loaded booking first replaces Endereco, and PreencheEndereco then fills
 * the boxes from it. The combos form a chain: neighbourhoods follow Endereco.idCidade, streets
 * follow the neighbourhood selected. Button1Click runs Grava only after Valida passes, and a
 * successful save closes the form with mrOk.
 */
#include "ufrmCadAgendamento.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/TButtonedEdit.h"
#include "registrations/ufrmCadLogradouro.h"
#include "registrations/ufrmLocalizaFuncionarioZorvi.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The second part of each mask tells whether the literals belong to the value (1) or not (0), the
// third is the character shown for a blank. The date keeps its slashes because DataDigitada parses
// it as dd/MM/yyyy.
const QString MascaraData = u"!99/99/9999;1;_"_s;
const QString MascaraCPF = u"!999.999.999-99;0;_"_s;
const QString MascaraCEP = u"!99999-999;0;_"_s;
// The youngest customer a booking takes.
constexpr int IdadeMinimaAgendamento = 15;

// The date typed in a dd/mm/yyyy box; invalid when nothing or no date was typed.
QDate DataDigitada(const QLineEdit* e) {
    return QDate::fromString(ui::maskText(e).trimmed(), u"dd/MM/yyyy"_s);
}
// Judges by the first two characters, the day. A date with a day but no year therefore counts as
// filled, and Valida refuses it as invalid instead of taking it for a birth date left out.
bool DataPreenchida(const QLineEdit* e) { return !ui::maskText(e).left(2).trimmed().isEmpty(); }

void Trava(QWidget* w, bool travado) { w->setEnabled(!travado); }

} // namespace

TfrmCadAgendamento::TfrmCadAgendamento(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(u"frmCadAgendamento"_s);
    setWindowTitle(u"Cadastrar Agendamento de Consulta"_s);
    // One query object serves both the loading of the booking and the filling of the combos.
    // Whatever is still needed from a result must be copied out before MontaBairro or
    // MontaLogradouro runs.
    qry = new db::Query(DM->ADOConnection1, this);
    OpcoesConsulta = TGeral::OpcoesRede();
    // The CEP lookup takes the general network options but switches plain HTTP off for this form.
    OpcoesConsulta.allowPlainHttp = false;

    edtLocal = NovoEditLeitura(this, "edtLocal", u"Local do Atendimento"_s);
    bedtVendedorZorvi = new TButtonedEdit(this);
    bedtVendedorZorvi->setNome(u"bedtVendedorZorvi"_s);
    bedtVendedorZorvi->setToolTip(u"Vendedor Zorvi"_s);

    auto* cliente = new QGroupBox(u"DADOS DO CLIENTE"_s, this);
    edtNome = NovoEdit(cliente, "edtNome", u"Nome"_s, 200);
    MaiusculasAoDigitar(edtNome);
    cmbGenero = NovoCombo(cliente, "cmbGenero", u"Sexo"_s);
    // The order matters: CarregaAgendamento and Grava treat index 0 as male.
    cmbGenero->addItems({u"MASCULINO"_s, u"FEMININO"_s});
    EdtDtNascimento = NovoEditMascara(cliente, "EdtDtNascimento", u"Nascimento"_s, MascaraData);
    edtCPF = NovoEditMascara(cliente, "edtCPF", u"CPF"_s, MascaraCPF);
    edtRG = NovoEdit(cliente, "edtRG", u"RG"_s, 20);
    medtTel1 = NovoEditMascara(cliente, "medtTel1", u"Celular 1"_s, MascaraCelular);
    medtTel2 = NovoEditMascara(cliente, "medtTel2", u"Celular 2"_s, MascaraCelular);
    medtTelFixo = NovoEditMascara(cliente, "medtTelFixo", u"Telefone Fixo"_s, MascaraFixo);
    EdtDsEmail = NovoEdit(cliente, "EdtDsEmail", u"Email"_s, 100);
    edtFavorecido = NovoEdit(cliente, "edtFavorecido", u"Favorecido"_s, 200);
    MaiusculasAoDigitar(edtFavorecido);
    edtApelido = NovoEdit(cliente, "edtApelido", u"Apelido"_s, 30);
    edtContratoZorvi = NovoEdit(cliente, "edtContratoZorvi", u"Contrato Zorvi"_s, 9);
    SomenteDigitos(edtContratoZorvi);
    auto* gc = new QGridLayout(cliente);
    Celula(gc, 0, 0, u"Nome:"_s, edtNome, 3);
    Celula(gc, 0, 3, u"Sexo:"_s, cmbGenero);
    Celula(gc, 2, 0, u"Nascimento:"_s, EdtDtNascimento);
    Celula(gc, 2, 1, u"CPF:"_s, edtCPF);
    Celula(gc, 2, 2, u"RG:"_s, edtRG);
    Celula(gc, 2, 3, u"Apelido:"_s, edtApelido);
    Celula(gc, 4, 0, u"Celular 1:"_s, medtTel1);
    Celula(gc, 4, 1, u"Celular 2:"_s, medtTel2);
    Celula(gc, 4, 2, u"Telefone Fixo:"_s, medtTelFixo);
    Celula(gc, 4, 3, u"Contrato Zorvi:"_s, edtContratoZorvi);
    Celula(gc, 6, 0, u"Email:"_s, EdtDsEmail, 2);
    Celula(gc, 6, 2, u"Favorecido:"_s, edtFavorecido, 2);

    auto* endereco = new QGroupBox(u"LOGRADOURO"_s, this);
    medtCEP = NovoEditMascara(endereco, "medtCEP", u"CEP"_s, MascaraCEP);
    spbCEP = NovoBotao(endereco, "spbCEP", u"Buscar endereço pelo CEP"_s, u"..."_s);
    edtCidade = NovoEditLeitura(endereco, "edtCidade", u"Cidade"_s);
    cmbBairro = NovoCombo(endereco, "cmbBairro", u"Bairro"_s);
    cmbLogradouro = NovoCombo(endereco, "cmbLogradouro", u"Logradouro"_s);
    spbLogradouro = NovoBotao(endereco, "spbLogradouro", u"Cadastro de logradouros"_s, u"..."_s);
    edtNumero = NovoEdit(endereco, "edtNumero", u"Número"_s, 10);
    edtComplemento = NovoEdit(endereco, "edtComplemento", u"Complemento"_s, 200);
    MaiusculasAoDigitar(edtComplemento);
    auto* ge = new QGridLayout(endereco);
    Celula(ge, 0, 0, u"CEP:"_s, ComBotao(medtCEP, spbCEP));
    Celula(ge, 0, 1, u"Cidade:"_s, edtCidade, 2);
    Celula(ge, 2, 0, u"Bairro:"_s, cmbBairro);
    Celula(ge, 2, 1, u"Logradouro:"_s, ComBotao(cmbLogradouro, spbLogradouro), 2);
    Celula(ge, 4, 0, u"Número:"_s, edtNumero);
    Celula(ge, 4, 1, u"Complemento:"_s, edtComplemento, 2);

    Button1 = NovoBotaoAcao(this, "Button1", u"Gravar"_s);
    Button2 = NovoBotaoAcao(this, "Button2", u"Cancelar"_s);

    auto* topo = new QGridLayout;
    Celula(topo, 0, 0, u"Local do Atendimento:"_s, edtLocal);
    Celula(topo, 0, 1, u"Agendamento marcado por:"_s, bedtVendedorZorvi);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(Button1);
    botoes->addWidget(Button2);
    auto* l = new QVBoxLayout(this);
    l->addLayout(topo);
    l->addWidget(cliente);
    l->addWidget(endereco);
    l->addLayout(botoes);

    Liga(bedtVendedorZorvi, &TButtonedEdit::RightButtonClick,
         &TfrmCadAgendamento::bedtVendedorZorviRightButtonClick);
    // textChanged also fires when code sets the text, so PreencheEndereco triggers medtCEPChange
    // as well as the user's typing.
    Liga(medtCEP, &QLineEdit::textChanged, &TfrmCadAgendamento::medtCEPChange);
    // Enter goes through the button's click(), which does nothing while the button is disabled, so
    // a lookup in progress is not started twice.
    Liga(medtCEP, &QLineEdit::returnPressed, [this] { spbCEP->click(); });
    Liga(spbCEP, &QToolButton::clicked, &TfrmCadAgendamento::spbCEPClick);
    // activated comes only from a choice by the user. Code that selects a neighbourhood has to
    // call MontaLogradouro itself.
    Liga(cmbBairro, &QComboBox::activated, &TfrmCadAgendamento::cmbBairroChange);
    Liga(spbLogradouro, &QToolButton::clicked, &TfrmCadAgendamento::spbLogradouroClick);
    Liga(Button1, &QPushButton::clicked, &TfrmCadAgendamento::Button1Click);
    Liga(Button2, &QPushButton::clicked, [this] { setModalResult(mrCancel); });
    resize(720, 520);
}

// The address is cleared before the combos are built because MontaBairro reads the city from
// Endereco. For a new booking edtLocal is not filled here; only CarregaAgendamento writes it.
void TfrmCadAgendamento::FormShow() {
    TfrmSimples::FormShow();
    Endereco.Limpa();
    MontaBairro(0);
    MontaLogradouro(0);
    if (idAgendamento > 0) CarregaAgendamento();
}

QString TfrmCadAgendamento::CEP() const { return TGeral::RetornaNumeros(ui::maskText(medtCEP)); }

// Copies a stored booking into the fields. The service day, store and unit are inner joins, so a
// booking lacking one of them yields no row; the Zorvi employee is a left join and may be absent.
// With no row the fields stay as they were.
void TfrmCadAgendamento::CarregaAgendamento() {
    qry->Close();
    qry->Parameters.Clear();
    qry->SQL.setText(
            u"SELECT A.*, F.nmFuncionario, L.nmLoja, U.nmUnidade FROM comAgendamento A "
            u"INNER JOIN tbgAgendaAtendimento R ON R.idAgendaAtendimento = A.idAgenda "
            u"INNER JOIN tbgLoja L ON L.idLoja = R.idLoja "
            u"INNER JOIN tbgUnidade U ON U.idUnidade = R.idUnidade "
            u"LEFT JOIN dbFolha.folFuncionario F ON F.idFuncionario = A.idRepresentanteZorvi "
            u"WHERE A.idAgendamento = :id"_s);
    qry->ParamByName(u"id"_s).Value = idAgendamento;
    Local->AbreConexao(*qry);
    if (qry->IsEmpty()) return;
    const auto campo = [this](const char* nome) {
        return qry->FieldByName(QLatin1String(nome)).AsString().trimmed();
    };
    edtLocal->setText(campo("nmLoja") + u" | "_s + campo("nmUnidade"));
    idFuncionario = qry->FieldByName(u"idRepresentanteZorvi"_s).AsInteger();
    bedtVendedorZorvi->setText(campo("nmFuncionario"));
    edtNome->setText(campo("nmPessoa"));
    edtCPF->setText(campo("cdCPF"));
    edtRG->setText(campo("cdRG"));
    // A null birth date becomes an invalid QDate, which is shown as an empty box and not as some
    // default date.
    const QDate nasc = qry->FieldByName(u"dtNascimento"_s).IsNull()
                               ? QDate()
                               : qry->FieldByName(u"dtNascimento"_s).AsDateTime().date();
    EdtDtNascimento->setText(nasc.isValid() ? nasc.toString(u"dd/MM/yyyy"_s) : QString());
    cmbGenero->setCurrentIndex(qry->FieldByName(u"flMasculino"_s).AsBoolean() ? 0 : 1);
    edtApelido->setText(campo("dsApelido"));
    medtTel1->setText(campo("cdTelefoneC1"));
    medtTel2->setText(campo("cdTelefoneC2"));
    medtTelFixo->setText(campo("cdTelefoneFixo"));
    EdtDsEmail->setText(campo("dsEmail"));
    edtFavorecido->setText(campo("nmFavorecido"));
    edtContratoZorvi->setText(campo("cdContratoZorvi"));
    // The street, number and complement are taken into locals because qry is closed next and then
    // reused by the combo fills inside PreencheEndereco.
    const int rua = qry->FieldByName(u"idLogradouro"_s).AsInteger();
    const QString numero = campo("nnEndereco");
    const QString complemento = campo("dsComplemento");
    qry->Close();
    if (rua > 0) {
        // The street key brings the registry's part of the address; the house number and
        // complement belong to the booking and are laid over it before the boxes are filled.
        Endereco = EnderecoDoLogradouro(*DM->ADOConnection1, rua);
        Endereco.nnEndereco = numero;
        Endereco.dsComplemento = complemento;
        PreencheEndereco(Endereco);
    } else {
        // Without a street there is no registry address to load, but a number or complement stored
        // with the booking is still shown.
        edtNumero->setText(numero);
        edtComplemento->setText(complemento);
    }
}

// Shows an address in the boxes and combos. Endereco must already hold the same address, since
// MontaBairro takes the city from there and not from h.
void TfrmCadAgendamento::PreencheEndereco(const TLogradouro& h) {
    // The CEP goes first because setting it runs medtCEPChange. If the CEP is not accepted while
    // an earlier city is shown, that handler empties the address boxes; set last, it would wipe
    // what was just filled in.
    medtCEP->setText(h.cdCEP);
    const QString cidade = h.nmCidade.toUpper() + u", "_s + h.sgEstado;
    // With neither city nor state the joined text is just the separator, and the box is left empty
    // instead.
    edtCidade->setText(cidade == u", "_s ? QString() : cidade);
    MontaBairro(h.idBairro);
    // The streets come after the neighbourhoods, as their query uses the neighbourhood now
    // selected in cmbBairro.
    MontaLogradouro(h.idLogradouro);
    TravaEndereco(h.idBairro > 0, h.idLogradouro > 0);
    edtNumero->setText(h.nnEndereco);
    edtComplemento->setText(h.dsComplemento);
}

// True locks. PreencheEndereco locks the parts the address supplied and leaves the others open: an
// address with a neighbourhood but no street locks cmbBairro and leaves the street combo and its
// register button usable.
void TfrmCadAgendamento::TravaEndereco(bool bairro, bool logradouro) {
    Trava(cmbBairro, bairro);
    Trava(cmbLogradouro, logradouro);
    Trava(spbLogradouro, logradouro);
}

// Lists the neighbourhoods of the city in Endereco and selects idBairro; 0 selects none of them.
void TfrmCadAgendamento::MontaBairro(int idBairro) {
    MontaComboSQL(qry,
                  u"SELECT B.idBairro, B.nmBairro FROM tbgBairro B INNER JOIN tbgCidade C ON "
                  u"C.idCidade = B.idCidade "
                  u"WHERE B.idCidade = :c ORDER BY C.nmCidade, B.nmBairro"_s,
                  u"- BAIRROS -"_s, u"idBairro"_s, u"nmBairro"_s, cmbBairro, idBairro,
                  {{u"c"_s, Endereco.idCidade}});
}

// Lists streets of the neighbourhood selected in cmbBairro. With neighbourhood 7 and idLogradouro
// 0 it offers each street of 7 and selects none; with idLogradouro 42 it asks for street 42 alone,
// and finds it only if it belongs to 7.
void TfrmCadAgendamento::MontaLogradouro(int idLogradouro) {
    // A street the registry supplied is the only one offered.
    const QString sql =
            u"SELECT L.idLogradouro, L.nmLogradouro FROM tbgLogradouro L WHERE L.idBairro = :b "_s +
            (idLogradouro > 0 ? u"AND L.idLogradouro = :l "_s : QString()) +
            u"ORDER BY L.nmLogradouro, L.idLogradouro"_s;
    const int bairro = TGeral::ChaveComboBox(cmbBairro);
    // The :l parameter exists in the SQL only when a street was given, so the two calls bind
    // different parameter lists.
    if (idLogradouro > 0)
        MontaComboSQL(qry, sql, u"- LOGRADOURO -"_s, u"idLogradouro"_s, u"nmLogradouro"_s,
                      cmbLogradouro, idLogradouro, {{u"b"_s, bairro}, {u"l"_s, idLogradouro}});
    else
        MontaComboSQL(qry, sql, u"- LOGRADOURO -"_s, u"idLogradouro"_s, u"nmLogradouro"_s,
                      cmbLogradouro, 0, {{u"b"_s, bairro}});
}

void TfrmCadAgendamento::cmbBairroChange() { MontaLogradouro(0); }

// Runs on each change of the CEP box. While an address is shown, the first change that leaves a
// CEP VerificarCEP rejects, such as a deleted digit, empties the address and unlocks the combos.
// An empty city box means there is no address to drop.
void TfrmCadAgendamento::medtCEPChange() {
    // An address found belongs to the CEP it was found by.
    if (Local->VerificarCEP(CEP(), false) || edtCidade->text().isEmpty()) return;
    edtCidade->clear();
    MontaBairro(0);
    MontaLogradouro(0);
    edtNumero->clear();
    edtComplemento->clear();
    TravaEndereco(false, false);
}

// Checks the CEP, asks the postal-code service and shows the address it returns. An invalid CEP, a
// failed lookup and a CEP with no address each give their own message and leave Endereco
// unchanged.
void TfrmCadAgendamento::spbCEPClick() {
    spbCEP->setEnabled(false);
    // The destructor enables the button again on each way out, the early returns and exceptions
    // included.
    struct Reabilita {
        QToolButton* b;
        ~Reabilita() { b->setEnabled(true); }
    } reabilita{spbCEP};
    const QString cep = CEP();
    if (!Local->VerificarCEP(cep, false)) {
        RecusaCampo(u"Verifique o CEP informado!"_s, medtCEP);
        return;
    }
    RespostaCEP r;
    try {
        r = ConsultaCEP(cep, OpcoesConsulta);
    } catch (const std::exception& e) {
        RecusaCampo(FalhaConsultaCEP(e), medtCEP, true);
        return;
    }
    // A CEP with no address is an ordinary answer, told apart from a failed request, which arrives
    // as an exception.
    if (!r.encontrado) {
        RecusaCampo(u"Nenhum endereço encontrado, verifique o CEP e tente novamente!"_s, medtCEP);
        return;
    }
    // Endereco is replaced first, because the neighbourhood list built by PreencheEndereco depends
    // on its city.
    Endereco = EnderecoDaResposta(*DM->ADOConnection1, r, cep);
    PreencheEndereco(Endereco);
}

// Opens the street register for the current neighbourhood and takes over the row it was confirmed
// on. The address is read again by its key, so CEP, city and neighbourhood all follow the chosen
// street.
void TfrmCadAgendamento::spbLogradouroClick() {
    TfrmCadLogradouro f;
    f.idBairro = TGeral::ChaveComboBox(cmbBairro);
    f.Secundaria = true;
    // The register's query may be closed or empty even after mrOk, and then there is no row to
    // read a key from.
    if (Local->ShowModal(f) != mrOk || !f.QRY->Active() || f.QRY->IsEmpty()) return;
    Endereco = EnderecoDoLogradouro(*DM->ADOConnection1,
                                    f.QRY->FieldByName(u"idLogradouro"_s).AsInteger());
    PreencheEndereco(Endereco);
}

void TfrmCadAgendamento::bedtVendedorZorviRightButtonClick() {
    TfrmLocalizaFuncionarioZorvi f;
    // Without a confirmed employee the earlier choice stays, both the key and the name shown.
    if (Local->ShowModal(f) != mrOk || f.ChaveID <= 0) return;
    idFuncionario = f.ChaveID;
    bedtVendedorZorvi->setText(f.QRY->FieldByName(u"nmFuncionario"_s).AsString().trimmed());
}

// The order of the checks decides which message the user sees first; each refusal names the box
// concerned.
bool TfrmCadAgendamento::Valida() {
    if (edtNome->text().trimmed().isEmpty()) {
        RecusaCampo(u"Campo o 'Nome' é obrigatório!"_s, edtNome);
        return false;
    }
    // The birth date is optional, but once typed it must be a real date. The age limit is
    // inclusive: 15 passes and 14 is refused.
    if (DataPreenchida(EdtDtNascimento)) {
        const QDate nasc = DataDigitada(EdtDtNascimento);
        if (!nasc.isValid()) {
            RecusaCampo(u"A data de Nascimento digitada é inválida!"_s, EdtDtNascimento);
            return false;
        }
        if (Local->VerificaIdade(nasc) < IdadeMinimaAgendamento) {
            RecusaCampo(u"Verifique a data de nascimento!"_s, EdtDtNascimento);
            return false;
        }
    }
    const QString cpf = TGeral::RetornaNumeros(ui::maskText(edtCPF));
    const bool semTelefone = TGeral::RetornaNumeros(ui::maskText(medtTel1)).isEmpty() &&
                             TGeral::RetornaNumeros(ui::maskText(medtTel2)).isEmpty() &&
                             TGeral::RetornaNumeros(ui::maskText(medtTelFixo)).isEmpty();
    // A CPF or any one of the three phones is enough. Only digits count, so the punctuation of an
    // empty mask does not pass for data.
    if (cpf.isEmpty() && semTelefone) {
        RecusaCampo(u"Informe ao menos um dado de identificação (CPF / Telefone)!"_s, edtCPF);
        return false;
    }
    if (!cpf.isEmpty() && !TGeral::ValidaCPF(cpf)) {
        // The rejected CPF is erased, so the user retypes it from the start. Saving again with the
        // box left empty then needs a phone.
        edtCPF->clear();
        RecusaCampo(u"CPF inválido!"_s, edtCPF);
        return false;
    }
    const QString cep = CEP();
    if (!cep.isEmpty() && !Local->VerificarCEP(cep, false)) {
        RecusaCampo(u"Verifique o CEP informado!"_s, medtCEP);
        return false;
    }
    // The address as a whole is optional. Once a CEP is given, though, a street must be selected,
    // whether supplied by the lookup or chosen by hand.
    if (!cep.isEmpty() && TGeral::ChaveComboBox(cmbLogradouro) == 0) {
        RecusaCampo(u"Informe o endereço!"_s, cmbLogradouro);
        return false;
    }
    // The test is on the street and not on the CEP, so a street selected with the CEP box empty
    // needs a house number too.
    if (TGeral::ChaveComboBox(cmbLogradouro) > 0 && edtNumero->text().trimmed().isEmpty()) {
        RecusaCampo(u"Informe o número da residência!"_s, edtNumero);
        return false;
    }
    return true;
}

// Stores the fields as they stand, without checking them; Valida must have passed before. An
// idAgendamento below 1 selects the insert procedure, otherwise the update procedure runs on that
// key.
void TfrmCadAgendamento::Grava() {
    const bool nova = idAgendamento < 1;
    db::StoredProc sp(DM->ADOConnection1, nova ? u"SPIcomAgendamento2"_s : u"SPUcomAgendamento"_s);
    const auto texto = [&sp](const QString& p, const QString& v) {
        sp.ParamByName(p).Value = TGeral::RetornaNulo(v);
    };
    // The service day and the registering user are sent only on insert, so an edit saved here does
    // not pass a new day or user.
    if (nova) {
        sp.ParamByName(u"@idAgendamento"_s).Direction = db::ParamDirection::InputOutput;
        sp.ParamByName(u"@idAgenda"_s).Value = idAgenda;
        sp.ParamByName(u"@idUsuario"_s).Value = Local->idUsuario;
    } else {
        sp.ParamByName(u"@idAgendamento"_s).Value = idAgendamento;
        sp.ParamByName(u"@idPessoa"_s).Value = QVariant();
    }
    texto(u"@nmPessoa"_s, edtNome->text());
    texto(u"@cdRG"_s, edtRG->text());
    texto(u"@cdCPF"_s, TGeral::RetornaNumeros(ui::maskText(edtCPF)));
    const QDate nasc = DataDigitada(EdtDtNascimento);
    // No birth date is sent as null, since DataDigitada gives an invalid date for an empty box.
    sp.ParamByName(u"@dtNascimento"_s).Value =
            nasc.isValid() ? QVariant(nasc.startOfDay()) : QVariant();
    sp.ParamByName(u"@flMasculino"_s).Value = cmbGenero->currentIndex() == 0;
    texto(u"@dsApelido"_s, edtApelido->text());
    texto(u"@cdTelefoneC1"_s, TGeral::RetornaNumeros(ui::maskText(medtTel1)));
    texto(u"@cdTelefoneC2"_s, TGeral::RetornaNumeros(ui::maskText(medtTel2)));
    texto(u"@cdTelefoneFixo"_s, TGeral::RetornaNumeros(ui::maskText(medtTelFixo)));
    texto(u"@dsEmail"_s, EdtDsEmail->text());
    texto(u"@nmFavorecido"_s, edtFavorecido->text());
    sp.ParamByName(u"@idLogradouro"_s).Value =
            TGeral::RetornaNulo(TGeral::ChaveComboBox(cmbLogradouro));
    texto(u"@nnEndereco"_s, edtNumero->text());
    texto(u"@dsComplemento"_s, edtComplemento->text());
    sp.ParamByName(u"@idRepresentanteZorvi"_s).Value = TGeral::RetornaNulo(idFuncionario);
    // The box takes at most nine digits, so the largest value, 999999999, fits in an int; an empty
    // box converts to 0 before RetornaNulo gets it.
    sp.ParamByName(u"@cdContratoZorvi"_s).Value =
            TGeral::RetornaNulo(edtContratoZorvi->text().toInt());
    sp.ExecProc();
    // On failure the modal result is not set, so the form stays open with the typed data and the
    // user can try again.
    if (!sp.Sucesso()) {
        Local->MSG_OK(nova ? u"Erro ao Inserir"_s : u"Erro ao Atualizar"_s, true);
        return;
    }
    Local->MSG_OK(u"Registro Salvo com sucesso!"_s);
    setModalResult(mrOk);
}

void TfrmCadAgendamento::Button1Click() {
    if (!Valida()) return;
    Grava();
}
