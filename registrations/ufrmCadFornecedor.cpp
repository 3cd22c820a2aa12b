/*
 * Registers an existing legal person as a supplier. The person's data are only displayed; what is
 * saved is the link in idPessoa and the supplier's code. CarregaPessoaJuridica fills the screen
 * both for the list's current row and for a person picked in the other form. A supplier's key is
 * its person's key, so linking it to another person changes ChaveID: SetUpdate moves it ahead of
 * the write and keeps the old one in m_chaveAnterior, and MontaQry or tbtGravaClick settles which
 * of them stands.
 */
#include "ufrmCadFornecedor.h"
#include "core/CamposCadastro.h"
#include "platform/ui/TButtonedEdit.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/NumericEdits.h"
#include "ufrmCadPessoaJuridica.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

TfrmCadFornecedor::TfrmCadFornecedor(QWidget* parent) : TfrmCad_SP(parent) {
    setObjectName(QStringLiteral("frmCadFornecedor"));
    setWindowTitle(QStringLiteral("Cadastro de Fornecedor"));
    SPI.setProcedureName(QStringLiteral("SPIestFornecedor"));
    SPU.setProcedureName(QStringLiteral("SPUestFornecedor"));
    SPD.setProcedureName(QStringLiteral("SPDestFornecedor"));
    LinhasLista = 20;
    // The aliases F and PJ in these search fields must match those in MontaQry.
    Localiza.Adiciona(QStringLiteral("Código"), QStringLiteral("F.cdFornecedor"),
                      TipoLocaliza::Numero);
    Localiza.Adiciona(QStringLiteral("CNPJ"), QStringLiteral("PJ.cdCNPJ"));
    Localiza.Adiciona(QStringLiteral("Nome Fantasia"), QStringLiteral("PJ.nmPessoa"));
    Localiza.Adiciona(QStringLiteral("Razão Social"), QStringLiteral("PJ.nmRazaoSocial"));
    qryDados = new db::Query(DM->ADOConnection1, this);
    qryDados->setObjectName(QStringLiteral("qryDados"));
    // The person has a query of its own because loading one also refills the combos through
    // qryDados, which would otherwise lose the row being read.
    qryDadosPJ = new db::Query(DM->ADOConnection1, this);
    qryDadosPJ->setObjectName(QStringLiteral("qryDadosPJ"));

    auto* raiz = new QVBoxLayout(tbsDados);
    auto* g = new QGridLayout;
    iedtCodigo = new TIntegerEdt(tbsDados);
    iedtCodigo->setObjectName(QStringLiteral("iedtCodigo"));
    iedtCodigo->setToolTip(QStringLiteral("Código"));
    // The code is not typed: it comes from the row in SetFields or from the insert procedure in
    // SetKey.
    iedtCodigo->setReadOnly(true);
    iedtCodigo->setFocusPolicy(Qt::NoFocus);
    // The button in this field opens the search for a legal person. Saving sends idPessoa, not the
    // text shown here.
    EdtNmFantasia = new TButtonedEdit(tbsDados);
    EdtNmFantasia->setNome(QStringLiteral("EdtNmFantasia"));
    EdtNmFantasia->setToolTip(QStringLiteral("Nome Fantasia"));
    // Makes a field that shows the person's data without letting it be edited here; with no mask
    // given it is a plain edit.
    const auto leitura = [this](const char* nome, const QString& dica,
                                const QString& mascara = {}) {
        QLineEdit* e = mascara.isEmpty() ? NovoEdit(tbsDados, nome, dica)
                                         : NovoEditMascara(tbsDados, nome, dica, mascara);
        e->setReadOnly(true);
        return e;
    };
    EdtNmRazaoSocial = leitura("EdtNmRazaoSocial", QStringLiteral("Razão Social"));
    EdtcdCNPJ = leitura("EdtcdCNPJ", QStringLiteral("CNPJ"), TGeral::MascaraCNPJ);
    EdtDsEmail = leitura("EdtDsEmail", QStringLiteral("Email"));
    medtTel1 = leitura("medtTel1", QStringLiteral("Telefones 1"), MascaraCelular);
    medtTel2 = leitura("medtTel2", QStringLiteral("Telefones 2"), MascaraCelular);
    medtTelF = leitura("medtTelF", QStringLiteral("Telefone Fixo"), MascaraFixo);
    edtIE = leitura("edtIE", QStringLiteral("Inscrição Estadual"));
    edtIM = leitura("edtIM", QStringLiteral("Inscrição Municipal"));
    cmbCRT = NovoCombo(tbsDados, "cmbCRT", QStringLiteral("CRT"));
    // A combo box has no read-only mode as a line edit has, so the two combos are disabled
    // instead.
    cmbCRT->setEnabled(false);
    cmbIEDest =
            NovoCombo(tbsDados, "cmbIEDest", QStringLiteral("Informação da IE do destinatário"));
    cmbIEDest->setEnabled(false);
    Celula(g, 0, 0, QStringLiteral("Código"), iedtCodigo);
    Celula(g, 0, 1, QStringLiteral("Nome Fantasia"), EdtNmFantasia, 2);
    Celula(g, 0, 3, QStringLiteral("Razão Social"), EdtNmRazaoSocial, 2);
    Celula(g, 1, 0, QStringLiteral("CNPJ"), EdtcdCNPJ);
    Celula(g, 1, 1, QStringLiteral("Inscrição Estadual"), edtIE);
    Celula(g, 1, 2, QStringLiteral("Inscrição Municipal"), edtIM);
    Celula(g, 1, 3, QStringLiteral("Email"), EdtDsEmail, 2);
    Celula(g, 2, 0, QStringLiteral("Telefones 1"), medtTel1);
    Celula(g, 2, 1, QStringLiteral("Telefones 2"), medtTel2);
    Celula(g, 2, 2, QStringLiteral("Telefone Fixo"), medtTelF);
    Celula(g, 3, 0, QStringLiteral("CRT"), cmbCRT, 2);
    Celula(g, 3, 2, QStringLiteral("Informação da IE do destinatário"), cmbIEDest, 3);
    raiz->addLayout(g);
    raiz->addStretch();

    Liga(EdtNmFantasia, &TButtonedEdit::RightButtonClick,
         [this] { EdtNmFantasiaRightButtonClick(); });
    // Without this filter, eventFilter would not see the field lose focus and the CNPJ check would
    // not run.
    EdtcdCNPJ->installEventFilter(this);
    resize(820, 440);
}

