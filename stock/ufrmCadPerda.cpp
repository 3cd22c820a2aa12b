/*
 * Registers losses of goods: a header with shop, date and justification, and a list of the
 * products lost. The header goes through the Set methods and its three procedures, while the lines
 * are handled by a TAbaLinhas tab that CriaAbaProdutos configures with callbacks into this form.
 * idProduto and cdProduto hold the product being entered, with 0 meaning none chosen.
 * EscolheProduto sets them from the catalogue and CadastraProduto from a newly registered product;
 * LimpaProduto resets them. A line can be added only once idProduto is known.
 */
#include "ufrmCadPerda.h"
#include "ufrmCadProduto.h"
#include "core/AbaLinhas.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/SelecaoCadastro.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/Regional.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Grey background for the product fields while BloqueiaProduto has them locked.
const QString PerdaCinza = QStringLiteral("background-color: rgb(233, 233, 233);");
// The columns of a line, as the list and the procedures name them.
const QString PerdaIdLinha = u"idPerdaProduto"_s;
// These names are the keys under which a line keeps its values. The query in CriaAbaProdutos must
// return its columns under the same names, so that loaded and typed lines can be read alike.
const QString PerdaIdProduto = u"idProduto"_s;
const QString PerdaCodigo = u"cdProduto"_s;
const QString PerdaReferencia = u"cdReferencia"_s;
const QString PerdaDescricao = u"dsProduto"_s;
const QString PerdaQuantidade = u"qtProduto"_s;
const QString PerdaValor = u"vlProduto"_s;
} // namespace

