/*
 * Holds the two parties of a note, the emitting store and a recipient that is either a company or
 * a person, on three tabs that fill themselves from the database. Enter on a tab's code box, or
 * its search button, ends in a load that runs one query, stores the party's ids and document
 * number and copies the row into read-only boxes. The loads share the single query m_qry, so a
 * load closes whatever the one before left open. Both kinds of recipient write the same
 * idDestinatario and cdCNPJD, and flPessoaFisica tells which kind they belong to. Signals announce
 * a new emitter, the recipient's tax regime and a recipient picked by the user. Informadas and
 * Valida check the stored ids, where 0 means no party.
 */
#include "NotaFiscalPartes.h"
#include "NotaFiscalCabecalho.h"
#include "ufrmLocalizaEmpresa.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/RadioGroup.h"
#include "registrations/ufrmCadLoja.h"
#include "registrations/ufrmCadPessoaFisica.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <functional>

namespace {

// The columns every party tab shows, read from vwPessoaJuridicaNFe (PJ).
const QString ColunasEmpresa =
        QStringLiteral("PJ.idPessoaJuridica, PJ.nmRazaoSocial, PJ.cdCNPJ, PJ.idLogradouro, "
                       "PJ.nmLogradouro, PJ.nnEndereco, PJ.idBairro, "
                       "PJ.nmBairro, PJ.idCidade, PJ.cdCidade, PJ.nmCidade, PJ.idEstado, "
                       "PJ.cdEstado, PJ.sgEstado, PJ.cdCEP, PJ.dsComplemento, "
                       "PJ.cdIE, PJ.cdCRT, PJ.idTipoContribuinteICMS, PJ.dsTipoContribuinteICMS");

// A party code is digits only: anything else finds nothing (and never
// reaches the query).
bool codigoParteValido(const QString& codigo) {
    // Eighteen digits is the longest code sure to fit the 64-bit number it is converted to for the
    // query: 999999999999999999 is below the limit of 9223372036854775807, while a nineteen-digit
    // code could overflow and make toLongLong return 0.
    if (codigo.isEmpty() || codigo.size() > 18) return false;
    for (QChar c : codigo)
        if (!c.isDigit()) return false;
    return true;
}

// Brings a postal code to the eight digits that the 99999-999 mask expects, filling with zeros, so
// a code stored as a shorter number does not leave gaps in the masked box.
QString cepOitoDigitos(const QString& c) {
    return TGeral::CompletaString(c.trimmed(), 8, QLatin1Char('0'), false);
}

// Builds a box that is filled by code alone. Read-only stops typing but not setText or clear, and
// the user can still select and copy the text.
QLineEdit* leituraParte(QWidget* pai, const QString& nome, const QString& dica) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setToolTip(dica);
    e->setReadOnly(true);
    return e;
}

} // namespace

// The order matters: rgTipoDestinatario must exist before the company tab that lays it out, and
// liga comes last because it connects and filters widgets the montaEmpresa and montaPessoa calls
// create. The query is a child of this widget and is destroyed with it.
TNotaFiscalPartes::TNotaFiscalPartes(TfrmSimples& form, QWidget* parent)
    : QTabWidget(parent), m_form(form), m_qry(new db::Query(DM->ADOConnection1, this)) {
    setObjectName(QStringLiteral("pgcPartes"));
    tbsEmitente = montaEmpresa(Emitente, "Emitente", nullptr);
    tbsEmitente->setObjectName(QStringLiteral("tbsEmitente"));
    rgTipoDestinatario = new RadioGroup(QStringLiteral("TIPO DESTINATÁRIO"), this);
    rgTipoDestinatario->setObjectName(QStringLiteral("rgTipoDestinatario"));
    rgTipoDestinatario->setItems(
            {QStringLiteral("LOJA"), QStringLiteral("CLIENTE"), QStringLiteral("FORNECEDOR")});
    rgTipoDestinatario->setColumns(3);
    // Set before liga connects the group's signal, so this first selection does not run the
    // handler, which would touch boxes that are not built yet.
    rgTipoDestinatario->setItemIndex(0);
    tbsDestinoPJ = montaEmpresa(DestinoPJ, "DestinoPJ", rgTipoDestinatario);
    tbsDestinoPJ->setObjectName(QStringLiteral("tbsDestinoPJ"));
    tbsDestinoPF = montaPessoa();
    // The pages are created without a parent; addTab puts them inside the tab widget, which then
    // owns them.
    addTab(tbsEmitente, QStringLiteral("Emitente"));
    addTab(tbsDestinoPJ, QStringLiteral("Destino PJ"));
    addTab(tbsDestinoPF, QStringLiteral("Destino PF"));
    liga();
}

