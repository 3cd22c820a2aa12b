/*
 * Shows a customer's identification and contacts for confirmation and lets the user correct them.
 * Preenche puts a TDados into the boxes and Dados reads the boxes back, so the edits themselves
 * hold the state and no second copy is kept. btnConfirmarClick checks what Dados returns and
 * closes with mrOk only when all its checks pass; saving the result is left to the caller.
 */
#include "ufrmConfirmaDadosCliente.h"
#include "core/CamposCadastro.h"
#include "core/Local.h"
#include "platform/ui/EditMask.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Ages a customer of a sale may have.
constexpr int IdadeMinimaVenda = 18;
// Both limits are inclusive: 18 and 122 are accepted, 17 and 123 are refused.
constexpr int IdadeMaximaVenda = 122;
QString DigitosConfirmados(const QLineEdit* e) { return TGeral::RetornaNumeros(ui::maskText(e)); }
} // namespace

TfrmConfirmaDadosCliente::TfrmConfirmaDadosCliente(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(u"frmConfirmaDadosCliente"_s);
    setWindowTitle(u"Confirmação de Dados Cliente"_s);
    // With only the title hint set, the window gets no close button. Together with flBloqueiaESC
    // this leaves the two buttons as the ways offered to end the dialog.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    flBloqueiaESC = true;
    edtNome = NovoEdit(this, "edtNome", u"Nome"_s, 200);
    MaiusculasAoDigitar(edtNome);
    edtCPF = NovoEditMascara(this, "edtCPF", u"CPF"_s, u"!999.999.999-99;0;_"_s);
    edtRG = NovoEdit(this, "edtRG", u"RG"_s, 20);
    EdtDtNascimento =
            NovoEditMascara(this, "EdtDtNascimento", u"Nascimento"_s, u"!99/99/9999;1;_"_s);
    edtApelido = NovoEdit(this, "edtApelido", u"Apelido"_s, 30);
    medtTel1 = NovoEditMascara(this, "medtTel1", u"Celular 1"_s, MascaraCelular);
    medtTel2 = NovoEditMascara(this, "medtTel2", u"Celular 2"_s, MascaraCelular);
    medtTelFixo = NovoEditMascara(this, "medtTelFixo", u"Telefone Fixo"_s, MascaraFixo);
    EdtDsEmail = NovoEdit(this, "EdtDsEmail", u"Email"_s, 100);
    btnConfirmar = NovoBotaoAcao(this, "btnConfirmar", u"Confirma"_s);
    btnCancelar = NovoBotaoAcao(this, "btnCancelar", u"Cancelar"_s);

    auto* g = new QGridLayout;
    Celula(g, 0, 0, u"Nome*:"_s, edtNome, 3);
    Celula(g, 2, 0, u"CPF*:"_s, edtCPF);
    Celula(g, 2, 1, u"RG:"_s, edtRG);
    Celula(g, 2, 2, u"Nascimento*:"_s, EdtDtNascimento);
    Celula(g, 4, 0, u"Apelido:"_s, edtApelido);
    Celula(g, 4, 1, u"Celular 1:"_s, medtTel1);
    Celula(g, 4, 2, u"Celular 2:"_s, medtTel2);
    Celula(g, 6, 0, u"Telefone Fixo:"_s, medtTelFixo);
    Celula(g, 6, 1, u"Email:"_s, EdtDsEmail, 2);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    auto* l = new QVBoxLayout(this);
    l->addWidget(NovoTitulo(this, u"CONFIRMAÇÃO DOS DADOS DO CLIENTE"_s));
    l->addLayout(g);
    l->addLayout(botoes);
    Liga(btnConfirmar, &QPushButton::clicked, &TfrmConfirmaDadosCliente::btnConfirmarClick);
    Liga(btnCancelar, &QPushButton::clicked, [this] { setModalResult(mrCancel); });
    resize(560, 260);
}

void TfrmConfirmaDadosCliente::Preenche(const TDados& d) {
    edtNome->setText(d.nmPessoa);
    edtCPF->setText(d.cdCPF);
    edtRG->setText(d.cdRG);
    // An unknown birth date leaves the box empty; btnConfirmarClick then insists on one being
    // typed.
    EdtDtNascimento->setText(d.dtNascimento.isValid() ? d.dtNascimento.toString(u"dd/MM/yyyy"_s)
                                                      : QString());
    edtApelido->setText(d.dsApelido);
    medtTel1->setText(d.cdTelefoneC1);
    medtTel2->setText(d.cdTelefoneC2);
    medtTelFixo->setText(d.cdTelefoneFixo);
    EdtDsEmail->setText(d.dsEmail);
}

// Reads the boxes as they are, checked or not. Names and other free text are trimmed, CPF and
// phones are reduced to digits, and a missing or impossible date comes back invalid.
TfrmConfirmaDadosCliente::TDados TfrmConfirmaDadosCliente::Dados() const {
    // The values are matched to the TDados members by position. The first eight are all strings,
    // so a changed order there would still compile and put data in the wrong member.
    return {edtNome->text().trimmed(),
            DigitosConfirmados(edtCPF),
            edtRG->text().trimmed(),
            edtApelido->text().trimmed(),
            DigitosConfirmados(medtTel1),
            DigitosConfirmados(medtTel2),
            DigitosConfirmados(medtTelFixo),
            EdtDsEmail->text().trimmed(),
            QDate::fromString(ui::maskText(EdtDtNascimento).trimmed(), u"dd/MM/yyyy"_s)};
}

// The checks stop at the first failure and leave the dialog open. They ask more than a booking
// does: CPF, birth date and a phone are all required here.
void TfrmConfirmaDadosCliente::btnConfirmarClick() {
    const TDados d = Dados();
    if (d.nmPessoa.isEmpty()) {
        RecusaCampo(u"Campo 'Nome' Obrigatório!"_s, edtNome);
        return;
    }
    // An empty CPF gets no exemption; it goes through the same validation as a typed one.
    if (!TGeral::ValidaCPF(d.cdCPF)) {
        RecusaCampo(u"CPF Inválido!"_s, edtCPF);
        return;
    }
    if (!d.dtNascimento.isValid()) {
        RecusaCampo(u"A data de Nascimento digitada é inválida!"_s, EdtDtNascimento, true);
        return;
    }
    // The age is computed only after the date proved valid.
    const int idade = Local->VerificaIdade(d.dtNascimento);
    if (idade < IdadeMinimaVenda) {
        RecusaCampo(u"Idade deve ser superior a 18!"_s, EdtDtNascimento);
        return;
    }
    if (idade > IdadeMaximaVenda) {
        RecusaCampo(u"Verifique se a idade é realmente superior a 122 anos!"_s, EdtDtNascimento);
        return;
    }
    // Any one of the three phones is enough.
    if (d.cdTelefoneC1.isEmpty() && d.cdTelefoneC2.isEmpty() && d.cdTelefoneFixo.isEmpty()) {
        RecusaCampo(u"Informe ao menos um telefone para contato!"_s, medtTel1);
        return;
    }
    setModalResult(mrOk);
}
