/*
 * Builds and runs the customer tabs of the sale form: person, company, address and two guarantors.
 * A valid CPF or CNPJ typed during an inclusion clears the person fields, looks up the key and
 * loads the stored record; when nothing is found, the registration form opens instead. The screen
 * fields are only a display of that record, while idPessoa, idLogradouro and the two guarantor
 * keys identify the people chosen. Valida combines both, checking the visible fields first and
 * then the keys. The pages must be built before liga connects their widgets.
 */
#include "VendaCliente.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"
#include "platform/ui/Regional.h"
#include "platform/ui/TButtonedEdit.h"
#include "registrations/ufrmCadPessoaFisica.h"
#include "registrations/ufrmCadPessoaJuridica.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// On leaving a phone field: empty or exactly `digitos` digits, else
// "Telefone inválido!" and the focus goes back. Each field checks its own value.
class ChecaTelefone : public QObject {
public:
    // The field is also the QObject parent, so the checker is destroyed with it and m_campo never
    // outlives its target.
    ChecaTelefone(QLineEdit* campo, int digitos)
        : QObject(campo), m_campo(campo), m_digitos(digitos) {
        campo->installEventFilter(this);
    }

protected:
    // It returns false on each path, so the field still handles its own focus event; the check
    // only adds the message and the refocus.
    bool eventFilter(QObject*, QEvent* e) override {
        // Disabled and read-only fields are skipped, since the user could not correct a bad number
        // there and would be sent back to it each time.
        if (e->type() != QEvent::FocusOut || m_verificando || !m_campo->isEnabled() ||
            m_campo->isReadOnly())
            return false;
        // The length test needs the bare digits without the mask's punctuation: with m_digitos 11,
        // a number of 10 digits is refused and an empty field passes.
        const QString t = TextoMascara(m_campo);
        if (t.isEmpty() || t.size() == m_digitos) return false;
        // Another FocusOut of this field can arrive while the message is open or the focus is
        // being returned. The flag lets it pass without a second message.
        m_verificando = true;
        Local->MSG_OK(u"Telefone inválido!"_s);
        m_campo->setFocus();
        m_verificando = false;
        return false;
    }

private:
    QLineEdit* m_campo;
    int m_digitos;
    bool m_verificando = false;
};

void mostra(QLineEdit* e, const QString& t) { e->setText(t.trimmed()); }

// Returns false in every case, so a check can show its refusal and leave in a single return
// statement.
bool recusaCliente(const QString& mensagem, QWidget* controle, bool erro = false) {
    RecusaCampo(mensagem, controle, erro);
    return false;
}

// The LEFT JOINs keep the person's row when the address, birthplace, occupation or either
// person-type record is absent. The birthplace subquery uses DISTINCT because the address view
// repeats a city for its streets; without it one person could come back as many rows. COALESCE
// turns the missing flag of a company into 0.
const QString SqlPessoa = u"SELECT P.idPessoa, P.flPessoaFisica, P.nmPessoa, P.dsEmail, "
                          u"P.cdTelefoneC1, P.cdTelefoneC2, P.cdTelefoneFixo, "
                          "P.idLogradouro, P.nnEndereco, P.dsComplemento, E.nmLogradouro, "
                          "E.nmBairro, E.nmCidade, E.sgEstado, E.cdCEP, "
                          "PF.cdCPF, PF.cdRG, PF.dtNascimento, PF.flMasculino, PF.dsApelido, "
                          "PF.nmMae, PF.nmPai, PF.vlRemuneracao, "
                          "COALESCE(PF.flNegativada, 0) AS flNegativada, N.nmCidade AS "
                          "nmCidadeNascimento, N.sgEstado AS sgEstadoNascimento, "
                          "PR.dsProfissao, EC.dsEstadoCivil, PJ.cdCNPJ, PJ.nmRazaoSocial "
                          "FROM tbgPessoa P "
                          "LEFT JOIN vwEndereco E ON E.idLogradouro = P.idLogradouro "
                          "LEFT JOIN tbgPessoaFisica PF ON PF.idPessoa = P.idPessoa "
                          "LEFT JOIN (SELECT DISTINCT idCidade, nmCidade, sgEstado FROM "
                          "vwEndereco) N ON N.idCidade = PF.idCidadeNascimento "
                          "LEFT JOIN tbgProfissao PR ON PR.idProfissao = PF.idProfissao "
                          "LEFT JOIN tbgEstadoCivil EC ON EC.idEstadoCivil = PF.idEstadoCivil "
                          "LEFT JOIN tbgPessoaJuridica PJ ON PJ.idPessoa = P.idPessoa "
                          "WHERE P.idPessoa = :id"_s;

} // namespace