TNotaFiscalPartes::~TNotaFiscalPartes() = default;

// Must run once, after all three tabs are built, since it reads their button and code box
// pointers.
void TNotaFiscalPartes::liga() {
    m_form.Liga(Emitente.btnCodigo, &QToolButton::clicked, [this] { btnEmitenteClick(); });
    m_form.Liga(DestinoPJ.btnCodigo, &QToolButton::clicked, [this] { btnDestinoPJClick(); });
    m_form.Liga(DestinoPF.btnCodigo, &QToolButton::clicked, [this] { btnDestinoPFClick(); });
    // A code means something different in each recipient type, as CarregaDestinatarioPJ looks it
    // up in another table for each, so a change of type empties the page along with the code. Code
    // that sets the type together with a party blocks this signal.
    connect(rgTipoDestinatario, &RadioGroup::itemIndexChanged, this, [this] {
        limpaEmpresa(DestinoPJ, true);
        edtContribuinte->clear();
    });
    // These same three pointers are what eventFilter compares with; a further code box needs an
    // entry here and a branch there.
    for (QLineEdit* e : {Emitente.edtCodigo, DestinoPJ.edtCodigo, DestinoPF.edtCodigo}) {
        e->setProperty("EnterAsTab", false);
        e->installEventFilter(this);
    }
}

// Enter on a party's code brings the party (the filter is the code's own: Enter never moves on from it).
bool TNotaFiscalPartes::eventFilter(QObject* watched, QEvent* event) {
    // The cast is valid for key presses alone, so other events leave tecla null and go to the base
    // class.
    const auto* tecla =
            event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
    // Key_Return is the main key and Key_Enter the one on the numeric keypad; both count.
    if (!tecla || (tecla->key() != Qt::Key_Return && tecla->key() != Qt::Key_Enter))
        return QTabWidget::eventFilter(watched, event);
    std::function<void()> acao;
    if (watched == Emitente.edtCodigo)
        acao = [this] { edtEmitenteEnter(); };
    else if (watched == DestinoPJ.edtCodigo)
        acao = [this] { edtDestinoPJEnter(); };
    else if (watched == DestinoPF.edtCodigo)
        acao = [this] { edtDestinoPFEnter(); };
    // An empty function means the key came from a widget that is not one of the code boxes, so the
    // base class decides.
    if (!acao) return QTabWidget::eventFilter(watched, event);
    // The load goes through the form's Evento rather than being called directly. The key is
    // consumed afterwards whether or not a party was found.
    m_form.Evento(acao);
    return true;
}

// Returns to the state with no parties, where the zero ids make Informadas and Valida refuse. The
// recipient type and flPessoaFisica keep their last values; Valida looks at flPessoaFisica after
// it has seen a non-zero idDestinatario, and a recipient load sets both.
void TNotaFiscalPartes::Limpa() {
    idLojaO = 0;
    idEmitente = 0;
    idDestinatario = 0;
    cdCNPJO.clear();
    cdCNPJD.clear();
    limpaEmpresa(Emitente, true);
    limpaEmpresa(DestinoPJ, true);
    // This box is a member of the widget and not of CamposEmpresa, so limpaEmpresa does not reach
    // it and each caller that empties the company recipient clears it too.
    edtContribuinte->clear();
    limpaPessoa(true);
}

