/*
 * Looks up a CEP in an outside service, shows the address read-only and, on confirmation, turns it
 * into the database keys of street, district, city and state. Button1Click fetches the reply into
 * the five edits, cdCEP and cdIBGE; Button2Click then has LocalizaEndereco search for the address
 * and CadastraLogradouro register a street that was not found. The edits are also the data: both
 * steps read the names back from them, with RespostaCEP::ND marking an absent part. The keys stay
 * in the members, 0 meaning not found, and qryDados is shared by every query, so it is closed and
 * cleared before each use.
 */
#include "ufrmBuscaCEP.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/FieldSizing.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// DM and its ADOConnection1 must exist before the dialog is built, since the procedure and the
// query both take that connection.
TfrmBuscaCEP::TfrmBuscaCEP(QWidget* parent)
    : TfrmSimples(parent),
      spiLogradouro(DM->ADOConnection1, QStringLiteral("SPItbgLogradouroAPi")) {
    setObjectName(QStringLiteral("frmBuscaCEP"));
    setWindowTitle(QStringLiteral("Busca CEP"));
    qryDados = new db::Query(DM->ADOConnection1, this);
    qryDados->setObjectName(QStringLiteral("qryDados"));
    // The installation's time-outs and trusted authorities; the service is
    // reached over HTTPS only.
    OpcoesConsulta = TGeral::OpcoesRede();
    OpcoesConsulta.allowPlainHttp = false;

    auto* lay = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    medtCEP = new QLineEdit(this);
    medtCEP->setObjectName(QStringLiteral("medtCEP"));
    // The doubled backslash leaves "\-" in the mask, a literal hyphen between five digit places
    // and three.
    ui::setEditMask(medtCEP, QStringLiteral("!99999\\-999;0;_"));
    ui::capLineEdit(medtCEP);
    Button1 = new QPushButton(QStringLiteral("Consultar CEP"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Push buttons in a Qt dialog are auto-default, so without this Enter in the CEP edit could
    // press one of them.
    Button1->setAutoDefault(false);
    topo->addWidget(medtCEP);
    topo->addWidget(Button1);
    topo->addStretch();
    lay->addLayout(topo);

    auto* form = new QFormLayout;
    // The edits made here are disabled, so their text changes only from code; the search and the
    // registration rely on that when they read the names back.
    const auto somenteLeitura = [this, form](const char* nome, const QString& rotulo) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        e->setEnabled(false);
        e->setFocusPolicy(Qt::NoFocus);
        form->addRow(rotulo, e);
        return e;
    };
    edtLogradouro = somenteLeitura("edtLogradouro", QStringLiteral("Logradouro"));
    edtBairro = somenteLeitura("edtBairro", QStringLiteral("Bairro"));
    edtMunicipio = somenteLeitura("edtMunicipio", QStringLiteral("Município"));
    edtUF = somenteLeitura("edtUF", QStringLiteral("UF"));
    edtComplemento = somenteLeitura("edtComplemento", QStringLiteral("Complemento"));
    lay->addLayout(form);

    auto* baixo = new QHBoxLayout;
    baixo->addStretch();
    Button2 = new QPushButton(QStringLiteral("Confirmar"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    Button3 = new QPushButton(QStringLiteral("Cancelar"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setAutoDefault(false);
    baixo->addWidget(Button2);
    baixo->addWidget(Button3);
    lay->addLayout(baixo);

    Liga(Button1, &QPushButton::clicked, [this] { Button1Click(); });
    Liga(Button2, &QPushButton::clicked, [this] { Button2Click(); });
    Liga(Button3, &QPushButton::clicked, [this] { Button3Click(); });
    // textChanged, unlike textEdited, also fires when code changes the text, so the address is
    // cleared in that case too.
    Liga(medtCEP, &QLineEdit::textChanged, [this] { medtCEPChange(); });
    resize(480, 280);
}

void TfrmBuscaCEP::medtCEPChange() {
    // A confirmed address always belongs to the CEP shown.
    for (QLineEdit* e : {edtLogradouro, edtBairro, edtMunicipio, edtUF, edtComplemento}) e->clear();
    // Button2Click tests these for 0, so a key left from another CEP would stop the new street
    // from being registered.
    idEstado = idCidade = idBairro = idLogradouro = 0;
}

void TfrmBuscaCEP::Button1Click() {
    Button1->setEnabled(false);
    // The destructor enables the button again on every way out: the early returns, the normal end
    // and an exception.
    struct Reabilita {
        QPushButton* b;
        ~Reabilita() { b->setEnabled(true); }
    } reabilita{Button1};

    const QString cep = TGeral::RetornaNumeros(ui::maskText(medtCEP));
    if (!Local->VerificarCEP(cep, false)) {
        Local->MSG_OK(QStringLiteral("Verifique o CEP informado!"));
        medtCEP->setFocus();
        return;
    }
    RespostaCEP r;
    // `r` is used only after a successful call; on failure the method leaves with the edits and
    // codes untouched.
    try {
        r = ConsultaCEP(cep, OpcoesConsulta);
    } catch (const std::exception& e) {
        Local->MSG_OK(FalhaConsultaCEP(e), true);
        medtCEP->setFocus();
        return;
    }
    if (!r.encontrado) {
        cdCEP.clear();
        Local->MSG_OK(
                QStringLiteral("Nenhum endereço encontrado, verifique o CEP e tente novamente!"));
        medtCEP->setFocus();
        return;
    }
    cdCEP = r.cep;
    cdIBGE = r.ibge;
    // Each part goes through ouND because LocalizaEndereco and Button2Click compare the edits with
    // RespostaCEP::ND to decide what to search for and whether to register.
    edtLogradouro->setText(RespostaCEP::ouND(r.logradouro));
    edtBairro->setText(RespostaCEP::ouND(r.bairro));
    edtMunicipio->setText(RespostaCEP::ouND(r.localidade));
    edtUF->setText(RespostaCEP::ouND(r.uf));
    edtComplemento->setText(RespostaCEP::ouND(r.complemento));
}

// City and state are always required; street and district narrow the search only when the reply
// has them. The query starts from tbgLogradouro, so a city is found only through a street linked
// to it by its district. The conditions on C and E also drop the rows that the LEFT JOINs would
// keep with no city.
void TfrmBuscaCEP::LocalizaEndereco() {
    const db::Dialect& d = DM->ADOConnection1->dialect();
    const bool comRua = edtLogradouro->text() != RespostaCEP::ND;
    const bool comBairro = edtBairro->text() != RespostaCEP::ND;
    // The texts of the reply are values: they never become part of the statement.
    QString sql =
            QStringLiteral("SELECT L.idLogradouro, B.idBairro, C.idCidade, E.idEstado FROM "
                           "tbgLogradouro L "
                           "LEFT JOIN tbgBairro B ON B.idBairro = L.idBairro "
                           "LEFT JOIN tbgCidade C ON C.idCidade = B.idCidade "
                           "LEFT JOIN tbgEstado E ON E.idEstado = C.idEstado WHERE ") +
            d.equalsFolded(QStringLiteral("TRIM(C.nmCidade)"), QStringLiteral("TRIM(:nmCidade)")) +
            QStringLiteral(" AND UPPER(E.sgEstado) = UPPER(:sgEstado)");
    if (comRua)
        sql += QStringLiteral(" AND ") + d.equalsFolded(QStringLiteral("TRIM(L.nmLogradouro)"),
                                                        QStringLiteral("TRIM(:nmLogradouro)"));
    if (comBairro)
        sql += QStringLiteral(" AND ") + d.equalsFolded(QStringLiteral("TRIM(B.nmBairro)"),
                                                        QStringLiteral("TRIM(:nmBairro)"));
    // Several streets can match, above all when only the city is known; the order makes the lowest
    // idLogradouro win each time.
    sql += QStringLiteral(" ORDER BY L.idLogradouro") + db::Dialect::limit(1);
    qryDados->Close();
    qryDados->Parameters.Clear();
    qryDados->SQL.setText(sql);
    qryDados->ParamByName(QStringLiteral("nmCidade")).Value = edtMunicipio->text();
    qryDados->ParamByName(QStringLiteral("sgEstado")).Value = edtUF->text();
    // A parameter is set under the same test that put its name in the statement; the two must
    // change together.
    if (comRua) qryDados->ParamByName(QStringLiteral("nmLogradouro")).Value = edtLogradouro->text();
    if (comBairro) qryDados->ParamByName(QStringLiteral("nmBairro")).Value = edtBairro->text();
    Local->AbreConexao(*qryDados);
    if (!qryDados->IsEmpty()) {
        idEstado = qryDados->FieldByName(QStringLiteral("idEstado")).AsInteger();
        idCidade = qryDados->FieldByName(QStringLiteral("idCidade")).AsInteger();
        // With no district or street in the reply, the row is just the first street of the city.
        // Its city and state are right, but its district and street would be arbitrary, so those
        // keys become 0.
        idBairro = comBairro ? qryDados->FieldByName(QStringLiteral("idBairro")).AsInteger() : 0;
        idLogradouro =
                comRua ? qryDados->FieldByName(QStringLiteral("idLogradouro")).AsInteger() : 0;
    }
    qryDados->Close();
}

// Passes the names as shown, so a district missing from the reply goes to the procedure as
// RespostaCEP::ND.
void TfrmBuscaCEP::CadastraLogradouro() {
    spiLogradouro.Parameters.Clear();
    spiLogradouro.ParamByName(QStringLiteral("@idLogradouro")).Direction =
            db::ParamDirection::Output;
    spiLogradouro.ParamByName(QStringLiteral("@nmLogradouro")).Value = edtLogradouro->text();
    spiLogradouro.ParamByName(QStringLiteral("@cdCEP")).Value = ui::maskText(medtCEP).trimmed();
    spiLogradouro.ParamByName(QStringLiteral("@sgEstado")).Value = edtUF->text();
    spiLogradouro.ParamByName(QStringLiteral("@nmCidade")).Value = edtMunicipio->text();
    spiLogradouro.ParamByName(QStringLiteral("@nmBairro")).Value = edtBairro->text();
    spiLogradouro.ParamByName(QStringLiteral("@dsComplemento")).Direction =
            db::ParamDirection::Output;
    // An unknown municipality code goes as null, not as 0.
    spiLogradouro.ParamByName(QStringLiteral("@cdCidade")).Value =
            cdIBGE > 0 ? QVariant(cdIBGE) : QVariant();
    spiLogradouro.ExecProc();
    // toInt turns a null output into 0, so a procedure that returned no key ends in the exception.
    // idLogradouro is assigned only after this test and stays 0 on failure.
    const int id = spiLogradouro.ParamByName(QStringLiteral("@idLogradouro")).Value.toInt();
    if (id <= 0) throw ivelo::Exception(QStringLiteral("O logradouro não pôde ser cadastrado."));
    idLogradouro = id;
    qryDados->Close();
    qryDados->Parameters.Clear();
    // The procedure's street key is the only one read from it; the district, city and state it was
    // linked to are read back through the joins.
    qryDados->SQL.setText(QStringLiteral(
            "SELECT B.idBairro, C.idCidade, E.idEstado FROM tbgLogradouro L "
            "LEFT JOIN tbgBairro B ON B.idBairro = L.idBairro "
            "LEFT JOIN tbgCidade C ON C.idCidade = B.idCidade "
            "LEFT JOIN tbgEstado E ON E.idEstado = C.idEstado WHERE L.idLogradouro = :id"));
    qryDados->ParamByName(QStringLiteral("id")).Value = idLogradouro;
    Local->AbreConexao(*qryDados);
    if (!qryDados->IsEmpty()) {
        idBairro = qryDados->FieldByName(QStringLiteral("idBairro")).AsInteger();
        idCidade = qryDados->FieldByName(QStringLiteral("idCidade")).AsInteger();
        idEstado = qryDados->FieldByName(QStringLiteral("idEstado")).AsInteger();
    }
    qryDados->Close();
}

void TfrmBuscaCEP::Button2Click() {
    // Must run first, since both steps below depend on the keys it finds. An exception here or in
    // the city update leaves the method, and the dialog stays open.
    LocalizaEndereco();
    // A city already registered without its municipality code takes the one
    // the service gave for this CEP (the fiscal documents need it).
    if (idCidade > 0 && cdIBGE > 0 && cdIBGE / 100000 == idEstado) {
        // The integer division keeps the state digits of the municipality code: 3550308 / 100000 =
        // 35, which must equal idEstado, so a code from another state is not written. The IS NULL
        // test protects a code already there.
        qryDados->Close();
        qryDados->Parameters.Clear();
        qryDados->SQL.setText(QStringLiteral(
                "UPDATE tbgCidade SET cdCidade = :c WHERE idCidade = :id AND cdCidade IS NULL"));
        qryDados->ParamByName(QStringLiteral("c")).Value = cdIBGE;
        qryDados->ParamByName(QStringLiteral("id")).Value = idCidade;
        Local->ExecutaComando(*qryDados);
    }
    const QString rua = edtLogradouro->text();
    // A street already found is not registered again, and an absent or blank name is not
    // registered at all.
    if (idLogradouro == 0 && rua != RespostaCEP::ND && !rua.trimmed().isEmpty()) {
        try {
            CadastraLogradouro();
        } catch (const EAbort&) {
            // Leaves before setModalResult, so an abort keeps the dialog open; its handler stands
            // first so that the general one does not show it as an error.
            throw;
        } catch (const std::exception& e) {
            // The keys found so far still go back to the caller.
            Local->MSG_ERRO(e);
        }
    }
    // Also reached when the registration failed, so the opener can receive mrOk with idLogradouro
    // still 0.
    setModalResult(mrOk);
}

// Clears nothing: the edits and keys keep their values, and only the modal result tells the opener
// to ignore them.
void TfrmBuscaCEP::Button3Click() { setModalResult(mrCancel); }