namespace vendas {
// Works on a copy of the widget's palette and replaces only the Base role, so its other colours
// stay. A locked field takes the application's button colour, which follows the current theme,
// while an editable one is plain white.
void FundoEditavel(QWidget* w, bool editavel) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base,
               editavel ? QColor(Qt::white) : QGuiApplication::palette().color(QPalette::Button));
    w->setPalette(p);
}
} // namespace vendas

TVendaCliente::TVendaCliente(TfrmSimples& form, QWidget* parent)
    : QTabWidget(parent), m_form(form) {
    setObjectName(u"pgcCliente"_s);
    // Creates a page, names it and appends it as a tab. The F keys written in the titles are only
    // text: MostraPaginaDaTecla holds the real mapping, and the two must be changed together.
    auto pagina = [this](const char* nome, const QString& titulo) {
        auto* w = new QWidget;
        w->setObjectName(QLatin1String(nome));
        addTab(w, titulo);
        return w;
    };
    tbsCliente = pagina("tbsCliente", u"CLIENTE (F6)"_s);
    tbsEmpresa = pagina("tbsEmpresa", u"EMPRESA (F7)"_s);
    tbsEndereco = pagina("tbsEndereco", u"ENDEREÇO (F8)"_s);
    tbsAvalistas = pagina("tbsAvalistas", u"AVALISTAS (F9)"_s);
    // From here the order matters: each builder needs its page from above, and liga at the end
    // needs the widgets that the builders create.
    montaCliente();
    montaEmpresa();
    montaEndereco();
    montaAvalistas();
    liga();
}

// ------------------------------------------------------------------ layout

void TVendaCliente::montaCliente() {
    // Fields are placed in rows 0, 2, 4 and so on, because Celula uses two grid rows for each: a
    // new line of fields must also advance by two.
    auto* g = new QGridLayout(tbsCliente);
    edtCPF = NovoEditMascara(tbsCliente, "edtCPF", u"CPF"_s, u"!999.999.999-99;0;_"_s);
    btnLocalizaCPF =
            NovoBotao(tbsCliente, "btnLocalizaCPF", u"Localizar pessoa física"_s, u"..."_s);
    edtRG = NovoEdit(tbsCliente, "edtRG", u"RG"_s, 20);
    edtNome = NovoEdit(tbsCliente, "edtNome", u"Nome"_s, 200);
    medtNascimento =
            NovoEditMascara(tbsCliente, "medtNascimento", u"Nascimento"_s, u"!99/99/9999;1;_"_s);
    edtSexo = NovoEdit(tbsCliente, "edtSexo", u"Sexo"_s, 10);
    edtEstadoCivil = NovoEdit(tbsCliente, "edtEstadoCivil", u"Estado Civil"_s, 50);
    edtOcupacao = NovoEdit(tbsCliente, "edtOcupacao", u"Ocupação"_s, 100);
    edtNaturalidade = NovoEdit(tbsCliente, "edtNaturalidade", u"Naturalidade / UF"_s, 100);
    medtCelular1 = NovoEditMascara(tbsCliente, "medtCelular1", u"Celular 1"_s, MascaraCelular);
    medtCelular2 = NovoEditMascara(tbsCliente, "medtCelular2", u"Celular 2"_s, MascaraCelular);
    medtTelefoneFixo =
            NovoEditMascara(tbsCliente, "medtTelefoneFixo", u"Telefone Fixo"_s, MascaraFixo);
    edtEmail = NovoEdit(tbsCliente, "edtEmail", u"Email"_s, 100);
    edtApelido = NovoEdit(tbsCliente, "edtApelido", u"Apelido"_s, 30);
    edtPai = NovoEdit(tbsCliente, "edtPai", u"Nome do pai"_s, 100);
    edtMae = NovoEdit(tbsCliente, "edtMae", u"Nome da mãe"_s, 100);
    edtRemuneracao = NovoEdit(tbsCliente, "edtRemuneracao", u"Remuneração"_s, 20);
    edtEmpresa = NovoEdit(tbsCliente, "edtEmpresa", u"Empresa"_s, 100);
    medtTelefoneEmpresa =
            NovoEditMascara(tbsCliente, "medtTelefoneEmpresa", u"Telefone"_s, MascaraCelular);
    lblNegativada =
            new QLabel(u"*Cliente possui pendências financeiras, contate o setor de fidelização"_s,
                       tbsCliente);
    lblNegativada->setObjectName(u"lblNegativada"_s);
    lblNegativada->setStyleSheet(u"color: red; font-weight: bold;"_s);
    // Hidden until MostraNegativada or MontaDadosPessoa finds the flag set.
    lblNegativada->hide();
    Celula(g, 0, 0, u"CPF*"_s, ComBotao(edtCPF, btnLocalizaCPF));
    Celula(g, 0, 1, u"RG"_s, edtRG);
    Celula(g, 0, 2, u"Nome*"_s, edtNome, 3);
    Celula(g, 2, 0, u"Nascimento*"_s, medtNascimento);
    Celula(g, 2, 1, u"Sexo"_s, edtSexo);
    Celula(g, 2, 2, u"Estado Civil"_s, edtEstadoCivil);
    Celula(g, 2, 3, u"Ocupação"_s, edtOcupacao);
    Celula(g, 2, 4, u"Naturalidade / UF"_s, edtNaturalidade);
    Celula(g, 4, 0, u"Celular 1*"_s, medtCelular1);
    Celula(g, 4, 1, u"Celular 2"_s, medtCelular2);
    Celula(g, 4, 2, u"Telefone Fixo"_s, medtTelefoneFixo);
    Celula(g, 4, 3, u"Email"_s, edtEmail, 2);
    Celula(g, 6, 0, u"Apelido"_s, edtApelido);
    Celula(g, 6, 1, u"Nome do pai"_s, edtPai, 2);
    Celula(g, 6, 3, u"Nome da mãe"_s, edtMae, 2);
    Celula(g, 8, 0, u"Remuneração"_s, edtRemuneracao);
    Celula(g, 8, 1, u"Empresa"_s, edtEmpresa, 2);
    Celula(g, 8, 3, u"Telefone"_s, medtTelefoneEmpresa);
    // The warning spans the five columns below the last field line, which starts at row 8. The
    // stretch on row 11 then takes the spare height and keeps the fields packed at the top.
    g->addWidget(lblNegativada, 10, 0, 1, 5);
    g->setRowStretch(11, 1);
}