TfrmCadPerda::TfrmCadPerda(QWidget* parent) : TfrmCad_SP(parent) {
    setObjectName(QStringLiteral("frmCadPerda"));
    setWindowTitle(QStringLiteral("Registro de Perda"));
    SPI.setProcedureName(QStringLiteral("SPIestPerda"));
    SPU.setProcedureName(QStringLiteral("SPUestPerda"));
    SPD.setProcedureName(QStringLiteral("SPDestPerda"));
    Localiza.Adiciona(QStringLiteral("Loja"), QStringLiteral("L.nmLoja"));
    Documento = true;

    auto* l = new QVBoxLayout(tbsDados);
    auto* topo = new QGridLayout;
    cmbLoja = NovoCombo(tbsDados, "cmbLoja", QStringLiteral("Loja"));
    dtpEvento = NovoCampo<QDateTimeEdit>(tbsDados, "dtpEvento", QStringLiteral("Data Lançamento"));
    dtpEvento->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    dtpEvento->setCalendarPopup(true);
    Celula(topo, 0, 0, QStringLiteral("Loja:"), cmbLoja);
    Celula(topo, 0, 1, QStringLiteral("Data Lançamento:"), dtpEvento);
    mmoObservacao =
            NovoCampo<QPlainTextEdit>(tbsDados, "mmoObservacao", QStringLiteral("Descrição"));
    mmoObservacao->setMaximumHeight(70);
    Celula(topo, 2, 0, QStringLiteral("Descrição:"), mmoObservacao, 2);
    topo->setColumnStretch(0, 1);
    l->addLayout(topo);

    // The tab has to exist before the product fields, which are placed in its pnlCampos. Its
    // callbacks capture just the form pointer, so they may name fields created further down,
    // provided none of them runs before those fields are built.
    tbsProdutos = CriaAbaProdutos();
    btnAdicionar = tbsProdutos->btnAdicionar;
    lsvProdutos = tbsProdutos->lsvLinhas;
    auto* campos = new QVBoxLayout(tbsProdutos->pnlCampos);
    campos->setContentsMargins(0, 0, 0, 0);
    auto* gbProduto = new QGroupBox(QStringLiteral("Produto"), tbsProdutos->pnlCampos);
    campos->addWidget(gbProduto);
    auto* g = new QGridLayout(gbProduto);
    edtCodigo = NovoEdit(gbProduto, "edtCodigo", QStringLiteral("Código do Produto"), 13);
    // The user cannot type here; the code is set by EscolheProduto or CadastraProduto. Read-only
    // does not stop setText, nor the textChanged signal that it sends.
    edtCodigo->setReadOnly(true);
    SomenteDigitos(edtCodigo);
    btnProduto = NovoBotao(gbProduto, "btnProduto", QStringLiteral("Localizar produto"),
                           QStringLiteral("..."));
    Celula(g, 0, 0, QStringLiteral("Código do Produto:"), ComBotao(edtCodigo, btnProduto));
    edtReferencia = NovoEdit(gbProduto, "edtReferencia", QStringLiteral("Referência"), 100);
    Celula(g, 0, 1, QStringLiteral("Referência:"), edtReferencia);
    edtDescricao = NovoEdit(gbProduto, "edtDescricao", QStringLiteral("Descrição"), 150);
    Celula(g, 0, 2, QStringLiteral("Descrição:"), edtDescricao);
    cmbGrupo = NovoCombo(gbProduto, "cmbGrupo", QStringLiteral("Grupo"));
    Celula(g, 1, 0, QStringLiteral("Grupo:"), cmbGrupo);
    cmbMarca = NovoCombo(gbProduto, "cmbMarca", QStringLiteral("Marca"));
    Celula(g, 1, 1, QStringLiteral("Marca:"), cmbMarca);
    edtValor = NovoCampo<TFloatEdt>(gbProduto, "edtValor", QStringLiteral("Valor(Un.)"));
    Celula(g, 1, 2, QStringLiteral("Valor(Un.):"), edtValor);
    edtQtd = NovoCampo<TIntegerEdt>(gbProduto, "edtQtd", QStringLiteral("Qtde."));
    Celula(g, 2, 0, QStringLiteral("Qtde.:"), edtQtd);
    btnLimpar = new QPushButton(QStringLiteral("Limpar"), gbProduto);
    btnLimpar->setObjectName(QStringLiteral("btnLimpar"));
    g->addWidget(btnLimpar, 5, 2, Qt::AlignRight);
    g->setColumnStretch(2, 1);
    campos->addWidget(new QLabel(QStringLiteral("Adicionados:"), tbsProdutos->pnlCampos));

    // With this policy Qt builds the context menu from the actions added to the list below.
    lsvProdutos->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* remover = new QAction(QStringLiteral("Remover Item"), lsvProdutos);
    remover->setObjectName(QStringLiteral("actRemoverItem"));
    auto* removerTudo = new QAction(QStringLiteral("Remover Tudo"), lsvProdutos);
    removerTudo->setObjectName(QStringLiteral("actRemoverTudo"));
    lsvProdutos->addAction(remover);
    lsvProdutos->addAction(removerTudo);
    l->addWidget(tbsProdutos, 1);
    AdicionaAbaLinhas(tbsProdutos);

    Liga(btnProduto, &QToolButton::clicked, [this] { btnProdutoClick(); });
    Liga(btnLimpar, &QPushButton::clicked, [this] { btnLimparClick(); });
    Liga(remover, &QAction::triggered, [this] { RemoverItem(); });
    Liga(removerTudo, &QAction::triggered, [this] { RemoverTudo(); });
    // A code that no longer is the chosen product's leaves nothing chosen.
    connect(edtCodigo, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Nothing happens while no product is chosen. With code 123 chosen, the text " 123 " keeps
        // the product because blanks are trimmed, while 1234 resets the whole entry.
        if (idProduto > 0 && t.trimmed() != cdProduto) LimpaProduto();
    });
    resize(760, 560);
}