// Shows the parties of an existing note by writing their codes and calling the loads directly.
// Skipping the Enter handlers means that DestinatarioEscolhido is not emitted and the focus is not
// moved, though EmitenteMudou and RegimeDestinatario still are. tipoDestino follows the order of
// the radio group, 0 LOJA, 1 CLIENTE, 2 FORNECEDOR, and is ignored for a person.
void TNotaFiscalPartes::Mostra(const QString& cdLoja, const QString& cdDestino, int tipoDestino,
                               bool pessoaFisica) {
    setCurrentWidget(tbsEmitente);
    Emitente.edtCodigo->setText(cdLoja);
    CarregaEmitente();
    if (pessoaFisica) {
        setCurrentWidget(tbsDestinoPF);
        DestinoPF.edtCodigo->setText(cdDestino);
        CarregaDestinatarioPF();
        return;
    }
    {
        // Keeps the type change from running the handler that empties the company page. The type
        // has to be set before the load, which picks its query by it.
        const QSignalBlocker b(rgTipoDestinatario);
        rgTipoDestinatario->setItemIndex(tipoDestino);
    }
    setCurrentWidget(tbsDestinoPJ);
    DestinoPJ.edtCodigo->setText(cdDestino);
    CarregaDestinatarioPJ();
}

// The product needs the parties first: its stock is the emitter's, the
// recipient decides nothing of it but the note must have one.
bool TNotaFiscalPartes::Informadas() {
    if (idEmitente == 0) {
        Local->MSG_OK(QStringLiteral("Informe a loja emitente!"));
        setCurrentWidget(tbsEmitente);
        return false;
    }
    if (idDestinatario == 0) {
        Local->MSG_OK(QStringLiteral("Informe o destinatário!"));
        setCurrentWidget(tbsDestinoPJ);
        return false;
    }
    return true;
}

// Stops at the first failed check, shows its message and returns false. The presence checks come
// first because the later ones read boxes that a load fills, and flPessoaFisica selects which page
// they read.
bool TNotaFiscalPartes::Valida() {
    // The field passed along is a code box even when the postal code or CPF is at fault: those
    // boxes are read-only, so the way to change them is to load the party again.
    auto recusa = [](const QString& texto, QWidget* campo) {
        RecusaCampo(texto, campo);
        return false;
    };
    if (idEmitente == 0)
        return recusa(QStringLiteral("Informe a empresa emitente da nota!"), Emitente.edtCodigo);
    if (idDestinatario == 0)
        return recusa(QStringLiteral("Informe o destinatário da nota!"), DestinoPJ.edtCodigo);
    if (!flPessoaFisica && !Local->VerificarCEP(DestinoPJ.edtCEP->text(), false))
        return recusa(QStringLiteral("Verifique o CEP do destinatário!"), DestinoPJ.edtCodigo);
    // The masked box returns its text with punctuation, so it is reduced to digits first:
    // 111.222.333-44 becomes 11122233344.
    if (flPessoaFisica && !TGeral::ValidaCPF(TGeral::RetornaNumeros(DestinoPF.edtCPF->text())))
        return recusa(QStringLiteral("Verifique o CPF do destinatário!"), DestinoPF.edtCodigo);
    if (flPessoaFisica && !Local->VerificarCEP(DestinoPF.edtCEP->text(), false))
        return recusa(QStringLiteral("Verifique o CEP do destinatário!"), DestinoPF.edtCodigo);
    return true;
}

// ------------------------------------------------------------------ layout