void TVendaCliente::montaEmpresa() {
    auto* g = new QGridLayout(tbsEmpresa);
    edtCNPJ = NovoEditMascara(tbsEmpresa, "edtCNPJ", u"CNPJ"_s, TGeral::MascaraCNPJSemPontuacao);
    btnLocalizaCNPJ =
            NovoBotao(tbsEmpresa, "btnLocalizaCNPJ", u"Localizar pessoa jurídica"_s, u"..."_s);
    edtNomeFantasia = NovoEdit(tbsEmpresa, "edtNomeFantasia", u"Nome Fantasia"_s, 200);
    edtRazaoSocial = NovoEdit(tbsEmpresa, "edtRazaoSocial", u"Razão Social"_s, 150);
    medtCelular1PJ = NovoEditMascara(tbsEmpresa, "medtCelular1PJ", u"Celular 1"_s, MascaraCelular);
    medtCelular2PJ = NovoEditMascara(tbsEmpresa, "medtCelular2PJ", u"Celular 2"_s, MascaraCelular);
    medtTelefoneFixoPJ =
            NovoEditMascara(tbsEmpresa, "medtTelefoneFixoPJ", u"Telefone Fixo"_s, MascaraFixo);
    edtEmailPJ = NovoEdit(tbsEmpresa, "edtEmailPJ", u"Email"_s, 100);
    Celula(g, 0, 0, u"CNPJ"_s, ComBotao(edtCNPJ, btnLocalizaCNPJ));
    Celula(g, 0, 1, u"Nome Fantasia"_s, edtNomeFantasia, 2);
    Celula(g, 0, 3, u"Razão Social"_s, edtRazaoSocial, 2);
    Celula(g, 2, 0, u"Celular 1*"_s, medtCelular1PJ);
    Celula(g, 2, 1, u"Celular 2"_s, medtCelular2PJ);
    Celula(g, 2, 2, u"Telefone Fixo"_s, medtTelefoneFixoPJ);
    Celula(g, 2, 3, u"Email"_s, edtEmailPJ, 2);
    g->setRowStretch(4, 1);
}

void TVendaCliente::montaEndereco() {
    auto* g = new QGridLayout(tbsEndereco);
    edtLogradouro = NovoEdit(tbsEndereco, "edtLogradouro", u"Logradouro"_s, 200);
    edtNumero = NovoEdit(tbsEndereco, "edtNumero", u"Número"_s, 10);
    edtComplemento = NovoEdit(tbsEndereco, "edtComplemento", u"Complemento"_s, 100);
    edtBairro = NovoEdit(tbsEndereco, "edtBairro", u"Bairro"_s, 100);
    edtMunicipio = NovoEdit(tbsEndereco, "edtMunicipio", u"Município"_s, 100);
    edtCEP = NovoEdit(tbsEndereco, "edtCEP", u"CEP"_s, 9);
    Celula(g, 0, 0, u"Logradouro"_s, edtLogradouro, 3);
    Celula(g, 0, 3, u"Número*"_s, edtNumero);
    Celula(g, 2, 0, u"Complemento"_s, edtComplemento);
    Celula(g, 2, 1, u"Bairro"_s, edtBairro);
    Celula(g, 2, 2, u"Município"_s, edtMunicipio);
    Celula(g, 2, 3, u"CEP"_s, edtCEP);
    g->setRowStretch(4, 1);
}