// Describes the product lines to TAbaLinhas: how they are shown, loaded, read from the fields, put
// back into them, inserted and deleted. The tab calls these functions when needed, and they work
// on this form's fields and chosen product.
TAbaLinhas* TfrmCadPerda::CriaAbaProdutos() {
    TAbaLinhas::Config c;
    c.nomeLista = u"lsvProdutos"_s;
    const auto direita = [](const QVariant& v) { return v.toString().trimmed(); };
    c.colunas = {{PerdaCodigo, u"Código"_s, 90, {}},
                 {PerdaReferencia, u"Referência"_s, 110, {}},
                 {PerdaDescricao, u"Produto"_s, 260, {}},
                 {PerdaQuantidade, u"Qtde."_s, 60, direita},
                 {PerdaValor, u"Valor (Un.)"_s, 90, [](const QVariant& v) {
                      // Formatting happens for display; the line itself keeps the money value.
                      return regional::formatGrouped(Currency::fromVariant(v).toDouble(), 2);
                  }}};
    c.colunaChave = PerdaIdLinha;
    // Loads the saved lines of one loss, whose key is bound as :idDono, in the order they were
    // inserted by key. Code, reference and description come from the product's current record, but
    // the unit value is the one saved with the line.
    c.consulta = u"SELECT PP.idPerdaProduto, PP.idProduto, P.cdProduto, P.cdReferencia, "
                 u"P.dsProduto, PP.qtProduto, PP.vlProduto "
                 "FROM estPerdaProduto PP JOIN tbgProduto P ON P.idProduto = PP.idProduto "
                 "WHERE PP.idPerda = :idDono ORDER BY PP.idPerdaProduto"_s;
    // A part not chosen from the catalogue is registered first; the unit
    // cost stays money, never read back from its text.
    c.leCampos = [this](TAbaLinhas::Linha& l) {
        // Returning false refuses the line. CadastraProduto does its own check of the quantity
        // before it registers anything, so the check below matters for a product that was already
        // chosen.
        if (idProduto == 0 && !CadastraProduto()) return false;
        if (edtQtd->Valor() < 1)
            return Recusa(u"Informe a quantidade de peças perdidas!"_s, edtQtd);
        l.set(PerdaIdProduto, idProduto);
        l.set(PerdaCodigo, cdProduto);
        l.set(PerdaReferencia, edtReferencia->text().trimmed());
        l.set(PerdaDescricao, edtDescricao->text().trimmed());
        l.set(PerdaQuantidade, edtQtd->Valor());
        // Rounded to cents before it is stored in the line: a typed 12.346 becomes 12.35.
        // CadastraProduto rounds the catalogue cost in the same way.
        l.set(PerdaValor, Currency::fromDouble(edtValor->Valor()).roundedToCents().toVariant());
        return true;
    };
    // Enter on a line not yet written brings it back, to be changed.
    c.mostraCampos = [this](const TAbaLinhas::Linha& l) {
        // Must come first, because EscolheProduto puts the catalogue cost in edtValor and the
        // line's own value has to replace it. With a cost of 10.00 in the catalogue and 8.50 on
        // the line, the field ends at 8.50.
        EscolheProduto(l.value(PerdaIdProduto).toInt());
        edtValor->setValor(Currency::fromVariant(l.value(PerdaValor)).toDouble());
        edtQtd->setValor(l.value(PerdaQuantidade).toInt());
    };
    c.limpaCampos = [this] {
        // Clearing does not unlock the fields, so the lock is lifted separately to let the next
        // product be typed by hand.
        LimpaProduto();
        BloqueiaProduto(false);
    };
    c.procInsere = u"SPIestPerdaProduto"_s;
    c.parametrosInsere = [](db::StoredProc& sp, int idPerda, const TAbaLinhas::Linha& l) {
        // The loss key arrives as an argument and is not part of the line, so a line can be typed
        // before its loss has a key.
        sp.ParamByName(u"@idPerda"_s).Value = idPerda;
        sp.ParamByName(u"@idProduto"_s).Value = l.value(PerdaIdProduto);
        sp.ParamByName(u"@qtProduto"_s).Value = l.value(PerdaQuantidade);
        sp.ParamByName(u"@vlProduto"_s).Value = l.value(PerdaValor);
    };
    c.procExclui = u"SPDestPerdaProduto"_s;
    c.parametrosExclui = [](db::StoredProc& sp, const TAbaLinhas::Linha& l) {
        // A saved line is deleted by its own key, so two lines with the same product remain
        // distinct.
        sp.ParamByName(u"@idPerdaProduto"_s).Value = l.value(PerdaIdLinha);
    };
    auto* aba = new TAbaLinhas(c, this, tbsDados);
    aba->setObjectName(u"tbsProdutos"_s);
    return aba;
}

void TfrmCadPerda::FormShow() {
    TfrmCad_SP::FormShow();
    // The suggested date comes from Local->dtServidor and not from the clock of the workstation.
    dtpEvento->setDateTime(Local->dtServidor);
}

void TfrmCadPerda::MontaQry(bool PreencherCampos) {
    // A loss stays in the list even when its user is not found in vwUsuario, thanks to the left
    // join; the shop is required. Newest losses come first, and the key settles equal dates.
    MontaLista(QStringLiteral("SELECT P.idPerda, P.dsObservacao, P.dtEvento, P.idLoja, "
                              "P.idUsuario, L.nmLoja, U.nmUsuario "
                              "FROM estPerda P "
                              "JOIN tbgLoja L ON L.idLoja = P.idLoja "
                              "LEFT JOIN vwUsuario U ON U.idUsuario = P.idUsuario"),
               QStringLiteral("P.idPerda"), QStringLiteral("P.dtEvento DESC, P.idPerda DESC"),
               PreencherCampos);
}

