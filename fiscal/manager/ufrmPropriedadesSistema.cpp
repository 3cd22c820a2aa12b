/*
 * Edits one settings row through two tabs, server addresses and company data. FormShow loads the
 * row and hands its company key to CarregaEmpresa, which fills the second tab; the search button
 * in that tab feeds the same method with another key. Only btnOKClick writes, and ChaveID decides
 * whether it inserts or updates. FormShow and CarregaEmpresa share the query object qry, so each
 * closes it and clears its parameters before setting new SQL.
 */
#include "ufrmPropriedadesSistema.h"
#include "ServicosManager.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/TButtonedEdit.h"
#include "registrations/ufrmCadPessoaJuridica.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The ports the manager documents: 8083 for the workstation's agent, 8081
// for the cloud. The window shows them until a stored row says otherwise.

const QString MascaraCNPJ = TGeral::MascaraCNPJ;

// Both port fields are made here so that they keep the same input limit. The value passed in is
// only a starting point, which FormShow overwrites when it finds a stored row.
TIntegerEdt* NovaPorta(QWidget* pai, const char* nome, int valor) {
    auto* e = NovoCampo<TIntegerEdt>(pai, nome, QStringLiteral("Porta"));
    e->setMaxDigitado(5);
    e->setValor(valor);
    return e;
}

} // namespace

TfrmPropriedadesSistema::TfrmPropriedadesSistema(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmPropriedadesSistema"));
    setWindowTitle(QStringLiteral("Propriedades do Sistema"));
    qry = new db::Query(DM->ADOConnection1, this);

    pgc = new QTabWidget(this);
    pgc->setObjectName(QStringLiteral("pgcPropriedades"));

    // ---- API
    auto* tbsAPI = new QWidget;
    tbsAPI->setObjectName(QStringLiteral("tbsAPI"));
    auto* gbServidores = new QGroupBox(QStringLiteral("SERVIDORES"), tbsAPI);
    gbServidores->setObjectName(QStringLiteral("gbServidores"));
    edtNeverStop = NovoEdit(gbServidores, "edtNeverStop", QStringLiteral("NeverStop"), 250);
    iedtPortaNS = NovaPorta(gbServidores, "iedtPortaNS", manager::PortaAgentePadrao);
    edtManagerSaaS = NovoEdit(gbServidores, "edtManagerSaaS", QStringLiteral("ManagerSaaS"), 250);
    iedtPortaMS = NovaPorta(gbServidores, "iedtPortaMS", manager::PortaNuvemPadrao);
    auto* gs = new QGridLayout(gbServidores);
    gs->addWidget(new QLabel(QStringLiteral("NeverStop:"), gbServidores), 0, 0);
    gs->addWidget(edtNeverStop, 0, 1);
    gs->addWidget(new QLabel(QStringLiteral("Porta:"), gbServidores), 0, 2);
    gs->addWidget(iedtPortaNS, 0, 3);
    gs->addWidget(new QLabel(QStringLiteral("ManagerSaaS:"), gbServidores), 1, 0);
    gs->addWidget(edtManagerSaaS, 1, 1);
    gs->addWidget(new QLabel(QStringLiteral("Porta:"), gbServidores), 1, 2);
    gs->addWidget(iedtPortaMS, 1, 3);
    // Only the address column stretches, so the server names get the spare width and the port
    // fields stay narrow.
    gs->setColumnStretch(1, 1);
    auto* la = new QVBoxLayout(tbsAPI);
    la->addWidget(gbServidores);
    la->addStretch();
    pgc->addTab(tbsAPI, QStringLiteral("API"));

    // ---- Software House
    auto* tbsSH = new QWidget;
    tbsSH->setObjectName(QStringLiteral("tbsSoftwareHouse"));
    auto* gbEmpresa = new QGroupBox(QStringLiteral("EMPRESA"), tbsSH);
    gbEmpresa->setObjectName(QStringLiteral("gbEmpresa"));
    bedtNomeFantasia = new TButtonedEdit(gbEmpresa);
    bedtNomeFantasia->setNome(QStringLiteral("bedtNomeFantasia"));
    bedtNomeFantasia->setToolTip(QStringLiteral("Nome Fantasia"));
    // The name can't be typed, because the row stores the company's key and not its name. The way
    // to change it is the field's right button, which yields a key.
    bedtNomeFantasia->setReadOnly(true);
    edtRazaoSocial = NovoEditLeitura(gbEmpresa, "edtRazaoSocial", QStringLiteral("Razão Social"));
    medtCNPJ = NovoEditMascara(gbEmpresa, "medtCNPJ", QStringLiteral("CNPJ"), MascaraCNPJ);
    medtCelular1 =
            NovoEditMascara(gbEmpresa, "medtCelular1", QStringLiteral("Celular 1"), MascaraCelular);
    medtCelular2 =
            NovoEditMascara(gbEmpresa, "medtCelular2", QStringLiteral("Celular 2"), MascaraCelular);
    medtTelefoneFixo = NovoEditMascara(gbEmpresa, "medtTelefoneFixo",
                                       QStringLiteral("Telefone Fixo"), MascaraFixo);
    edtEmail = NovoEditLeitura(gbEmpresa, "edtEmail", QStringLiteral("Email"));
    edtIE = NovoEditLeitura(gbEmpresa, "edtIE", QStringLiteral("Inscrição Estadual"));
    edtIM = NovoEditLeitura(gbEmpresa, "edtIM", QStringLiteral("Inscrição Municipal"));
    // These fields mirror the company's own record. btnOKClick never sends them, so an edit made
    // here would be lost.
    for (QLineEdit* e : {medtCNPJ, medtCelular1, medtCelular2, medtTelefoneFixo})
        e->setReadOnly(true);
    auto* ge = new QGridLayout(gbEmpresa);
    Celula(ge, 0, 0, QStringLiteral("Nome Fantasia"), bedtNomeFantasia, 3);
    Celula(ge, 2, 0, QStringLiteral("Razão Social"), edtRazaoSocial, 2);
    Celula(ge, 2, 2, QStringLiteral("CNPJ"), medtCNPJ);
    Celula(ge, 4, 0, QStringLiteral("Celular 1"), medtCelular1);
    Celula(ge, 4, 1, QStringLiteral("Celular 2"), medtCelular2);
    Celula(ge, 4, 2, QStringLiteral("Telefone Fixo"), medtTelefoneFixo);
    Celula(ge, 6, 0, QStringLiteral("Email"), edtEmail);
    Celula(ge, 6, 1, QStringLiteral("Inscrição Estadual"), edtIE);
    Celula(ge, 6, 2, QStringLiteral("Inscrição Municipal"), edtIM);
    auto* ls = new QVBoxLayout(tbsSH);
    ls->addWidget(gbEmpresa);
    ls->addStretch();
    pgc->addTab(tbsSH, QStringLiteral("Software House"));

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Keeps OK from becoming a dialog's automatic default button, so that Enter typed in a port or
    // address field does not save half-finished values.
    btnOK->setAutoDefault(false);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnOK);
    botoes->addWidget(btnCancelar);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(pgc);
    lay->addLayout(botoes);

    Liga(btnOK, &QPushButton::clicked, [this] { btnOKClick(); });
    // Cancelling has nothing to undo: changes live only in the fields and in idSoftwareHouse until
    // btnOKClick runs.
    connect(btnCancelar, &QPushButton::clicked, this, [this] { Fechar(); });
    Liga(bedtNomeFantasia, &TButtonedEdit::RightButtonClick,
         [this] { bedtNomeFantasiaRightButtonClick(); });
}