void TVendaCliente::montaAvalistas() {
    auto* linha = new QHBoxLayout(tbsAvalistas);
    // Both groups come from the same code and differ only in the number, which goes into the
    // object names, hints and titles. A change here reaches both guarantors.
    for (int n : {1, 2}) {
        Avalista& a = avalista(n);
        const QByteArray sufixo = QByteArray::number(n);
        // Builds the numbered object name: "edtCPFAvalista" with n = 2 gives "edtCPFAvalista2".
        // The temporary array lives until the end of the calling statement, so the pointers taken
        // from it below must not be stored.
        auto nome = [&](const char* prefixo) { return QByteArray(prefixo + sufixo); };
        a.grupo = new QGroupBox(u"Avalista %1"_s.arg(n), tbsAvalistas);
        a.grupo->setObjectName(QLatin1String(nome("gbAvalista")));
        auto* g = new QGridLayout(a.grupo);
        a.bedtNome = new TButtonedEdit(a.grupo);
        a.bedtNome->setNome(QLatin1String(nome("bedtAvalista")));
        a.bedtNome->setToolTip(u"Nome do Avalista %1"_s.arg(n));
        a.edtCPF = NovoEditLeitura(a.grupo, nome("edtCPFAvalista").constData(),
                                   u"CPF do Avalista %1"_s.arg(n), 14);
        a.medtCelular1 = NovoEditMascara(a.grupo, nome("medtCelular1Avalista").constData(),
                                         u"Celular 1 do Avalista %1"_s.arg(n), MascaraCelular);
        a.medtCelular2 = NovoEditMascara(a.grupo, nome("medtCelular2Avalista").constData(),
                                         u"Celular 2 do Avalista %1"_s.arg(n), MascaraCelular);
        a.medtTelefoneFixo = NovoEditMascara(a.grupo, nome("medtTelefoneFixoAvalista").constData(),
                                             u"Telefone Fixo do Avalista %1"_s.arg(n), MascaraFixo);
        a.edtEndereco = NovoEditLeitura(a.grupo, nome("edtEnderecoAvalista").constData(),
                                        u"Endereço do Avalista %1"_s.arg(n));
        a.btnLimpa = NovoBotao(a.grupo, nome("btnLimpaAvalista").constData(),
                               u"Remover o Avalista %1"_s.arg(n), u"X"_s);
        Celula(g, 0, 0, u"Nome*"_s, a.bedtNome, 3);
        // Row 1 is the control row of the name field, which covers columns 0 to 2, so the clear
        // button lands beside it in column 3.
        g->addWidget(a.btnLimpa, 1, 3);
        Celula(g, 2, 0, u"CPF"_s, a.edtCPF);
        Celula(g, 2, 1, u"Celular 1*"_s, a.medtCelular1);
        Celula(g, 2, 2, u"Celular 2"_s, a.medtCelular2);
        Celula(g, 4, 0, u"Telefone Fixo"_s, a.medtTelefoneFixo);
        Celula(g, 4, 1, u"Endereço"_s, a.edtEndereco, 3);
        g->setRowStretch(6, 1);
        linha->addWidget(a.grupo);
    }
    // The first guarantor's fields are display only.
    for (QLineEdit* e :
         {Avalista1.medtCelular1, Avalista1.medtCelular2, Avalista1.medtTelefoneFixo})
        e->setReadOnly(true);
}

// Connections go through the form's Liga, as the handlers of the tabs run through the form.
void TVendaCliente::liga() {
    // The CPF is searched when editing ends, the CNPJ on each keystroke. Neither signal is emitted
    // by setText, so loading a person into these fields does not start another search.
    m_form.Liga(edtCPF, &QLineEdit::editingFinished, [this] { BuscaCPF(); });
    m_form.Liga(edtCNPJ, &QLineEdit::textEdited, [this] { BuscaCNPJ(); });
    m_form.Liga(btnLocalizaCPF, &QToolButton::clicked, [this] { AbreCadastroPessoa(true); });
    m_form.Liga(btnLocalizaCNPJ, &QToolButton::clicked, [this] { AbreCadastroPessoa(false); });
    // The lambdas capture n by value, because they run long after the loop variable is gone.
    for (int n : {1, 2}) {
        m_form.Liga(avalista(n).bedtNome, &TButtonedEdit::RightButtonClick,
                    [this, n] { LocalizaAvalista(n); });
        m_form.Liga(avalista(n).btnLimpa, &QToolButton::clicked, [this, n] { LimpaAvalista(n); });
    }
    LigaChecagemTelefones();
}