void TfrmCadPerda::RetornaDados() {
    MontaLoja(0);
    // One local query fills both combos in turn and ends with the method.
    db::Query q(DM->ADOConnection1);
    MontaComboSQL(&q, QStringLiteral("SELECT idGrupo, nmGrupo FROM tbgGrupo ORDER BY nmGrupo"),
                  QStringLiteral("- GRUPOS -"), QStringLiteral("idGrupo"),
                  QStringLiteral("nmGrupo"), cmbGrupo);
    MontaComboSQL(&q, QStringLiteral("SELECT idMarca, nmMarca FROM tbgMarca ORDER BY nmMarca"),
                  QStringLiteral("- MARCAS -"), QStringLiteral("idMarca"),
                  QStringLiteral("nmMarca"), cmbMarca);
}

// Rebuilds the shop combo from the shops that are not deactivated. RetornaDados passes 0 for no
// particular shop, and SetFields passes the shop of the record being shown.
void TfrmCadPerda::MontaLoja(int idLoja) {
    db::Query q(DM->ADOConnection1);
    MontaComboSQL(
            &q,
            QStringLiteral(
                    "SELECT idLoja, nmLoja FROM tbgLoja WHERE flDesativada = 0 ORDER BY nmLoja"),
            QStringLiteral("- LOJA -"), QStringLiteral("idLoja"), QStringLiteral("nmLoja"), cmbLoja,
            idLoja);
}

void TfrmCadPerda::SetVisible() {
    dbg->clearColumns();
    dbg->addColumn({QStringLiteral("nmLoja"), QStringLiteral("Loja"), 150});
    // The column needs its own variable because its format is set apart from the three basic
    // values.
    db::GridColumn data{QStringLiteral("dtEvento"), QStringLiteral("Data"), 200};
    data.format = db::ColumnFormat::DateTime;
    dbg->addColumn(data);
    dbg->addColumn({QStringLiteral("nmUsuario"), QStringLiteral("Usuário"), 300});
}

void TfrmCadPerda::SetInsert() {
    // Receives the key of the new loss, which SetKey reads once the procedure has run.
    SPI.ParamByName(QStringLiteral("@idPerda")).Direction = db::ParamDirection::Output;
    SPI.ParamByName(QStringLiteral("@dsObservacao")).Value =
            TGeral::RetornaNulo(mmoObservacao->toPlainText().trimmed());
    SPI.ParamByName(QStringLiteral("@dtEvento")).Value = dtpEvento->dateTime();
    SPI.ParamByName(QStringLiteral("@idLoja")).Value = TGeral::ChaveComboBox(cmbLoja);
    // The user recorded is the one logged in at the insert; SetUpdate does not send a user.
    SPI.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
}

void TfrmCadPerda::SetUpdate() {
    // Sends the key, the justification and the date. The shop is a parameter of the insert alone.
    SPU.ParamByName(QStringLiteral("@idPerda")).Value = ChaveID;
    SPU.ParamByName(QStringLiteral("@dsObservacao")).Value =
            TGeral::RetornaNulo(mmoObservacao->toPlainText().trimmed());
    SPU.ParamByName(QStringLiteral("@dtEvento")).Value = dtpEvento->dateTime();
}

void TfrmCadPerda::SetDelete() { SPD.ParamByName(QStringLiteral("@idPerda")).Value = ChaveID; }

void TfrmCadPerda::SetKey() { ChaveID = SPI.ParamByName(QStringLiteral("@idPerda")).Value.toInt(); }

void TfrmCadPerda::SetFields() {
    ChaveID = QRY->FieldByName(QStringLiteral("idPerda")).AsInteger();
    // The combo is rebuilt for each record, with that record's shop passed along.
    MontaLoja(QRY->FieldByName(QStringLiteral("idLoja")).AsInteger());
    dtpEvento->setDateTime(QRY->FieldByName(QStringLiteral("dtEvento")).AsDateTime());
    mmoObservacao->setPlainText(
            QRY->FieldByName(QStringLiteral("dsObservacao")).AsString().trimmed());
}

void TfrmCadPerda::Foco() { cmbLoja->setFocus(); }

void TfrmCadPerda::tbtIncluiClick() {
    TfrmCad_SP::tbtIncluiClick();
    // The base starts the new record first. Then any product left from an earlier entry is dropped
    // and its fields are opened for typing, and the date is suggested afresh.
    LimpaProduto();
    BloqueiaProduto(false);
    dtpEvento->setDateTime(Local->dtServidor);
}