// The check runs in passing: the event still goes on to the base filter, so it is not swallowed
// here.
bool TfrmCadFornecedor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EdtcdCNPJ && event->type() == QEvent::FocusOut)
        Evento([this] { EdtcdCNPJExit(); });
    return TfrmCad_SP::eventFilter(watched, event);
}

// ------------------------------------------------------------------ list

void TfrmCadFornecedor::MontaQry(bool PreencherCampos) {
    // After an update that linked the supplier to another legal person its key
    // is that person's; a failed one keeps the old key.
    if (m_chaveAnterior != 0) {
        // For example, supplier 12 linked to person 30 arrives here with ChaveID 30 and
        // m_chaveAnterior 12. If the procedure refused, ChaveID returns to 12; otherwise 30
        // stands. This has to come before the key is used as a filter below.
        if (SPU.Recusou()) ChaveID = m_chaveAnterior;
        // Zero means no key change is pending, so later rereads leave ChaveID alone.
        m_chaveAnterior = 0;
    }
    QRY->Close();
    QRY->SQL.Clear();
    QRY->Parameters.Clear();
    // idFornecedor and idPessoa hold the same value, as the join shows; SetFields reads one as the
    // supplier's key and the other as the person to load. The address is joined with LEFT JOIN so
    // that a supplier without a street is still listed.
    QRY->SQL.Add(QStringLiteral("SELECT F.idPessoa AS idFornecedor, F.cdFornecedor, PJ.idPessoa, "
                                "PJ.nmPessoa, PJ.cdTelefoneFixo, PJ.cdTelefoneC1, "
                                "PJ.cdTelefoneC2, PJ.dsEmail, PJ.cdCNPJ, PJ.CNPJ, "
                                "PJ.nmRazaoSocial, PJ.nnEndereco, PJ.dsComplemento, E.cdCEP, "
                                "E.idEstado, E.idCidade, E.idBairro, PJ.idLogradouro, PJ.idCRT, "
                                "PJ.cdIE, PJ.cdIM, PJ.idIndIEDest "
                                "FROM estFornecedor F "
                                "INNER JOIN vwPessoaJuridica PJ ON PJ.idPessoa = F.idPessoa "
                                "LEFT JOIN vwEndereco E ON E.idLogradouro = PJ.idLogradouro"));
    // An always true condition lets an optional filter follow with AND.
    QRY->SQL.Add(QStringLiteral("WHERE 1 = 1"));
    // The key takes precedence over the search condition; when neither applies, the list has no
    // filter.
    if (FiltraPelaChave(PreencherCampos)) {
        QRY->SQL.Add(QStringLiteral("AND F.idPessoa = :ChaveID"));
        QRY->ParamByName(QStringLiteral("ChaveID")).Value = ChaveID;
    } else if (Op == TOperacao::l) {
        QRY->SQL.Add(CondicaoLocaliza());
    }
    // The key breaks ties between equal names, so their order stays the same from one read to the
    // next.
    QRY->SQL.Add(QStringLiteral("ORDER BY PJ.nmRazaoSocial, F.idPessoa") + LimiteLista());
}