// The phone checks: each field checks its own value (a mobile has 11 digits, a fixed line 10).
void TVendaCliente::LigaChecagemTelefones() {
    // The pointers need no keeping, as each checker belongs to its field. The first guarantor's
    // phones are listed too, but the filter passes over them while they are read-only.
    for (QLineEdit* e : {medtCelular1, medtCelular2, medtTelefoneEmpresa, Avalista1.medtCelular1,
                         Avalista1.medtCelular2, Avalista2.medtCelular1, Avalista2.medtCelular2})
        new ChecaTelefone(e, 11);
    for (QLineEdit* e : {medtTelefoneFixo, Avalista1.medtTelefoneFixo, Avalista2.medtTelefoneFixo})
        new ChecaTelefone(e, 10);
}

// ------------------------------------------------------------ customer type

void TVendaCliente::AplicaTipo(bool pf) {
    // Shows the pages that suit the customer type: a person has customer, address and guarantors,
    // a company has company and address. The address page is common to both and is never hidden
    // here.
    setCurrentIndex(0);
    setTabVisible(indexOf(tbsCliente), pf);
    setTabVisible(indexOf(tbsEmpresa), !pf);
    setTabVisible(indexOf(tbsAvalistas), pf);
    // Comes after the visibility changes, because hiding the current tab makes Qt choose another
    // one by itself.
    setCurrentWidget(pf ? tbsCliente : tbsEmpresa);
}

// The result tells whether the key is one of the four, not whether the page changed. F9 on a
// company returns true although the guarantors tab is hidden and the current page stays.
bool TVendaCliente::MostraPaginaDaTecla(int tecla) {
    QWidget* pagina = nullptr;
    switch (tecla) {
    case Qt::Key_F6: pagina = tbsCliente; break;
    case Qt::Key_F7: pagina = tbsEmpresa; break;
    case Qt::Key_F8: pagina = tbsEndereco; break;
    case Qt::Key_F9: pagina = tbsAvalistas; break;
    default: return false;
    }
    if (isTabVisible(indexOf(pagina))) setCurrentWidget(pagina);
    return true;
}

// Unlocking also empties both documents, ready for a new search; locking keeps their text, so the
// document of the customer shown remains visible. The keys and the other fields are not touched
// here.
void TVendaCliente::LiberaDocumento(bool editavel) {
    for (QLineEdit* e : {edtCPF, edtCNPJ}) {
        e->setReadOnly(!editavel);
        vendas::FundoEditavel(e, editavel);
        if (editavel) e->clear();
    }
}

// Keeps the flag and the label in step; setting flNegativada alone would leave the warning as it
// was.
void TVendaCliente::MostraNegativada(bool negativada) {
    flNegativada = negativada;
    lblNegativada->setVisible(negativada);
}

QString TVendaCliente::Email(bool pessoaFisica) const {
    return (pessoaFisica ? edtEmail : edtEmailPJ)->text().trimmed();
}

// ------------------------------------------------------------ finding people

void TVendaCliente::LimpaCamposPessoa() {
    // The keys are dropped together with the texts, so that Valida cannot accept a customer who is
    // no longer on screen. The CPF and CNPJ are left out because the search that calls this has
    // just read one of them, and the guarantors are a separate choice.
    idPessoa = 0;
    idLogradouro = 0;
    for (QLineEdit* e : {edtRG,
                         edtNome,
                         medtNascimento,
                         edtSexo,
                         edtEstadoCivil,
                         edtOcupacao,
                         edtNaturalidade,
                         medtCelular1,
                         medtCelular2,
                         medtTelefoneFixo,
                         edtEmail,
                         edtApelido,
                         edtPai,
                         edtMae,
                         edtEmpresa,
                         medtTelefoneEmpresa,
                         edtNomeFantasia,
                         edtRazaoSocial,
                         medtCelular1PJ,
                         medtCelular2PJ,
                         medtTelefoneFixoPJ,
                         edtEmailPJ,
                         edtLogradouro,
                         edtNumero,
                         edtComplemento,
                         edtBairro,
                         edtMunicipio,
                         edtCEP})
        e->clear();
    // The income goes back to a formatted zero with two decimals instead of blank, the same format
    // MontaDadosPessoa writes.
    edtRemuneracao->setText(regional::formatGrouped(0, 2));
}

void TVendaCliente::BuscaCPF() {
    // Searching is allowed only while a sale is being included. The callback is tested first
    // because it may not have been set, and calling it then would fail.
    if (!Incluindo || !Incluindo()) return;
    const QString cpf = TextoMascara(edtCPF);
    // An incomplete or invalid CPF ends here without a message and before the clearing, so the
    // data shown stays. VerificaCamposPF is what reports it to the user.
    if (cpf.size() != 11 || !TGeral::ValidaCPF(cpf)) return;
    // Clearing before the search matters when it finds nobody: otherwise the previous customer's
    // keys would stay behind the new CPF.
    LimpaCamposPessoa();
    // MIN settles duplicates by taking the lowest key: people 12 and 40 with the same CPF give 12.
    // An aggregate yields one row even without a match, with NULL in it, hence the isNull test.
    const QVariant id = Local->Volte(
            u"SELECT MIN(idPessoa) AS idPessoa FROM tbgPessoaFisica WHERE cdCPF = :cpf"_s,
            u"idPessoa"_s, Binds{{u"cpf"_s, cpf}});
    if (id.isNull()) {
        Local->MSG_OK(
                u"Cliente Não Identificado pelo CPF. Localize o na tela a seguir Ou realize um novo Cadastro!"_s);
        // idPessoa is 0 after the clearing, so the registration opens without a person to locate.
        AbreCadastroPessoa(true);
        return;
    }
    MontaDadosPessoa(id.toInt());
}