// Runs through the header in the order of the screen and stops at the first thing missing, so the
// user gets one message at a time. Blanks alone do not count as a justification, and a loss needs
// at least one line.
bool TfrmCadPerda::ValidaGravacao() {
    if (TGeral::ChaveComboBox(cmbLoja) == 0)
        return Recusa(QStringLiteral("Informe a loja!"), cmbLoja);
    if (mmoObservacao->toPlainText().trimmed().isEmpty())
        return Recusa(QStringLiteral("Justifique o cadastro de perda de mercadoria!"),
                      mmoObservacao);
    if (tbsProdutos->Linhas().isEmpty())
        return Recusa(QStringLiteral("Informe a mercadoria perdida!"), edtReferencia);
    return true;
}

void TfrmCadPerda::btnProdutoClick() {
    TfrmCadProduto f;
    const int id = SelecionaNoCadastro(*this, f);
    // A result of 0 means that no product was picked, and the current entry stays as it was.
    if (id == 0) return;
    EscolheProduto(id);
}

// Loads a product from the catalogue into the entry fields and makes it the chosen one. If the key
// is not found, the method leaves before changing anything. The quantity is not filled, just given
// the focus.
void TfrmCadPerda::EscolheProduto(int id) {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral(
            "SELECT idProduto, cdProduto, cdReferencia, dsProduto, vlCusto, idGrupo, idMarca "
            "FROM tbgProduto WHERE idProduto = :id"));
    q.ParamByName(QStringLiteral("id")).Value = id;
    Local->AbreConexao(q);
    if (q.RecordCount() == 0) return;
    // cdProduto is set before the field so that the textChanged handler, which compares the two,
    // finds them equal.
    cdProduto = q.FieldByName(QStringLiteral("cdProduto")).AsString().trimmed();
    edtCodigo->setText(cdProduto);
    idProduto = id; // after the code, whose change would forget the product
    edtReferencia->setText(q.FieldByName(QStringLiteral("cdReferencia")).AsString().trimmed());
    edtDescricao->setText(q.FieldByName(QStringLiteral("dsProduto")).AsString().trimmed());
    // The catalogue cost is a starting value; the field stays open, so another cost can be given
    // for this loss.
    edtValor->setValor(q.FieldByName(QStringLiteral("vlCusto")).AsCurrency().toDouble());
    TGeral::LocalizaItemComboBox(cmbGrupo, q.FieldByName(QStringLiteral("idGrupo")).AsInteger());
    TGeral::LocalizaItemComboBox(cmbMarca, q.FieldByName(QStringLiteral("idMarca")).AsInteger());
    // Reference, description, group and brand belong to the catalogue record and are locked once
    // it is chosen.
    BloqueiaProduto(true);
    edtQtd->setFocus();
}

// Locks or opens the four fields that describe the product. Line edits become read-only, so their
// text can still be selected, while the combos are disabled. An empty style sheet takes the grey
// away again.
void TfrmCadPerda::BloqueiaProduto(bool bloqueado) {
    for (QLineEdit* e : {edtReferencia, edtDescricao}) {
        e->setReadOnly(bloqueado);
        e->setStyleSheet(bloqueado ? PerdaCinza : QString());
    }
    for (QComboBox* c : {cmbGrupo, cmbMarca}) {
        c->setEnabled(!bloqueado);
        c->setStyleSheet(bloqueado ? PerdaCinza : QString());
    }
}

void TfrmCadPerda::LimpaProduto() {
    // Resetting the key first makes the entry count as no product while the fields are being
    // emptied.
    idProduto = 0;
    cdProduto.clear();
    {
        // Keeps this clear from sending textChanged, whose handler calls this very method.
        const QSignalBlocker b(edtCodigo);
        edtCodigo->clear();
    }
    edtReferencia->clear();
    edtDescricao->clear();
    // Entry 0 is the prompt, such as "- GRUPOS -". The count is tested because the combos are
    // empty until RetornaDados has filled them.
    if (cmbGrupo->count() > 0) cmbGrupo->setCurrentIndex(0);
    if (cmbMarca->count() > 0) cmbMarca->setCurrentIndex(0);
    edtValor->setValor(0);
    edtQtd->Clear();
}