QWidget* TNotaFiscalPartes::montaEmpresa(CamposEmpresa& c, const char* prefixo, QWidget* extra) {
    auto* w = new QWidget;
    const QString p = QLatin1String(prefixo);
    c.edtCodigo = new QLineEdit(w);
    c.edtCodigo->setObjectName(QStringLiteral("edtCodigo") + p);
    c.edtCodigo->setToolTip(QStringLiteral("Código"));
    SomenteDigitos(c.edtCodigo);
    c.btnCodigo = NovoBotao(w, "btnCodigo", QStringLiteral("Localizar"), QStringLiteral("..."));
    // Replaces the plain name given at creation, which would otherwise be the same on both company
    // pages.
    c.btnCodigo->setObjectName(QStringLiteral("btnCodigo") + p);
    c.edtIE = leituraParte(w, QStringLiteral("edtIE") + p, QStringLiteral("Insc.Est."));
    c.edtCodCidade =
            leituraParte(w, QStringLiteral("edtCodCidade") + p, QStringLiteral("Cód. Cidade "));
    c.edtCNPJ = leituraParte(w, QStringLiteral("edtCNPJ") + p, QStringLiteral("CNPJ"));
    ui::setEditMask(c.edtCNPJ, TGeral::MascaraCNPJ);
    c.edtFantasia =
            leituraParte(w, QStringLiteral("edtFantasia") + p, QStringLiteral("Nome Fantasia"));
    c.edtRazao = leituraParte(w, QStringLiteral("edtRazao") + p, QStringLiteral("Razão Social"));
    c.edtLogradouro =
            leituraParte(w, QStringLiteral("edtLogradouro") + p, QStringLiteral("Logradouro"));
    c.edtNumero = leituraParte(w, QStringLiteral("edtNumero") + p, QStringLiteral("Número"));
    c.edtComplemento =
            leituraParte(w, QStringLiteral("edtComplemento") + p, QStringLiteral("Complemento"));
    c.edtMunicipio =
            leituraParte(w, QStringLiteral("edtMunicipio") + p, QStringLiteral("Município"));
    c.edtUF = leituraParte(w, QStringLiteral("edtUF") + p, QStringLiteral("UF"));
    c.edtBairro = leituraParte(w, QStringLiteral("edtBairro") + p, QStringLiteral("Bairro"));
    c.edtCEP = leituraParte(w, QStringLiteral("edtCEP") + p, QStringLiteral("CEP"));
    // Qt adds the dash itself: the text 01310100 is shown, and read back by text(), as 01310-100.
    c.edtCEP->setInputMask(QStringLiteral("99999-999;_"));
    c.edtCodUF = leituraParte(w, QStringLiteral("edtCodUF") + p, QStringLiteral("Cód. UF "));
    auto* g = new QGridLayout(w);
    // Lines of fields are two grid rows apart. Without extra they start at rows 0, 2, 4, 6 and 8
    // and the stretch is on row 10; with extra all of them move down by one, to 1, 3, 5, 7 and 9,
    // with the stretch on row 11.
    int linha = 0;
    if (extra) {
        g->addWidget(extra, linha, 0, 1, 4);
        linha += 1;
    }
    Celula(g, linha, 0, QStringLiteral("Código"), ComBotao(c.edtCodigo, c.btnCodigo));
    Celula(g, linha, 1, QStringLiteral("Insc.Est."), c.edtIE);
    Celula(g, linha, 2, QStringLiteral("Cód. Cidade "), c.edtCodCidade);
    Celula(g, linha, 3, QStringLiteral("CNPJ"), c.edtCNPJ);
    Celula(g, linha + 2, 0, QStringLiteral("Nome Fantasia"), c.edtFantasia, 2);
    Celula(g, linha + 2, 2, QStringLiteral("Razão Social"), c.edtRazao, 2);
    Celula(g, linha + 4, 0, QStringLiteral("Logradouro"), c.edtLogradouro, 2);
    Celula(g, linha + 4, 2, QStringLiteral("Número"), c.edtNumero);
    Celula(g, linha + 4, 3, QStringLiteral("Complemento"), c.edtComplemento);
    Celula(g, linha + 6, 0, QStringLiteral("Município"), c.edtMunicipio);
    Celula(g, linha + 6, 1, QStringLiteral("UF"), c.edtUF);
    Celula(g, linha + 6, 2, QStringLiteral("Bairro"), c.edtBairro);
    Celula(g, linha + 6, 3, QStringLiteral("CEP"), c.edtCEP);
    Celula(g, linha + 8, 0, QStringLiteral("Cód. UF "), c.edtCodUF);
    if (extra) {
        edtContribuinte = leituraParte(w, QStringLiteral("edtContribuinte"),
                                       QStringLiteral("Contribuinte de ICMS?"));
        Celula(g, linha + 8, 1, QStringLiteral("Contribuinte de ICMS?"), edtContribuinte, 3);
    }
    // The empty row below the fields takes the spare height, so the fields stay together at the
    // top.
    g->setRowStretch(linha + 10, 1);
    return w;
}