void TVendaCliente::BuscaCNPJ() {
    // Follows the same path as BuscaCPF, but runs on every edit: the first 13 digits leave at the
    // size test below, and the search happens once the 14th completes a valid CNPJ.
    if (!Incluindo || !Incluindo()) return;
    const QString cnpj = TextoMascara(edtCNPJ);
    if (cnpj.size() != 14 || !TGeral::ValidaCNPJ(cnpj)) return;
    LimpaCamposPessoa();
    const QVariant id = Local->Volte(
            u"SELECT MIN(idPessoa) AS idPessoa FROM tbgPessoaJuridica WHERE cdCNPJ = :cnpj"_s,
            u"idPessoa"_s, Binds{{u"cnpj"_s, cnpj}});
    // As in BuscaCPF, no match comes back as NULL from MIN, and the user is taken to the company
    // registration.
    if (id.isNull()) {
        Local->MSG_OK(
                u"Cliente Não Identificado pelo CNPJ. Localize o na tela a seguir Ou realize um novo Cadastro!"_s);
        AbreCadastroPessoa(false);
        return;
    }
    MontaDadosPessoa(id.toInt());
}

void TVendaCliente::AbreCadastroPessoa(bool fisica) {
    // Not modal: the registration hands the chosen person back to every open
    // sale window through IVendaPessoa and closes itself.
    TfrmCadPessoa* f = fisica ? static_cast<TfrmCadPessoa*>(new TfrmCadPessoaFisica)
                              : static_cast<TfrmCadPessoa*>(new TfrmCadPessoaJuridica);
    // The form is allocated on the heap because it stays open after this method returns, so
    // nothing here may assume that a person has already been chosen.
    f->Secundaria = true;
    f->flCadastroVenda = true;
    // With a customer already loaded, the registration is asked to go straight to that record.
    if (idPessoa > 0) {
        f->ChaveID = idPessoa;
        f->LocalizaID = true;
    }
    Local->MostraFormulario(f);
}

// Loads one stored person into the fields. If the key has no row, the fields and keys stay as they
// were, so the searches clear them beforehand.
void TVendaCliente::MontaDadosPessoa(int idPessoaChave) {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(SqlPessoa);
    q.ParamByName(u"id"_s).Value = idPessoaChave;
    Local->AbreConexao(q);
    if (!q.IsEmpty()) {
        auto campo = [&q](const char* nome) { return q.FieldByName(QLatin1String(nome)); };
        auto texto = [&](const char* nome) { return campo(nome).AsString().trimmed(); };
        // The stored type decides which page is filled, not the tab on view. The other page's
        // fields are not cleared here.
        if (campo("flPessoaFisica").AsBoolean()) {
            flNegativada = campo("flNegativada").AsBoolean();
            mostra(edtNome, texto("nmPessoa"));
            mostra(edtCPF, texto("cdCPF"));
            mostra(edtRG, texto("cdRG"));
            // A missing birth date becomes an empty field, which VerificaCamposPF later refuses.
            medtNascimento->setText(
                    campo("dtNascimento").IsNull()
                            ? QString()
                            : campo("dtNascimento").AsDateTime().toString(u"dd/MM/yyyy"_s));
            edtSexo->setText(campo("flMasculino").AsBoolean() ? u"MASCULINO"_s : u"FEMININO"_s);
            mostra(edtApelido, texto("dsApelido"));
            mostra(edtMae, texto("nmMae"));
            mostra(edtPai, texto("nmPai"));
            mostra(edtEmail, texto("dsEmail"));
            mostra(medtCelular1, texto("cdTelefoneC1"));
            mostra(medtCelular2, texto("cdTelefoneC2"));
            mostra(medtTelefoneFixo, texto("cdTelefoneFixo"));
            // City and state are joined only when there is a city, as in "Recife / PE"; otherwise
            // the field would show a lone separator.
            edtNaturalidade->setText(texto("nmCidadeNascimento").isEmpty()
                                             ? QString()
                                             : texto("nmCidadeNascimento") + u" / "_s +
                                                       texto("sgEstadoNascimento"));
            mostra(edtEstadoCivil, texto("dsEstadoCivil"));
            mostra(edtOcupacao, texto("dsProfissao"));
            edtRemuneracao->setText(
                    regional::formatGrouped(campo("vlRemuneracao").AsCurrency().toDouble(), 2));
        } else {
            // The flag belongs to natural persons, so a company resets it; without this the
            // warning of a person loaded earlier would remain.
            flNegativada = false;
            mostra(edtCNPJ, texto("cdCNPJ"));
            // nmPessoa is shared by both types: the person's name above, the trade name here.
            mostra(edtNomeFantasia, texto("nmPessoa"));
            mostra(edtRazaoSocial, texto("nmRazaoSocial"));
            mostra(edtEmailPJ, texto("dsEmail"));
            mostra(medtCelular1PJ, texto("cdTelefoneC1"));
            mostra(medtCelular2PJ, texto("cdTelefoneC2"));
            mostra(medtTelefoneFixoPJ, texto("cdTelefoneFixo"));
        }
        edtMunicipio->setText(texto("nmCidade").isEmpty()
                                      ? QString()
                                      : texto("nmCidade") + u" / "_s + texto("sgEstado"));
        mostra(edtBairro, texto("nmBairro"));
        mostra(edtLogradouro, texto("nmLogradouro"));
        mostra(edtCEP, texto("cdCEP"));
        mostra(edtNumero, texto("nnEndereco"));
        mostra(edtComplemento, texto("dsComplemento"));
        // The keys are set only when a row was read. Valida depends on them to know that the
        // customer and the street are registered ones.
        idLogradouro = campo("idLogradouro").AsInteger();
        idPessoa = campo("idPessoa").AsInteger();
    }
    // Outside the row test, so the label matches the flag even when no person was found.
    lblNegativada->setVisible(flNegativada);
}