void TfrmCadFornecedor::SetVisible() {
    dbg->clearColumns();
    TGeral::AdicionaColuna(QStringLiteral("cdFornecedor"), QStringLiteral("Cód"), 30, taLeftJustify,
                           dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("nmRazaoSocial"), QStringLiteral("Razão Social"), 270,
                           taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("nmPessoa"), QStringLiteral("Nome Fantasía"), 200,
                           taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(QStringLiteral("CNPJ"), QStringLiteral("CNPJ"), 130, taLeftJustify, dbg,
                           0);
    TGeral::AdicionaColuna(QStringLiteral("cdIE"), QStringLiteral("I.E"), 80, taLeftJustify, dbg,
                           0);
}

// --------------------------------------------------------------- loaders

void TfrmCadFornecedor::MontaCRT(int idCRT) {
    MontaComboCRT(qryDados, cmbCRT, QStringLiteral("- CÓDIGO DE REGIME TRIBUTÁRIO -"), idCRT);
}

// Fills the combo and then selects the given key. The code is cast to text because it is joined to
// the description with ||.
void TfrmCadFornecedor::MontaIEDest(int idIndIEDest) {
    const db::Dialect& d = qryDados->connection()->dialect();
    qryDados->Close();
    // qryDados is shared, and AvisaCNPJExistente leaves a parameter in it that this statement does
    // not have.
    qryDados->Parameters.Clear();
    qryDados->SQL.setText(QStringLiteral("SELECT idIndIEDest, %1 || ' - ' || dsIndIEDest AS "
                                         "dsIEDest FROM fisIndIEDest ORDER BY cdIndIEDest")
                                  .arg(d.castText(QStringLiteral("cdIndIEDest"))));
    Local->AbreConexao(*qryDados);
    Local->MontaComboBox(QStringLiteral("- INDICAÇÃO DA IE DO DESTINATÁRIO -"),
                         QStringLiteral("idIndIEDest"), QStringLiteral("dsIEDest"), cmbIEDest,
                         qryDados);
    qryDados->Close();
    TGeral::LocalizaItemComboBox(cmbIEDest, idIndIEDest);
}

// Empties the person's part of the form and reloads both combos. The supplier's code is left out
// on purpose: CarregaPessoaJuridica calls this after SetFields has already shown the code, and
// clearing it here would lose it.
void TfrmCadFornecedor::RetornaDados() {
    MontaCRT(0);
    MontaIEDest(0);
    // Zero stands for no person chosen, which tbtGravaClick refuses to save.
    idPessoa = 0;
    // The cast is needed because a braced list must have a single element type, and EdtNmFantasia
    // is a TButtonedEdit.
    for (QLineEdit* e : {static_cast<QLineEdit*>(EdtNmFantasia), EdtNmRazaoSocial, EdtcdCNPJ,
                         EdtDsEmail, medtTel1, medtTel2, medtTelF, edtIE, edtIM})
        e->clear();
}

// Shows one legal person and makes it the one to be saved. It changes only the form: ChaveID and
// the database stay as they are until the record is saved.
void TfrmCadFornecedor::CarregaPessoaJuridica(int id) {
    qryDadosPJ->Close();
    qryDadosPJ->Parameters.Clear();
    qryDadosPJ->SQL.setText(QStringLiteral(
            "SELECT PJ.*, E.cdCEP, E.nmLogradouro, E.nmBairro, E.nmCidade, E.sgEstado "
            "FROM vwPessoaJuridica PJ LEFT JOIN vwEndereco E ON E.idLogradouro = PJ.idLogradouro "
            "WHERE PJ.idPessoa = :id"));
    qryDadosPJ->ParamByName(QStringLiteral("id")).Value = id;
    Local->AbreConexao(*qryDadosPJ);
    // Clears what the previous person left behind. It uses qryDados, so the row just opened in
    // qryDadosPJ remains readable below.
    RetornaDados();
    // A person that is not found leaves the form blank with idPessoa at 0, so it cannot be saved.
    if (qryDadosPJ->IsEmpty()) return;
    auto campo = [this](const char* nome) {
        return qryDadosPJ->FieldByName(QLatin1String(nome)).AsString().trimmed();
    };
    // Set after RetornaDados, which would reset it to 0.
    idPessoa = id;
    EdtNmFantasia->setText(campo("nmPessoa"));
    EdtNmRazaoSocial->setText(campo("nmRazaoSocial"));
    EdtcdCNPJ->setText(campo("cdCNPJ"));
    edtIE->setText(campo("cdIE"));
    edtIM->setText(campo("cdIM"));
    EdtDsEmail->setText(campo("dsEmail"));
    medtTel1->setText(campo("cdTelefoneC1"));
    medtTel2->setText(campo("cdTelefoneC2"));
    medtTelF->setText(campo("cdTelefoneFixo"));
    TGeral::LocalizaItemComboBox(cmbCRT,
                                 qryDadosPJ->FieldByName(QStringLiteral("idCRT")).AsInteger());
    TGeral::LocalizaItemComboBox(
            cmbIEDest, qryDadosPJ->FieldByName(QStringLiteral("idIndIEDest")).AsInteger());
}

// ------------------------------------------------------------------ show

void TfrmCadFornecedor::SetFields() {
    // ChaveID and idPessoa start out equal here; they part only when another person is picked
    // during an edit.
    ChaveID = QRY->FieldByName(QStringLiteral("idFornecedor")).AsInteger();
    iedtCodigo->setValor(QRY->FieldByName(QStringLiteral("cdFornecedor")).AsInteger());
    CarregaPessoaJuridica(QRY->FieldByName(QStringLiteral("idPessoa")).AsInteger());
}

void TfrmCadFornecedor::Foco() { EdtNmFantasia->setFocus(); }

void TfrmCadFornecedor::tbtIncluiClick() {
    TfrmCad_SP::tbtIncluiClick();
    // Cleared only if the base really entered insert mode; otherwise the supplier on screen would
    // be wiped.
    if (Op == TOperacao::i) RetornaDados();
}

// Lets the user pick a person in the legal person form, opened as a modal dialog. Cancelling, or
// confirming with no records, keeps the current link. The key is read from that form's query while
// the form is still alive.
void TfrmCadFornecedor::EdtNmFantasiaRightButtonClick() {
    TfrmCadPessoaJuridica f;
    f.Secundaria = true;
    if (Local->ShowModal(f) != mrOk || !f.TemRegistros()) return;
    CarregaPessoaJuridica(f.QRY->FieldByName(QStringLiteral("idPessoa")).AsInteger());
}

// Looks the number up among all legal persons, not just suppliers, and only warns: it returns
// nothing and blocks nothing.
void TfrmCadFornecedor::AvisaCNPJExistente(const QString& cnpj) {
    qryDados->Close();
    qryDados->Parameters.Clear();
    qryDados->SQL.setText(
            QStringLiteral("SELECT idPessoa FROM tbgPessoaJuridica WHERE cdCNPJ = :cnpj"));
    qryDados->ParamByName(QStringLiteral("cnpj")).Value = cnpj;
    Local->AbreConexao(*qryDados);
    // The result is kept in a variable so that the shared query can be closed before the message
    // is shown.
    const bool existe = !qryDados->IsEmpty();
    qryDados->Close();
    if (existe)
        Local->MSG_OK(QStringLiteral("ATENÇÃO: ") + QLatin1Char('\r') +
                      QStringLiteral("Este CNPJ já existe no Sistema!") + QLatin1Char('\r') +
                      QStringLiteral("Evite Duplicidade de Cadastro. "));
}

// An empty number passes in silence. An invalid one gets a message and ends the check, so only a
// valid number reaches the lookup.
void TfrmCadFornecedor::EdtcdCNPJExit() {
    const QString cnpj = TextoMascara(EdtcdCNPJ);
    if (cnpj.isEmpty()) return;
    if (!TGeral::ValidaCNPJ(cnpj)) {
        Local->MSG_OK(QStringLiteral("ATENÇÃO! O número do CNPJ é inválido!"));
        return;
    }
    AvisaCNPJExistente(cnpj);
}

// ------------------------------------------------------------------ save

void TfrmCadFornecedor::tbtGravaClick() {
    if (Op == TOperacao::i || Op == TOperacao::u) {
        // Checked before the duplicate search, which needs a real person to look for.
        if (idPessoa == 0)
            return RecusaCampo(QStringLiteral("Localize no cadastro de pessoa jurídica!"),
                               EdtNmFantasia);
        // The supplier's own row is no duplicate: an existing supplier can be saved again.
        if (ExisteEmOutro(QStringLiteral("estFornecedor"), QStringLiteral("idPessoa"), idPessoa,
                          QStringLiteral("idPessoa")))
            return RecusaCampo(QStringLiteral("Já existe um fornecedor associado a este cadastro "
                                              "de pessoa jurídica!"),
                               EdtNmFantasia);
    }
    // SetUpdate marks the key change while this runs, and MontaQry clears the mark when the list
    // is reread, so the test below finds it only if that reread did not happen.
    TfrmCad_SP::tbtGravaClick();
    // An update that raised never reread the list: the supplier keeps its key.
    if (m_chaveAnterior != 0) {
        // With supplier 12 being linked to person 30, ChaveID would otherwise stay at 30, a key
        // the supplier never received.
        ChaveID = m_chaveAnterior;
        m_chaveAnterior = 0;
    }
}

// The key and the code are both in and out, because SetKey reads back what the procedure returns
// in them. The key goes in as null.
void TfrmCadFornecedor::SetInsert() {
    db::Param& id = SPI.ParamByName(QStringLiteral("@idFornecedor"));
    id.Direction = db::ParamDirection::InputOutput;
    id.Value = QVariant();
    db::Param& codigo = SPI.ParamByName(QStringLiteral("@cdFornecedor"));
    codigo.Direction = db::ParamDirection::InputOutput;
    codigo.Value = TGeral::RetornaNulo(iedtCodigo->Valor());
    SPI.ParamByName(QStringLiteral("@idPessoa")).Value = idPessoa;
}

// The procedure identifies the supplier by its old key and receives the new link in @idPessoa, so
// ChaveID must be read here before it is replaced at the end. If the person did not change, both
// keys are equal and restoring the old one alters nothing.
void TfrmCadFornecedor::SetUpdate() {
    SPU.ParamByName(QStringLiteral("@idFornecedor")).Value = ChaveID;
    SPU.ParamByName(QStringLiteral("@cdFornecedor")).Value =
            TGeral::RetornaNulo(iedtCodigo->Valor());
    SPU.ParamByName(QStringLiteral("@idPessoa")).Value = idPessoa;
    // The supplier's key is its legal person's: the list is reread by the new one.
    m_chaveAnterior = ChaveID;
    ChaveID = idPessoa;
}

void TfrmCadFornecedor::SetDelete() {
    SPD.ParamByName(QStringLiteral("@idFornecedor")).Value = ChaveID;
}

// Takes the new supplier's key and code from the insert's parameters, so it is valid only after
// SPI has run. A null value would be read as 0.
void TfrmCadFornecedor::SetKey() {
    ChaveID = SPI.ParamByName(QStringLiteral("@idFornecedor")).Value.toInt();
    iedtCodigo->setValor(SPI.ParamByName(QStringLiteral("@cdFornecedor")).Value.toInt());
}