// The person page has its own fields, such as name, birthday and CPF, and so does not use
// montaEmpresa. Names that also occur on the company pages carry the suffix PF here.
QWidget* TNotaFiscalPartes::montaPessoa() {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("tbsDestinoPF"));
    CamposPessoa& c = DestinoPF;
    c.edtCodigo = new QLineEdit(w);
    c.edtCodigo->setObjectName(QStringLiteral("edtCodigoDestinoPF"));
    c.edtCodigo->setToolTip(QStringLiteral("Código"));
    SomenteDigitos(c.edtCodigo);
    c.btnCodigo =
            NovoBotao(w, "btnCodigoDestinoPF", QStringLiteral("Localizar"), QStringLiteral("..."));
    c.edtAniversario =
            leituraParte(w, QStringLiteral("edtAniversario"), QStringLiteral("Aniversário"));
    c.edtCodCidade =
            leituraParte(w, QStringLiteral("edtCodCidadePF"), QStringLiteral("Cód. Cidade "));
    c.edtCPF = leituraParte(w, QStringLiteral("edtCPF"), QStringLiteral("CPF"));
    c.edtCPF->setInputMask(QStringLiteral("999.999.999-99;_"));
    c.edtNome = leituraParte(w, QStringLiteral("edtNome"), QStringLiteral("Nome"));
    c.edtLogradouro =
            leituraParte(w, QStringLiteral("edtLogradouroPF"), QStringLiteral("Logradouro"));
    c.edtNumero = leituraParte(w, QStringLiteral("edtNumeroPF"), QStringLiteral("Número"));
    c.edtComplemento =
            leituraParte(w, QStringLiteral("edtComplementoPF"), QStringLiteral("Complemento"));
    c.edtMunicipio = leituraParte(w, QStringLiteral("edtMunicipioPF"), QStringLiteral("Município"));
    c.edtCodUF = leituraParte(w, QStringLiteral("edtCodUFPF"), QStringLiteral("Cód. UF "));
    c.edtUF = leituraParte(w, QStringLiteral("edtUFPF"), QStringLiteral("UF"));
    c.edtBairro = leituraParte(w, QStringLiteral("edtBairroPF"), QStringLiteral("Bairro"));
    c.edtCEP = leituraParte(w, QStringLiteral("edtCEPPF"), QStringLiteral("CEP"));
    c.edtCEP->setInputMask(QStringLiteral("99999-999;_"));
    auto* g = new QGridLayout(w);
    Celula(g, 0, 0, QStringLiteral("Código"), ComBotao(c.edtCodigo, c.btnCodigo));
    Celula(g, 0, 1, QStringLiteral("Aniversário"), c.edtAniversario);
    Celula(g, 0, 2, QStringLiteral("Cód. Cidade "), c.edtCodCidade);
    Celula(g, 0, 3, QStringLiteral("CPF"), c.edtCPF);
    Celula(g, 2, 0, QStringLiteral("Nome"), c.edtNome, 4);
    Celula(g, 4, 0, QStringLiteral("Logradouro"), c.edtLogradouro, 2);
    Celula(g, 4, 2, QStringLiteral("Número"), c.edtNumero);
    Celula(g, 4, 3, QStringLiteral("Complemento"), c.edtComplemento);
    Celula(g, 6, 0, QStringLiteral("Município"), c.edtMunicipio);
    Celula(g, 6, 1, QStringLiteral("Cód. UF "), c.edtCodUF);
    Celula(g, 6, 2, QStringLiteral("UF"), c.edtUF);
    Celula(g, 6, 3, QStringLiteral("Bairro"), c.edtBairro);
    Celula(g, 8, 0, QStringLiteral("CEP"), c.edtCEP);
    g->setRowStretch(10, 1);
    return w;
}

// Empties the boxes of a company page but not the stored ids. comCodigo false keeps the code as
// typed, so that after a failed search the user can correct it; comCNPJ decides the CNPJ box
// separately.
void TNotaFiscalPartes::limpaEmpresa(CamposEmpresa& c, bool comCodigo, bool comCNPJ) {
    for (QLineEdit* e :
         {c.edtIE, c.edtCodCidade, c.edtFantasia, c.edtRazao, c.edtLogradouro, c.edtNumero,
          c.edtComplemento, c.edtMunicipio, c.edtUF, c.edtBairro, c.edtCEP, c.edtCodUF})
        e->clear();
    if (comCNPJ) c.edtCNPJ->clear();
    if (comCodigo) c.edtCodigo->clear();
}