// ------------------------------------------------------------------ checks

bool TVendaCliente::VerificaCamposPF() {
    // The checks run in screen order and stop at the first refusal, so the user sees one message
    // at a time. The rejected CPF is erased for retyping.
    if (!TGeral::ValidaCPF(TextoMascara(edtCPF))) {
        edtCPF->clear();
        return recusaCliente(u"CPF inválido!"_s, edtCPF);
    }
    if (edtNome->text().trimmed().isEmpty())
        return recusaCliente(u"Campo 'Nome' obrigatório!"_s, edtNome);
    // The date is read with text(), slashes included, because it is parsed as a date; the
    // documents and phones go through TextoMascara instead.
    if (!TGeral::ValidaData(medtNascimento->text(), true))
        return recusaCliente(u"Campo 'Nascimento' obrigatório!"_s, medtNascimento);
    QDateTime nascimento;
    // The parse result is not tested, since ValidaData has just accepted the same text. Keep the
    // two calls in this order.
    regional::parseDateTime(medtNascimento->text(), nascimento);
    // Ages from 18 to 122 pass: 17 stops at the first test below and 123 at the second.
    const int idade = Local->VerificaIdade(nascimento.date());
    if (idade <= 17) return recusaCliente(u"Idade deve ser superior a 18!"_s, medtNascimento);
    if (idade >= 123)
        return recusaCliente(u"Verifique se a idade é realmente superior a 122 anos!"_s,
                             medtNascimento);
    // One phone of any kind is enough. Only emptiness is tested here, as the number of digits is
    // checked when the field loses focus.
    if (TextoMascara(medtCelular1).isEmpty() && TextoMascara(medtCelular2).isEmpty() &&
        TextoMascara(medtTelefoneFixo).isEmpty())
        return recusaCliente(u"Informe ao menos um telefone para contato!"_s, medtCelular1);
    return true;
}

bool TVendaCliente::VerificaCamposPJ() {
    // The names are tested before the CNPJ, so a blank company page is refused for its trade name
    // first. The refusals here point to the CNPJ field, from which BuscaCNPJ can fill the names.
    if (edtNomeFantasia->text().trimmed().isEmpty())
        return recusaCliente(u"Campo 'Nome Fantasía' obrigatório!"_s, edtCNPJ);
    if (edtRazaoSocial->text().trimmed().isEmpty())
        return recusaCliente(u"Campo 'Razão Social' obrigatório!"_s, edtCNPJ);
    if (!TGeral::ValidaCNPJ(TextoMascara(edtCNPJ))) {
        edtCNPJ->clear();
        return recusaCliente(u"Campo 'CNPJ' obrigatório!"_s, edtCNPJ);
    }
    if (TextoMascara(medtCelular1PJ).isEmpty() && TextoMascara(medtCelular2PJ).isEmpty() &&
        TextoMascara(medtTelefoneFixoPJ).isEmpty())
        return recusaCliente(u"Informe ao menos um telefone para contato!"_s, edtCNPJ);
    return true;
}