TfrmPropriedadesSistema::~TfrmPropriedadesSistema() = default;

void TfrmPropriedadesSistema::FormShow() {
    TfrmSimples::FormShow();
    qry->Close();
    // An earlier CarregaEmpresa leaves its id parameter in the shared query, and the statement
    // below has no such parameter.
    qry->Parameters.Clear();
    qry->SQL.setText(QStringLiteral("SELECT idPropriedades, rtNeverStop, nnPortaNS, rtManagerSaaS, "
                                    "nnPortaMS, idSoftwareHouse "
                                    "FROM tbgPropriedades WHERE nnLinha = 1"));
    Local->AbreConexao(*qry);
    // With no row, ChaveID stays 0 and the ports keep the defaults from the constructor, so the
    // first OK inserts a row with whatever the fields then show.
    if (!qry->Eof()) {
        ChaveID = qry->FieldByName(QStringLiteral("idPropriedades")).AsInteger();
        idSoftwareHouse = qry->FieldByName(QStringLiteral("idSoftwareHouse")).AsInteger();
        edtNeverStop->setText(qry->FieldByName(QStringLiteral("rtNeverStop")).AsString().trimmed());
        // A stored port is shown as it is, zero included. The installation window differs: it
        // shows the default cloud port in place of a stored zero.
        iedtPortaNS->setValor(qry->FieldByName(QStringLiteral("nnPortaNS")).AsInteger());
        edtManagerSaaS->setText(
                qry->FieldByName(QStringLiteral("rtManagerSaaS")).AsString().trimmed());
        iedtPortaMS->setValor(qry->FieldByName(QStringLiteral("nnPortaMS")).AsInteger());
    }
    // CarregaEmpresa reuses qry for its own SELECT, so the values needed from this row have to be
    // read before this point.
    qry->Close();
    CarregaEmpresa(idSoftwareHouse);
}