// Works like limpaEmpresa for the person page, except that the CPF is always cleared.
void TNotaFiscalPartes::limpaPessoa(bool comCodigo) {
    CamposPessoa& c = DestinoPF;
    for (QLineEdit* e :
         {c.edtAniversario, c.edtCodCidade, c.edtCPF, c.edtNome, c.edtLogradouro, c.edtNumero,
          c.edtComplemento, c.edtMunicipio, c.edtCodUF, c.edtUF, c.edtBairro, c.edtCEP})
        e->clear();
    if (comCodigo) c.edtCodigo->clear();
}

// Copies the current row of q into the page, so q must be open on a row. The emitter query and the
// three recipient queries differ in their tables but must all deliver CD and nmFantasia under
// these aliases.
void TNotaFiscalPartes::mostraEmpresa(CamposEmpresa& c, db::Query& q) {
    auto campo = [&q](const char* nome) {
        return q.FieldByName(QLatin1String(nome)).AsString().trimmed();
    };
    // Replaces the typed code with the stored one; the search goes by number, so a typed 007 finds
    // code 7.
    c.edtCodigo->setText(campo("CD"));
    c.edtCNPJ->setText(campo("cdCNPJ"));
    c.edtIE->setText(campo("cdIE"));
    c.edtRazao->setText(campo("nmRazaoSocial"));
    c.edtFantasia->setText(campo("nmFantasia"));
    c.edtLogradouro->setText(campo("nmLogradouro"));
    c.edtNumero->setText(campo("nnEndereco"));
    c.edtComplemento->setText(campo("dsComplemento"));
    c.edtBairro->setText(campo("nmBairro"));
    c.edtCEP->setText(cepOitoDigitos(campo("cdCEP")));
    c.edtCodCidade->setText(campo("cdCidade"));
    c.edtCodUF->setText(campo("cdEstado"));
    c.edtMunicipio->setText(campo("nmCidade"));
    c.edtUF->setText(campo("sgEstado"));
}

// ------------------------------------------------------------------ emitter

bool TNotaFiscalPartes::CarregaEmitente() {
    const QString codigo = Emitente.edtCodigo->text().trimmed();
    if (!codigoParteValido(codigo)) return false;
    m_qry->Close();
    m_qry->Parameters.Clear();
    m_qry->SQL.setText(QStringLiteral("SELECT ") + ColunasEmpresa +
                       QStringLiteral(", L.aliqICMS, L.nmLoja AS nmFantasia, L.idLoja AS ID, "
                                      "L.cdLoja AS CD, 'LOJA' AS Tipo "
                                      "FROM vwLoja L INNER JOIN vwPessoaJuridicaNFe PJ ON "
                                      "PJ.idPessoaJuridica = L.idPessoaJuridica "
                                      "WHERE L.cdLoja = :cd"));
    m_qry->ParamByName(QStringLiteral("cd")).Value = codigo.toLongLong();
    Local->AbreConexao(*m_qry);
    if (m_qry->IsEmpty()) return false;
    idEmitente = m_qry->FieldByName(QStringLiteral("idPessoaJuridica")).AsInteger();
    idLojaO = m_qry->FieldByName(QStringLiteral("ID")).AsInteger();
    // Taken from the row and not from edtCNPJ, whose text carries the mask.
    cdCNPJO = m_qry->FieldByName(QStringLiteral("cdCNPJ")).AsString().trimmed();
    mostraEmpresa(Emitente, *m_qry);
    // Items are stock rows of the emitting store: another store drops them.
    emit EmitenteMudou();
    return true;
}

// After a successful load the focus goes on to the company recipient's code, the next thing to
// fill in; after a failed one the typed code stays for correction.
void TNotaFiscalPartes::edtEmitenteEnter() {
    if (CarregaEmitente()) {
        setCurrentWidget(tbsDestinoPJ);
        DestinoPJ.edtCodigo->setFocus();
    } else {
        limpaEmpresa(Emitente, false);
    }
}

void TNotaFiscalPartes::btnEmitenteClick() {
    // The registration form lives until the end of this method, so its query can still be read
    // after the choice. The chosen code then takes the same path as a typed one.
    TfrmCadLoja form(&m_form);
    if (!nfe::EscolheNoCadastro(form, true)) return;
    Emitente.edtCodigo->setText(
            form.QRY->FieldByName(QStringLiteral("cdLoja")).AsString().trimmed());
    edtEmitenteEnter();
}