// The page for the customer type is checked first, then what both types share. With all fields
// filled but idPessoa still 0, the sale is refused, because text alone does not identify a
// registered person.
bool TVendaCliente::Valida(bool pessoaFisica) {
    if (!(pessoaFisica ? VerificaCamposPF() : VerificaCamposPJ())) return false;
    if (idPessoa <= 0) return recusaCliente(u"Informe a Pessoa!"_s, edtLogradouro);
    if (idLogradouro <= 0) return recusaCliente(u"Informe o Logradouro!"_s, edtLogradouro);
    if (edtNumero->text().trimmed().isEmpty())
        return recusaCliente(u"Informe o número da residência!"_s, edtNumero);
    return true;
}

// -------------------------------------------------------------- guarantors

void TVendaCliente::MostraAvalista(Avalista& a, const QString& nome, const QString& cpf,
                                   const QString& c1, const QString& c2, const QString& fixo,
                                   const QString& endereco) {
    // Writes texts only; the guarantor's key is kept separately, so callers must set idAvalista1
    // or idAvalista2 themselves. Called with empty strings, it clears the group.
    a.bedtNome->setText(nome.trimmed());
    a.edtCPF->setText(cpf.trimmed());
    a.medtCelular1->setText(c1.trimmed());
    a.medtCelular2->setText(c2.trimmed());
    a.medtTelefoneFixo->setText(fixo.trimmed());
    a.edtEndereco->setText(endereco.trimmed());
}

void TVendaCliente::MontaAvalistas(int idVenda, int avalista1, int avalista2) {
    // The keys come from the caller and are kept even if the view returns no row.
    idAvalista1 = avalista1;
    idAvalista2 = avalista2;
    // Both groups are blanked before the early returns below, so a sale without guarantors does
    // not show those of the sale seen before.
    for (int n : {1, 2}) MostraAvalista(avalista(n), {}, {}, {}, {}, {}, {});
    if (avalista1 <= 0 && avalista2 <= 0) return;
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(u"SELECT * FROM vwAvalistaVenda WHERE idVenda = :v"_s);
    q.ParamByName(u"v"_s).Value = idVenda;
    Local->AbreConexao(q);
    if (q.IsEmpty()) return;
    for (int n : {1, 2}) {
        // Only a guarantor with a key is filled. With keys 0 and 45, the query still runs, group 1
        // stays blank and group 2 is written.
        if ((n == 1 ? avalista1 : avalista2) <= 0) continue;
        // The view holds both guarantors in one row, told apart by the column's final digit:
        // "nmAvalista" with n = 2 reads nmAvalista2.
        auto c = [&](const QString& nome) {
            return q.FieldByName(nome + QString::number(n)).AsString();
        };
        MostraAvalista(avalista(n), c(u"nmAvalista"_s), c(u"cdCPFAvalista"_s),
                       c(u"cdTelefoneC1Avalista"_s), c(u"cdTelefoneC2Avalista"_s),
                       c(u"cdTelefoneFixoAvalista"_s), c(u"EnderecoAvalista"_s));
    }
}

void TVendaCliente::LocalizaAvalista(int numero) {
    (numero == 1 ? idAvalista1 : idAvalista2) = 0;
    // Unlike AbreCadastroPessoa, this runs modally and the form is a local object, so the selected
    // row must be read before the method returns.
    TfrmCadPessoaFisica f;
    f.Secundaria = true;
    f.OcultarBarraSuperior();
    // Nothing is taken unless the dialog was confirmed with an open, non-empty query. Active is
    // tested before IsEmpty, so a closed query is not asked for rows.
    if (Local->ShowModal(f) != mrOk || !f.QRY->Active() || f.QRY->IsEmpty()) return;
    auto c = [&f](const char* nome) {
        return f.QRY->FieldByName(QLatin1String(nome)).AsString().trimmed();
    };
    (numero == 1 ? idAvalista1 : idAvalista2) = f.QRY->FieldByName(u"idPessoa"_s).AsInteger();
    // The address is put together as one line, such as "Rua A, 10 | Recife-PE".
    MostraAvalista(avalista(numero), c("nmPessoa"), c("cdCPF"), c("cdTelefoneC1"),
                   c("cdTelefoneC2"), c("cdTelefoneFixo"),
                   c("nmLogradouro") + u", "_s + c("nnEndereco") + u" | "_s + c("nmCidade") +
                           u"-"_s + c("sgEstado"));
}

// Any answer but yes leaves the guarantor as it is. Otherwise the key and the texts are cleared
// together, in memory and on screen only; nothing is written to the database here.
void TVendaCliente::LimpaAvalista(int numero) {
    if (Local->MSG_SIM_NAO(u"Tem certeza que deseja remover os dados do Avalista ?"_s) != mrYes)
        return;
    (numero == 1 ? idAvalista1 : idAvalista2) = 0;
    MostraAvalista(avalista(numero), {}, {}, {}, {}, {}, {});
}