void TfrmPropriedadesSistema::CarregaEmpresa(int id) {
    qry->Close();
    qry->Parameters.Clear();
    qry->SQL.setText(QStringLiteral(
            "SELECT idPessoa, nmPessoa, nmRazaoSocial, cdCNPJ, dsEmail, cdTelefoneC1, "
            "cdTelefoneC2, "
            "cdTelefoneFixo, cdIE, cdIM FROM vwPessoaJuridica WHERE idPessoa = :id"));
    qry->ParamByName(QStringLiteral("id")).Value = id;
    Local->AbreConexao(*qry);
    // When the id is not found, neither the key nor the fields are touched, so what the tab shows
    // and what OK would save do not drift apart.
    if (!qry->Eof()) {
        // Taken from the row and not from the argument, so a key that vwPessoaJuridica does not
        // return can't replace the current one.
        idSoftwareHouse = qry->FieldByName(QStringLiteral("idPessoa")).AsInteger();
        // Reads the current row of qry, so its calls have to stay above the closing Close().
        const auto campo = [this](const char* nome) {
            return qry->FieldByName(QLatin1String(nome)).AsString().trimmed();
        };
        bedtNomeFantasia->setText(campo("nmPessoa"));
        edtRazaoSocial->setText(campo("nmRazaoSocial"));
        medtCNPJ->setText(campo("cdCNPJ"));
        edtEmail->setText(campo("dsEmail"));
        medtCelular1->setText(campo("cdTelefoneC1"));
        medtCelular2->setText(campo("cdTelefoneC2"));
        medtTelefoneFixo->setText(campo("cdTelefoneFixo"));
        edtIE->setText(campo("cdIE"));
        edtIM->setText(campo("cdIM"));
    }
    qry->Close();
}

// Uses the company registration window as a picker: it runs modally, and the chosen key comes back
// through the shared Local->Coringa. Any result other than mrOk leaves the current company in
// place. The choice only changes the screen and idSoftwareHouse; the database gets it at the next
// OK.
void TfrmPropriedadesSistema::bedtNomeFantasiaRightButtonClick() {
    TfrmCadPessoaJuridica f;
    f.Secundaria = true;
    f.OcultarBarraSuperior();
    if (Local->ShowModal(f) != mrOk) return;
    // Text that is not a number converts to 0, and CarregaEmpresa then changes nothing unless a
    // person has that key.
    const int escolhida = Local->Coringa.toInt();
    // Coringa is shared through Local, so it is emptied once read; otherwise the next reader could
    // take this company's key for its own result.
    Local->Coringa.clear();
    CarregaEmpresa(escolhida);
}

// The key of the row written is kept, so a second "OK" updates the row the
// first one created. A refusal is shown: nothing is taken as saved unless
// the procedure returned the row's key.
void TfrmPropriedadesSistema::btnOKClick() {
    // ChaveID picks the procedure. On a new system it is 0 and the insert runs; if that returns 7,
    // the next OK runs the update with key 7.
    db::StoredProc sp(DM->ADOConnection1, ChaveID > 0 ? QStringLiteral("SPUtbgPropriedades")
                                                      : QStringLiteral("SPItbgPropriedades"));
    db::Param& chave = sp.ParamByName(QStringLiteral("@idPropriedades"));
    chave.Value = ChaveID > 0 ? QVariant(ChaveID) : QVariant();
    // Only the insert needs the parameter to travel both ways: it goes in as null and can come
    // back with the new row's key.
    if (ChaveID <= 0) chave.Direction = db::ParamDirection::InputOutput;
    sp.ParamByName(QStringLiteral("@rtNeverStop")).Value =
            TGeral::RetornaNulo(edtNeverStop->text());
    sp.ParamByName(QStringLiteral("@nnPortaNS")).Value = iedtPortaNS->Valor();
    sp.ParamByName(QStringLiteral("@rtManagerSaaS")).Value =
            TGeral::RetornaNulo(edtManagerSaaS->text());
    sp.ParamByName(QStringLiteral("@nnPortaMS")).Value = iedtPortaMS->Valor();
    sp.ParamByName(QStringLiteral("@idSoftwareHouse")).Value = TGeral::RetornaNulo(idSoftwareHouse);
    sp.ExecProc();
    const qint64 retorno = sp.Chave();
    // A zero key means the row was not written. Returning here leaves ChaveID as it was, so
    // another OK repeats the same insert or update with the corrected fields.
    if (retorno == 0) {
        Local->MSG_OK(QStringLiteral("Não foi possível gravar as propriedades do sistema. "
                                     "Verifique as portas informadas."),
                      true);
        return;
    }
    // The window stays open after a successful save, which is why the key has to be kept for the
    // next click.
    ChaveID = retorno;
}