// ------------------------------------------------------------------ recipients

bool TNotaFiscalPartes::CarregaDestinatarioPJ() {
    const QString codigo = TGeral::RetornaNumeros(DestinoPJ.edtCodigo->text().trimmed());
    if (!codigoParteValido(codigo)) return false;
    QString sql = QStringLiteral("SELECT ") + ColunasEmpresa;
    // The cases follow the order of the items given to rgTipoDestinatario in the constructor, so
    // reordering those items means reordering these. Each branch completes the same select list,
    // and ID is 0 where the recipient is not a store.
    switch (rgTipoDestinatario->ItemIndex()) {
    case 0:
        sql += QStringLiteral(", L.nmLoja AS nmFantasia, L.idLoja AS ID, L.cdLoja AS CD, 'LOJA' AS "
                              "Tipo FROM vwLoja L "
                              "INNER JOIN vwPessoaJuridicaNFe PJ ON PJ.idPessoaJuridica = "
                              "L.idPessoaJuridica WHERE L.cdLoja = :cd");
        break;
    case 1:
        sql += QStringLiteral(", PJ.nmFantasia, 0 AS ID, PJ.cdPessoa AS CD, 'CLIENTE' AS Tipo FROM "
                              "vwPessoaJuridicaNFe PJ "
                              "WHERE PJ.cdPessoa = :cd");
        break;
    // Index 2, FORNECEDOR, lands here, and so would any index other than 0 and 1.
    default:
        sql += QStringLiteral(", PJ.nmFantasia, 0 AS ID, F.cdFornecedor AS CD, 'FORNECEDOR' AS "
                              "Tipo FROM estFornecedor F "
                              "INNER JOIN vwPessoaJuridicaNFe PJ ON PJ.idPessoaJuridica = "
                              "F.idPessoa WHERE F.cdFornecedor = :cd");
        break;
    }
    m_qry->Close();
    m_qry->Parameters.Clear();
    m_qry->SQL.setText(sql);
    m_qry->ParamByName(QStringLiteral("cd")).Value = codigo.toLongLong();
    Local->AbreConexao(*m_qry);
    if (m_qry->IsEmpty()) return false;
    idDestinatario = m_qry->FieldByName(QStringLiteral("idPessoaJuridica")).AsInteger();
    cdCNPJD = m_qry->FieldByName(QStringLiteral("cdCNPJ")).AsString().trimmed();
    // The row is still being read after this signal, so a slot must not start another load: that
    // would reopen m_qry before the page below is filled.
    emit RegimeDestinatario(m_qry->FieldByName(QStringLiteral("cdCRT")).AsInteger());
    flPessoaFisica = false;
    mostraEmpresa(DestinoPJ, *m_qry);
    edtContribuinte->setText(
            m_qry->FieldByName(QStringLiteral("dsTipoContribuinteICMS")).AsString().trimmed());
    return true;
}

// Clearing the person page, code included, leaves a single recipient on screen.
// DestinatarioEscolhido comes last, when ids and both pages are up to date.
void TNotaFiscalPartes::edtDestinoPJEnter() {
    if (CarregaDestinatarioPJ()) {
        limpaPessoa(true);
        emit DestinatarioEscolhido();
    } else {
        limpaEmpresa(DestinoPJ, false);
        edtContribuinte->clear();
    }
}

void TNotaFiscalPartes::btnDestinoPJClick() {
    TfrmLocalizaEmpresa dlg(&m_form);
    if (Local->ShowModal(dlg) != mrOk) return;
    // The dialog can be accepted with its query closed or empty. The code then becomes empty, the
    // load refuses it and the page is cleared.
    const bool temLinha = dlg.qry->Active() && !dlg.qry->IsEmpty();
    {
        // The type and the code belong together, so the type is set first and silently, without
        // the handler that empties the page. nnTipo uses the numbering of the radio group.
        const QSignalBlocker b(rgTipoDestinatario);
        rgTipoDestinatario->setItemIndex(
                temLinha ? dlg.qry->FieldByName(QStringLiteral("nnTipo")).AsInteger() : 0);
    }
    DestinoPJ.edtCodigo->setText(
            temLinha ? dlg.qry->FieldByName(QStringLiteral("CD")).AsString().trimmed() : QString());
    edtDestinoPJEnter();
}