// A part missing from the catalogue: checked, then registered through the
// product procedure, which keeps references unique whatever the loss's state.
bool TfrmCadPerda::CadastraProduto() {
    // All the checks run before the procedure, so a refused entry leaves no new product behind.
    // leCampos calls this just when idProduto is 0.
    const QString descricao = edtDescricao->text().trimmed();
    const QString referencia = edtReferencia->text().trimmed();
    if (descricao.isEmpty())
        return Recusa(QStringLiteral("Preencha o Campo 'Descrição'!"), edtDescricao);
    if (referencia.isEmpty())
        return Recusa(QStringLiteral("Preencha o Campo 'Referência'!"), edtReferencia);
    // The reference is passed as a parameter and compared with the whole catalogue. A single match
    // is enough to refuse it.
    db::Params ref;
    ref.ParamByName(QStringLiteral("r")).Value = referencia;
    if (DM->ADOConnection1
                ->scalar(QStringLiteral("SELECT COUNT(*) FROM tbgProduto WHERE cdReferencia = :r"),
                         ref)
                .toLongLong() >= 1)
        return Recusa(QStringLiteral("A referência informada já foi associada a outro produto!"),
                      edtReferencia);
    if (TGeral::ChaveComboBox(cmbGrupo) == 0)
        return Recusa(QStringLiteral("Selecione o 'Grupo'!"), cmbGrupo);
    if (TGeral::ChaveComboBox(cmbMarca) == 0)
        return Recusa(QStringLiteral("Selecione a 'Marca'!"), cmbMarca);
    // Refuses zero and negative costs alike.
    if (!(edtValor->Valor() > 0))
        return Recusa(QStringLiteral("Informe o valor de custo unitário da peça!"), edtValor);
    // The quantity is not part of the product, yet it is tested here: if it were left to leCampos,
    // the product would already be registered when the line is refused.
    if (edtQtd->Valor() < 1)
        return Recusa(QStringLiteral("Informe a quantidade de peças perdidas!"), edtQtd);
    db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPItbgProdutoPerda"));
    sp.ParamByName(QStringLiteral("@idProduto")).Direction = db::ParamDirection::Output;
    // The code goes in as it stands in the field and is read back after the call, since the
    // procedure may return another one.
    sp.ParamByName(QStringLiteral("@cdProduto")).Direction = db::ParamDirection::InputOutput;
    sp.ParamByName(QStringLiteral("@cdProduto")).Value =
            TGeral::RetornaNulo(edtCodigo->text().trimmed());
    sp.ParamByName(QStringLiteral("@cdReferencia")).Value = referencia;
    sp.ParamByName(QStringLiteral("@dsProduto")).Value = descricao;
    sp.ParamByName(QStringLiteral("@idGrupo")).Value = TGeral::ChaveComboBox(cmbGrupo);
    sp.ParamByName(QStringLiteral("@idMarca")).Value = TGeral::ChaveComboBox(cmbMarca);
    sp.ParamByName(QStringLiteral("@vlCusto")).Value =
            Currency::fromDouble(edtValor->Valor()).roundedToCents().toVariant();
    sp.ExecProc();
    // On failure idProduto is still 0, so the next attempt to add the line tries to register the
    // product again.
    if (!sp.Sucesso()) {
        Local->MSG_OK(QStringLiteral("Não foi possível gravar o produto!"));
        return false;
    }
    // The code and key that the procedure returned make the new product the chosen one. From here
    // on leCampos finds idProduto set and does not register it a second time.
    cdProduto = sp.ParamByName(QStringLiteral("@cdProduto")).Value.toString().trimmed();
    {
        // The code field is filled without sending textChanged, so nothing reacts before idProduto
        // is set below.
        const QSignalBlocker b(edtCodigo);
        edtCodigo->setText(cdProduto);
    }
    idProduto = sp.ParamByName(QStringLiteral("@idProduto")).Value.toInt();
    return true;
}

// Adding and removing lines is left to the tab, which calls back into the functions set in
// CriaAbaProdutos.
void TfrmCadPerda::btnAdicionarClick() { tbsProdutos->btnAdicionarClick(); }

void TfrmCadPerda::btnLimparClick() {
    // Takes the same two steps as the tab's limpaCampos: empty the entry, then unlock it. The
    // lines already added are not touched.
    LimpaProduto();
    BloqueiaProduto(false);
}

void TfrmCadPerda::RemoverItem() { tbsProdutos->ExcluiSelecionada(); }

// Works on the whole list, whereas RemoverItem acts on the selected line.
void TfrmCadPerda::RemoverTudo() { tbsProdutos->ExcluiTodas(); }