// Loads a person into the same idDestinatario and cdCNPJD that a company uses, so cdCNPJD holds a
// CPF here. The left joins let a person without an address be found, with empty address columns.
// The state code shown is idEstado, which the query returns under the alias cdEstado.
bool TNotaFiscalPartes::CarregaDestinatarioPF() {
    const QString codigo = DestinoPF.edtCodigo->text().trimmed();
    if (!codigoParteValido(codigo)) return false;
    m_qry->Close();
    m_qry->Parameters.Clear();
    m_qry->SQL.setText(QStringLiteral(
            "SELECT P.idPessoa, P.cdPessoa, P.nmPessoa, P.dtNascimento, P.cdCPFCNPJ, "
            "E.idLogradouro, E.nmLogradouro, P.nnEndereco, "
            "P.dsComplemento, E.idBairro, E.nmBairro, E.idCidade, C.cdCidade, E.nmCidade, "
            "E.idEstado, E.idEstado AS cdEstado, "
            "E.sgEstado, E.cdCEP, P.cdIE FROM vwPessoa P LEFT JOIN vwEndereco E ON E.idLogradouro "
            "= P.idLogradouro "
            "LEFT JOIN tbgCidade C ON C.idCidade = E.idCidade WHERE P.cdPessoa = :cd"));
    m_qry->ParamByName(QStringLiteral("cd")).Value = codigo.toLongLong();
    Local->AbreConexao(*m_qry);
    if (m_qry->IsEmpty()) return false;
    auto campo = [this](const char* nome) {
        return m_qry->FieldByName(QLatin1String(nome)).AsString().trimmed();
    };
    idDestinatario = m_qry->FieldByName(QStringLiteral("idPessoa")).AsInteger();
    cdCNPJD = campo("cdCPFCNPJ");
    // The person query has no cdCRT column to pass on, so a fixed 4 is sent in its place.
    emit RegimeDestinatario(4);
    flPessoaFisica = true;
    const QDateTime nascimento = m_qry->FieldByName(QStringLiteral("dtNascimento")).AsDateTime();
    DestinoPF.edtCodigo->setText(campo("cdPessoa"));
    DestinoPF.edtNome->setText(campo("nmPessoa"));
    // Without a valid birth date the box shows N/C instead of an empty date.
    DestinoPF.edtAniversario->setText(nascimento.isValid()
                                              ? nascimento.toString(QStringLiteral("dd/MM/yyyy"))
                                              : QStringLiteral("N/C"));
    DestinoPF.edtCPF->setText(campo("cdCPFCNPJ"));
    DestinoPF.edtLogradouro->setText(campo("nmLogradouro"));
    DestinoPF.edtNumero->setText(campo("nnEndereco"));
    DestinoPF.edtComplemento->setText(campo("dsComplemento"));
    DestinoPF.edtBairro->setText(campo("nmBairro"));
    DestinoPF.edtCodCidade->setText(campo("cdCidade"));
    DestinoPF.edtMunicipio->setText(campo("nmCidade"));
    DestinoPF.edtCodUF->setText(campo("cdEstado"));
    DestinoPF.edtUF->setText(campo("sgEstado"));
    DestinoPF.edtCEP->setText(cepOitoDigitos(campo("cdCEP")));
    return true;
}

// Mirrors edtDestinoPJEnter: a person found empties the company page, edtContribuinte included,
// and a failed search keeps the typed code.
void TNotaFiscalPartes::edtDestinoPFEnter() {
    if (CarregaDestinatarioPF()) {
        limpaEmpresa(DestinoPJ, true);
        edtContribuinte->clear();
        emit DestinatarioEscolhido();
    } else {
        limpaPessoa(false);
    }
}

void TNotaFiscalPartes::btnDestinoPFClick() {
    TfrmCadPessoaFisica form(&m_form);
    if (!nfe::EscolheNoCadastro(form, false)) return;
    // Reads the row chosen in the registration form while that form still exists, then loads the
    // person through the Enter path, so the company page is cleared and the signal is emitted in
    // the same way.
    DestinoPF.edtCodigo->setText(
            form.QRY->FieldByName(QStringLiteral("cdPessoa")).AsString().trimmed());
    edtDestinoPFEnter();
}
