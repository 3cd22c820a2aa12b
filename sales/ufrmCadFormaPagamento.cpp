/*
 * Maintains the payment methods: their sale type, card network and brand, flags, early-payment
 * discount and the fee for each number of instalments. It fills in the hooks of TfrmCad_SP:
 * MontaQry lists the records, SetFields copies one to the screen, ValidaGravacao checks it, and
 * SetInsert, SetUpdate and SetDelete load the procedures' parameters. The sale type drives the
 * card fields and the interest box through AplicaTipoVenda, which also keeps FormaCartao for the
 * validation. Fees live in a TAbaLinhas page configured by CriaAbaTaxas, with a dialog in place of
 * entry fields.
 */
#include "ufrmCadFormaPagamento.h"
#include "ufrmAdicionaTaxas.h"
#include "core/AbaLinhas.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/Regional.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The columns of a fee, as the list and the procedures name them.
const QString TaxaIdLinha = u"idTaxaForma"_s;
// These names must match the columns selected in CriaAbaTaxas, because the same strings are the
// keys under which a line's values are read and set.
const QString TaxaParcelas = u"qtParcelas"_s;
const QString TaxaValor = u"vlTaxa"_s;
} // namespace

TfrmCadFormaPagamento::TfrmCadFormaPagamento(QWidget* parent) : TfrmCad_SP(parent) {
    setObjectName(QStringLiteral("frmCadFormaPagamento"));
    setWindowTitle(QStringLiteral("Forma de Pagamento"));
    SPI.setProcedureName(QStringLiteral("SPIfinFormaPagamento2"));
    SPU.setProcedureName(QStringLiteral("SPUfinFormaPagamento2"));
    SPD.setProcedureName(QStringLiteral("SPDfinFormaPagamento"));
    // The search expressions use the table aliases FP, R, B and T of the query in MontaQry.
    // Renaming an alias there without changing it here breaks the search.
    Localiza.Adiciona(QStringLiteral("Forma"), QStringLiteral("FP.dsFormaPagamento"));
    Localiza.Adiciona(QStringLiteral("Rede"), QStringLiteral("R.nmRede"));
    Localiza.Adiciona(QStringLiteral("Bandeira"), QStringLiteral("B.nmBandeira"));
    Localiza.Adiciona(QStringLiteral("Tipo"), QStringLiteral("T.dsTipoVenda"));

    auto* g = new QGridLayout(tbsDados);
    edtCodigo = NovoEditLeitura(tbsDados, "edtCodigo", QStringLiteral("Código"), 6);
    Celula(g, 0, 0, QStringLiteral("Código"), edtCodigo);
    edtDescricao = NovoEdit(tbsDados, "edtDescricao", QStringLiteral("Descrição"), 100);
    Celula(g, 0, 1, QStringLiteral("Descrição"), edtDescricao, 2);
    cmbStatus = NovoCombo(tbsDados, "cmbStatus", QStringLiteral("Status"));
    // The order matters: parametros stores index 1 as deactivated and SetFields selects 0 or 1
    // from the same flag.
    cmbStatus->addItems({QStringLiteral("ATIVA"), QStringLiteral("DESATIVADA")});
    Celula(g, 0, 3, QStringLiteral("Status"), cmbStatus);
    // The combos of sale type, network, payment type, brand and E-notas start without items;
    // RetornaDados loads them from the database.
    cmbTipoVenda = NovoCombo(tbsDados, "cmbTipoVenda", QStringLiteral("Tipo de Venda"));
    Celula(g, 1, 0, QStringLiteral("Tipo de Venda"), cmbTipoVenda, 2);
    cmbRede = NovoCombo(tbsDados, "cmbRede", QStringLiteral("Administradora do Cartão"));
    Celula(g, 1, 2, QStringLiteral("Administradora do Cartão"), cmbRede, 2);
    cmbTipoPagamento = NovoCombo(tbsDados, "cmbTipoPagamento", QStringLiteral("Tipo de Pagamento"));
    Celula(g, 2, 0, QStringLiteral("Tipo de Pagamento"), cmbTipoPagamento, 2);
    cmbBandeira = NovoCombo(tbsDados, "cmbBandeira", QStringLiteral("Bandeira"));
    Celula(g, 2, 2, QStringLiteral("Bandeira"), cmbBandeira, 2);
    cmbTipoENotas = NovoCombo(tbsDados, "cmbTipoENotas", QStringLiteral("Tipo Emissão E-notas"));
    Celula(g, 3, 0, QStringLiteral("Tipo Emissão E-notas"), cmbTipoENotas, 2);

    chkEmiteCarne = NovaCaixa(tbsDados, "chkEmiteCarne", QStringLiteral("Emite Carnê"));
    chkEmiteCarne->setToolTip(QStringLiteral("Se Marcado permite Imprimir Carnê"));
    chkCobraJuros = NovaCaixa(tbsDados, "chkCobraJuros", QStringLiteral("Cobrar Juros"));
    chkCobraJuros->setToolTip(QStringLiteral("Se Marcado Irá Cobrar Juros na tela de Baixa"));
    chkTaxa = NovaCaixa(tbsDados, "chkTaxa", QStringLiteral("Habilita Taxas de Parcelamento"));
    chkBaixa = NovaCaixa(tbsDados, "chkBaixa", QStringLiteral("Exibe no Caixa"));
    chkBaixa->setToolTip(QStringLiteral("Se Marcado Irá Ser Exibido na tela de Baixa de Parcelas"));
    chkContabilizaCaixa =
            NovaCaixa(tbsDados, "chkContabilizaCaixa", QStringLiteral("Contaliza Caixa Analítico"));
    chkBaixaAutomatica = NovaCaixa(tbsDados, "chkBaixaAutomatica",
                                   QStringLiteral("Baixa Automática ao Lançar Venda"));
    chkHabilitaNSU = NovaCaixa(tbsDados, "chkHabilitaNSU", QStringLiteral("Habilita NSU"));
    auto* caixas = new QGridLayout;
    const QList<QCheckBox*> ordem{chkEmiteCarne,       chkCobraJuros,      chkTaxa,       chkBaixa,
                                  chkContabilizaCaixa, chkBaixaAutomatica, chkHabilitaNSU};
    // The boxes fill two columns row by row. Index 5, for example, lands in row 2, column 1, and
    // the last one, index 6, stands alone in row 3.
    for (int i = 0; i < ordem.size(); ++i) caixas->addWidget(ordem[i], i / 2, i % 2);
    g->addLayout(caixas, 8, 0, 1, 4);

    gbDesconto = new QGroupBox(QStringLiteral("DESCONTO"), tbsDados);
    gbDesconto->setObjectName(QStringLiteral("gbDesconto"));
    auto* desconto = new QHBoxLayout(gbDesconto);
    auto* aviso = new QLabel(
            QStringLiteral(
                    "CASO A FATURA SEJA PAGA O ATÉ O VENCIMENTO COM ESTA FORMA DE PAGAMENTO SERÁ "
                    "CONSEDIDO O DESCONTO"),
            gbDesconto);
    aviso->setWordWrap(true);
    desconto->addWidget(aviso, 1);
    desconto->addWidget(new QLabel(QStringLiteral("Desconto"), gbDesconto));
    fedtDesconto = new TFloatEdt(gbDesconto);
    fedtDesconto->setObjectName(QStringLiteral("fedtDesconto"));
    fedtDesconto->setToolTip(QStringLiteral("Desconto"));
    fedtDesconto->setMaxDigitado(6);
    desconto->addWidget(fedtDesconto);
    desconto->addWidget(new QLabel(QStringLiteral("%"), gbDesconto));
    g->addWidget(gbDesconto, 9, 0, 1, 4);

    gbTaxas = new QGroupBox(QStringLiteral("TAXAS DE PARCELAMENTO"), tbsDados);
    gbTaxas->setObjectName(QStringLiteral("gbTaxas"));
    auto* taxas = new QVBoxLayout(gbTaxas);
    // gbTaxas must exist by now, since CriaAbaTaxas makes it the parent of the page. lsvTaxas and
    // btnAdicionar are only shortcuts to widgets that the page created.
    tbsTaxas = CriaAbaTaxas();
    lsvTaxas = tbsTaxas->lsvLinhas;
    btnAdicionar = tbsTaxas->btnAdicionar;
    // The page's field panel holds nothing but the remove button, because the count and the rate
    // are typed in a dialog.
    auto* botoes = new QHBoxLayout(tbsTaxas->pnlCampos);
    botoes->setContentsMargins(0, 0, 0, 0);
    btnRemover = new QPushButton(QStringLiteral("Remover"), tbsTaxas->pnlCampos);
    btnRemover->setObjectName(QStringLiteral("btnRemover"));
    btnRemover->setAutoDefault(false);
    botoes->addStretch();
    botoes->addWidget(btnRemover);
    taxas->addWidget(tbsTaxas, 1);
    // From here on the base form knows the page. This class only describes how fees are read,
    // inserted and deleted; it does not run those procedures itself.
    AdicionaAbaLinhas(tbsTaxas);
    g->addWidget(gbTaxas, 10, 0, 1, 4);
    // The fee list takes the spare height when the window grows; the rows above keep their size.
    g->setRowStretch(10, 1);

    // The activated signal comes from a choice by the user, not from setCurrentIndex. Code that
    // sets the type itself must therefore call AplicaTipoVenda, as SetFields and tbtIncluiClick
    // do.
    Liga(cmbTipoVenda, &QComboBox::activated, [this] { AplicaTipoVenda(); });
    // Likewise, clicked is not emitted by setChecked, so loading a record has to call
    // HabilitaTaxas explicitly.
    for (QCheckBox* c : {chkTaxa, chkContabilizaCaixa, chkBaixaAutomatica})
        Liga(c, &QCheckBox::clicked, [this] { HabilitaTaxas(); });
    Liga(btnRemover, &QPushButton::clicked, [this] { btnRemoverClick(); });
    resize(720, 640);
}

// The fee of a count comes from its dialog (opened by "Adicionar", or by Enter
// on a fee not yet written, to change it); a count has one fee. A written fee
// is removed, not changed.
TAbaLinhas* TfrmCadFormaPagamento::CriaAbaTaxas() {
    TAbaLinhas::Config c;
    c.nomeLista = u"lsvTaxas"_s;
    const Qt::Alignment direita = Qt::AlignRight | Qt::AlignVCenter;
    // The formatter affects the display only: a rate of 2.5 is shown with two decimals while the
    // line keeps the number itself.
    c.colunas = {{TaxaParcelas, u"Parcelas"_s, 90, {}, direita},
                 {TaxaValor, u"Taxa (%)"_s, 90,
                  [](const QVariant& v) { return regional::formatGrouped(v.toDouble(), 2); },
                  direita}};
    // The key is the fee's own id. It comes from the query below and is what the delete procedure
    // receives.
    c.colunaChave = TaxaIdLinha;
    c.ordenavel = true;
    // The owner bound to :idDono is the payment method, so the page shows the fees of one method
    // at a time.
    c.consulta = u"SELECT idTaxaForma, qtParcelas, vlTaxa FROM finTaxaFormaPagamento WHERE "
                 u"idFormaPagamento = :idDono "
                 "ORDER BY qtParcelas"_s;
    // Returning false means that the line was not accepted, and each such exit comes before the
    // first l.set, so l is still as it was received. The lambda reads tbsTaxas when it runs, not
    // when it is built; the member is assigned only after this function returns.
    c.leCampos = [this](TAbaLinhas::Linha& l) {
        TfrmAdicionaTaxas f(this);
        // A line that already has a count is being changed, so the dialog opens with its values. A
        // new line has none and the dialog keeps its initial ones.
        const bool alterando = l.contains(TaxaParcelas);
        if (alterando) {
            f.iedtParcelas->setValor(l.value(TaxaParcelas).toInt());
            f.fedtTaxa->setValor(l.value(TaxaValor).toDouble());
        }
        if (Local->ShowModal(f) != mrOk) return false;
        const int parcelas = f.iedtParcelas->Valor();
        // A fee that keeps its count must skip the duplicate search, or it would find itself.
        // Changing the rate of the 3-instalment fee from 2.5 to 2.9 passes; moving it to 6
        // instalments is refused if another line already has 6.
        const bool mesma = alterando && l.value(TaxaParcelas).toInt() == parcelas;
        if (!mesma)
            for (const TAbaLinhas::Linha& outra : tbsTaxas->Linhas())
                if (outra.value(TaxaParcelas).toInt() == parcelas) {
                    Local->MSG_OK(u"Taxa já Adicionada!"_s, true);
                    return false;
                }
        l.set(TaxaParcelas, parcelas);
        l.set(TaxaValor, f.fedtTaxa->Valor());
        return true;
    };
    // The dialog is the page's entry fields: Enter opens it on the line, and
    // cancelling it leaves the line as it was.
    c.mostraCampos = [this](const TAbaLinhas::Linha&) {
        // The dialog is modal, so this call returns only after it was confirmed or cancelled.
        // Giving up the edit must come afterwards, because the dialog is prefilled from the line
        // under edit.
        tbsTaxas->btnAdicionarClick();
        tbsTaxas->DesisteEdicao();
    };
    c.procInsere = u"SPIfinTaxaFormaPagamento"_s;
    // The method's key arrives as an argument instead of being read from the line, as a fee typed
    // for a new method exists before that method has a key.
    c.parametrosInsere = [](db::StoredProc& sp, int idForma, const TAbaLinhas::Linha& l) {
        sp.ParamByName(u"@idFormaPagamento"_s).Value = idForma;
        sp.ParamByName(u"@qtParcelas"_s).Value = l.value(TaxaParcelas);
        sp.ParamByName(u"@vlTaxa"_s).Value = l.value(TaxaValor);
    };
    c.procExclui = u"SPDfinTaxaFormaPagamento"_s;
    // Deleting needs only the fee's own key, not the method's.
    c.parametrosExclui = [](db::StoredProc& sp, const TAbaLinhas::Linha& l) {
        sp.ParamByName(u"@idTaxaForma"_s).Value = l.value(TaxaIdLinha);
    };
    auto* aba = new TAbaLinhas(c, this, gbTaxas);
    aba->setObjectName(u"tbsTaxas"_s);
    return aba;
}

// ------------------------------------------------------------------ hooks

void TfrmCadFormaPagamento::MontaQry(bool PreencherCampos) {
    // The columns selected here are the ones SetFields and SetVisible refer to by name, so the
    // three change together. Payment type, network and brand use LEFT JOIN because a method may
    // lack them: parametros stores null for a network or brand not chosen, and an inner join would
    // drop such methods from the list. The sale type is an inner join, as ValidaGravacao demands
    // one.
    MontaLista(
            QStringLiteral("SELECT FP.idFormaPagamento, FP.cdFormaPagamento, FP.dsFormaPagamento, "
                           "FP.prcDesconto, "
                           "FP.flDesativada, FP.flCobraJuros, FP.flEmiteCarne, T.idTipoVenda, "
                           "T.dsTipoVenda, "
                           "TF.idTipoForma, TF.cdTipoForma, TF.nmTipoForma, "
                           "TF.cdTipoForma || ' - ' || TF.nmTipoForma AS dsTipoForma, R.idRede, "
                           "COALESCE(R.nmRede, '-') AS nmRede, B.idBandeira, B.nmBandeira, "
                           "FP.flTaxa, FP.flBaixa, "
                           "FP.flContabilizaCaixa, FP.flBaixaAutomatica, FP.flHabilitaNSU, "
                           "FP.dsFormaPagamentoNFCeENotas "
                           "FROM finFormaPagamento FP "
                           "JOIN finTipoVenda T ON T.idTipoVenda = FP.idTipoVenda "
                           "LEFT JOIN finTipoFormaPagamento TF ON TF.idTipoForma = FP.idTipoForma "
                           "LEFT JOIN finRede R ON R.idRede = FP.idRede "
                           "LEFT JOIN finBandeira B ON B.idBandeira = FP.idBandeira"),
            QStringLiteral("FP.idFormaPagamento"),
            QStringLiteral("T.dsTipoVenda, FP.dsFormaPagamento"), PreencherCampos);
}

// Loads the choices of the combos. These must be in place before SetFields runs, since it selects
// items by key or by text among those loaded here.
void TfrmCadFormaPagamento::RetornaDados() {
    db::Query q(DM->ADOConnection1);
    // The text with dashes is the entry for no choice. ValidaGravacao recognises it by key 0, and
    // AplicaTipoVenda returns to it by selecting index 0. ORDER BY 2 sorts by the uppercase text
    // that is shown.
    MontaComboSQL(&q,
                  QStringLiteral("SELECT idTipoVenda, UPPER(dsTipoVenda) AS dsTipoVenda FROM "
                                 "finTipoVenda ORDER BY 2"),
                  QStringLiteral("- TIPO VENDA -"), QStringLiteral("idTipoVenda"),
                  QStringLiteral("dsTipoVenda"), cmbTipoVenda);
    MontaComboSQL(&q, QStringLiteral("SELECT idRede, nmRede FROM finRede ORDER BY nmRede"),
                  QStringLiteral("- ADMINISTRADORA -"), QStringLiteral("idRede"),
                  QStringLiteral("nmRede"), cmbRede);
    MontaComboSQL(
            &q,
            QStringLiteral(
                    "SELECT idTipoForma, cdTipoForma || ' - ' || UPPER(nmTipoForma) AS dsTipoForma "
                    "FROM finTipoFormaPagamento ORDER BY nmTipoForma"),
            QStringLiteral("- TIPO DE PAGAMENTO -"), QStringLiteral("idTipoForma"),
            QStringLiteral("dsTipoForma"), cmbTipoPagamento);
    MontaComboSQL(&q,
                  QStringLiteral("SELECT idBandeira, UPPER(nmBandeira) AS nmBandeira FROM "
                                 "finBandeira ORDER BY 2"),
                  QStringLiteral("- BANDEIRA -"), QStringLiteral("idBandeira"),
                  QStringLiteral("nmBandeira"), cmbBandeira);
    // The eNotas types are texts: the item's text is what is stored.
    cmbTipoENotas->clear();
    // This entry must stay at index 0: the validation refuses index 0 or lower, and SetFields
    // falls back to it.
    cmbTipoENotas->addItem(QStringLiteral("- TIPO DE EMISSÃO ENOTAS -"));
    // The query object was used for the combos above, so it is closed before it gets a new text.
    q.Close();
    q.SQL.setText(QStringLiteral(
            "SELECT DISTINCT dsFormaPagamentoNFCeENotas AS ds FROM finTipoFormaPagamento "
            "WHERE dsFormaPagamentoNFCeENotas IS NOT NULL ORDER BY 1"));
    q.Open();
    // Texts are trimmed here and again in SetFields before the lookup. Trimming on one side only
    // would make a padded value miss its item.
    for (q.First(); !q.Eof(); q.Next())
        cmbTipoENotas->addItem(q.FieldByName(QStringLiteral("ds")).AsString().trimmed());
    q.Close();
    cmbTipoENotas->setCurrentIndex(0);
}

// The second "Forma de Pagamento" column shows the method's payment type.
void TfrmCadFormaPagamento::SetVisible() {
    // Clearing first keeps the columns from being added twice if this runs again.
    dbg->clearColumns();
    dbg->addColumn({QStringLiteral("cdFormaPagamento"), QStringLiteral("Código"), 40});
    dbg->addColumn({QStringLiteral("dsFormaPagamento"), QStringLiteral("Forma de Pagamento"), 180});
    dbg->addColumn({QStringLiteral("dsTipoVenda"), QStringLiteral("Tipo de Venda"), 90});
    dbg->addColumn({QStringLiteral("dsTipoForma"), QStringLiteral("Forma de Pagamento"), 170});
    dbg->addColumn({QStringLiteral("nmRede"), QStringLiteral("Rede"), 200});
}

// Fills the parameters common to insert and update, so a new field is added once for both
// procedures. Both must accept the same parameter names; the key is left to SetUpdate.
void TfrmCadFormaPagamento::parametros(db::StoredProc& sp) {
    const int rede = TGeral::ChaveComboBox(cmbRede);
    const int bandeira = TGeral::ChaveComboBox(cmbBandeira);
    const double desconto = fedtDesconto->Valor();
    sp.ParamByName(QStringLiteral("@dsFormaPagamento")).Value = edtDescricao->text().trimmed();
    sp.ParamByName(QStringLiteral("@idTipoVenda")).Value = TGeral::ChaveComboBox(cmbTipoVenda);
    // The flag means deactivated, so index 0, "ATIVA", sends false.
    sp.ParamByName(QStringLiteral("@flDesativada")).Value = cmbStatus->currentIndex() == 1;
    // No network or brand goes to the database as null rather than as key 0, which matches the
    // LEFT JOINs of the list. A chosen key such as 4 is sent unchanged.
    sp.ParamByName(QStringLiteral("@idRede")).Value = rede > 0 ? QVariant(rede) : QVariant();
    sp.ParamByName(QStringLiteral("@idBandeira")).Value =
            bandeira > 0 ? QVariant(bandeira) : QVariant();
    sp.ParamByName(QStringLiteral("@flCobraJuros")).Value = chkCobraJuros->isChecked();
    sp.ParamByName(QStringLiteral("@flEmiteCarne")).Value = chkEmiteCarne->isChecked();
    // There is no null case here, unlike the network and brand, because ValidaGravacao refuses a
    // method without a payment type.
    sp.ParamByName(QStringLiteral("@idTipoForma")).Value = TGeral::ChaveComboBox(cmbTipoPagamento);
    // A discount of 0 is stored as null, meaning none; 5 is sent as 5.
    sp.ParamByName(QStringLiteral("@prcDesconto")).Value =
            desconto == 0 ? QVariant() : QVariant(desconto);
    sp.ParamByName(QStringLiteral("@flTaxa")).Value = chkTaxa->isChecked();
    sp.ParamByName(QStringLiteral("@flBaixa")).Value = chkBaixa->isChecked();
    sp.ParamByName(QStringLiteral("@flContabilizaCaixa")).Value = chkContabilizaCaixa->isChecked();
    sp.ParamByName(QStringLiteral("@flBaixaAutomatica")).Value = chkBaixaAutomatica->isChecked();
    sp.ParamByName(QStringLiteral("@flHabilitaNSU")).Value = chkHabilitaNSU->isChecked();
    // The item's text is stored, not a key. The validation has already refused index 0, so the
    // prompt text itself is not sent.
    sp.ParamByName(QStringLiteral("@dsFormaPagamentoNFCeENotas")).Value =
            cmbTipoENotas->currentText().trimmed();
}

// No key is passed on insert; the procedure hands it back and SetKey picks it up.
void TfrmCadFormaPagamento::SetInsert() { parametros(SPI); }

void TfrmCadFormaPagamento::SetUpdate() {
    // The update targets the record last loaded into ChaveID by SetFields or SetKey.
    SPU.ParamByName(QStringLiteral("@idFormaPagamento")).Value = ChaveID;
    parametros(SPU);
}

void TfrmCadFormaPagamento::SetDelete() {
    SPD.ParamByName(QStringLiteral("@idFormaPagamento")).Value = ChaveID;
}

void TfrmCadFormaPagamento::SetKey() {
    // The key is read back from the insert procedure's own parameter, so this is meaningful only
    // after SPI has been executed.
    ChaveID = SPI.ParamByName(QStringLiteral("@idFormaPagamento")).Value.toInt();
}

// Copies the current row of the list query to the screen. The order of the steps matters around
// the sale type, because applying it resets other fields.
void TfrmCadFormaPagamento::SetFields() {
    ChaveID = QRY->FieldByName(QStringLiteral("idFormaPagamento")).AsInteger();
    // The code is padded to three digits for display: 7 becomes 007, while 1234 stays whole.
    edtCodigo->setText(
            QString::number(QRY->FieldByName(QStringLiteral("cdFormaPagamento")).AsInteger())
                    .rightJustified(3, u'0'));
    edtDescricao->setText(QRY->FieldByName(QStringLiteral("dsFormaPagamento")).AsString());
    cmbStatus->setCurrentIndex(QRY->FieldByName(QStringLiteral("flDesativada")).AsBoolean() ? 1
                                                                                            : 0);
    TGeral::LocalizaItemComboBox(cmbTipoVenda,
                                 QRY->FieldByName(QStringLiteral("idTipoVenda")).AsInteger());
    // This must come after the type is selected and before the network, brand and interest box are
    // filled. It puts both combos back to index 0 and may untick the interest box, so a later call
    // would wipe the values just loaded.
    AplicaTipoVenda();
    TGeral::LocalizaItemComboBox(cmbRede, QRY->FieldByName(QStringLiteral("idRede")).AsInteger());
    TGeral::LocalizaItemComboBox(cmbBandeira,
                                 QRY->FieldByName(QStringLiteral("idBandeira")).AsInteger());
    TGeral::LocalizaItemComboBox(cmbTipoPagamento,
                                 QRY->FieldByName(QStringLiteral("idTipoForma")).AsInteger());
    // findText gives -1 for a text that is not in the list. That case lands on the prompt at index
    // 0, and the user then has to choose a type before the method can be saved.
    const int enotas = cmbTipoENotas->findText(
            QRY->FieldByName(QStringLiteral("dsFormaPagamentoNFCeENotas")).AsString().trimmed());
    cmbTipoENotas->setCurrentIndex(enotas > 0 ? enotas : 0);
    chkEmiteCarne->setChecked(QRY->FieldByName(QStringLiteral("flEmiteCarne")).AsBoolean());
    chkCobraJuros->setChecked(QRY->FieldByName(QStringLiteral("flCobraJuros")).AsBoolean());
    chkTaxa->setChecked(QRY->FieldByName(QStringLiteral("flTaxa")).AsBoolean());
    chkBaixa->setChecked(QRY->FieldByName(QStringLiteral("flBaixa")).AsBoolean());
    chkContabilizaCaixa->setChecked(
            QRY->FieldByName(QStringLiteral("flContabilizaCaixa")).AsBoolean());
    chkBaixaAutomatica->setChecked(
            QRY->FieldByName(QStringLiteral("flBaixaAutomatica")).AsBoolean());
    chkHabilitaNSU->setChecked(QRY->FieldByName(QStringLiteral("flHabilitaNSU")).AsBoolean());
    fedtDesconto->setValor(QRY->FieldByName(QStringLiteral("prcDesconto")).AsFloat());
    // Runs after chkTaxa has been set, because the state of the fee group is taken from that box.
    HabilitaTaxas();
}

void TfrmCadFormaPagamento::Foco() {
    // Selecting the whole description lets typing replace it at once.
    edtDescricao->setFocus();
    edtDescricao->selectAll();
}

void TfrmCadFormaPagamento::tbtIncluiClick() {
    TfrmCad_SP::tbtIncluiClick();
    // The base class decides whether an insert really starts. If it does not, the fields still
    // belong to the record on screen and must not be touched.
    if (Op != TOperacao::i) return;
    // The code is not among the parameters sent on save, so a new method shows it blank.
    edtCodigo->clear();
    // Brings FormaCartao and the fee group in line with the fields of the new record; otherwise
    // the validation could still go by the type of the record shown before.
    AplicaTipoVenda();
    HabilitaTaxas();
}

// ------------------------------------------------------------------ save

bool TfrmCadFormaPagamento::ValidaGravacao() {
    // The checks run one at a time and the first failure ends the save, with the field concerned
    // handed to Recusa. A description of blanks counts as empty, matching the trimmed text that
    // parametros sends.
    if (edtDescricao->text().trimmed().isEmpty())
        return Recusa(QStringLiteral("O campo 'Descrição' deve ser preenchido!"), edtDescricao);
    if (TGeral::ChaveComboBox(cmbTipoVenda) == 0)
        return Recusa(QStringLiteral("O campo 'Tipo' deve ser preenchido!"), cmbTipoVenda);
    // FormaCartao was set by the last AplicaTipoVenda, so it has to be current by the time of
    // saving. Network and brand are demanded only for a card method.
    if (FormaCartao && TGeral::ChaveComboBox(cmbRede) == 0)
        return Recusa(QStringLiteral("Informe a administradora do cartão!"), cmbRede);
    if (FormaCartao && TGeral::ChaveComboBox(cmbBandeira) == 0)
        return Recusa(QStringLiteral("O campo 'Bandeira' deve ser preenchido!"), cmbBandeira);
    if (TGeral::ChaveComboBox(cmbTipoPagamento) == 0)
        return Recusa(QStringLiteral("O campo 'Tipo de Pagamento' deve ser preenchido!"),
                      cmbTipoPagamento);
    // Tested by index because these items have no key; the comparison also covers -1, a combo with
    // nothing selected.
    if (cmbTipoENotas->currentIndex() <= 0)
        return Recusa(QStringLiteral("O campo 'Tipo Emissão E-notas' deve ser preenchido!"),
                      cmbTipoENotas);
    // Together with the next check this accepts from 0 up to, but not including, 100: 99.99
    // passes, 100 is refused.
    if (fedtDesconto->Valor() < 0)
        return Recusa(QStringLiteral("Verifique a porcentagem informada!"), fedtDesconto);
    if (fedtDesconto->Valor() >= 100)
        return Recusa(QStringLiteral("Informe uma porcentagem inferior a 100%!"), fedtDesconto);
    return true;
}

// ------------------------------------------------------------ sale type

// Only card methods name a network and a brand; only instalments on credit
// charge interest. Changing the type hides the fees from the list, but they
// stay on the page and are saved with the method.
void TfrmCadFormaPagamento::AplicaTipoVenda() {
    const int tipo = TGeral::ChaveComboBox(cmbTipoVenda);
    // Any other key, including 0 for no type chosen, only clears FormaCartao. The combos, the
    // interest box and the fee list keep the state they had.
    if (tipo != TipoVendaAVista && tipo != TipoVendaCartao && tipo != TipoVendaCrediario) {
        FormaCartao = false;
        return;
    }
    FormaCartao = tipo == TipoVendaCartao;
    for (QComboBox* c : {cmbRede, cmbBandeira}) {
        // The reset happens for card methods too, so picking the card type again clears a network
        // and brand already chosen. An empty combo gets -1, as it has no item 0 to select.
        c->setCurrentIndex(c->count() > 0 ? 0 : -1);
        c->setEnabled(FormaCartao);
    }
    const bool juros = tipo == TipoVendaCrediario;
    chkCobraJuros->setEnabled(juros);
    // Disabling the box is not enough: parametros reads its tick even when it is disabled, so the
    // flag would still be saved.
    if (!juros) chkCobraJuros->setChecked(false);
    if (!FormaCartao) lsvTaxas->clear();
}

// ------------------------------------------------------------------ fees

void TfrmCadFormaPagamento::HabilitaTaxas() {
    // The group follows chkTaxa alone. Disabling it also disables the list and buttons inside, but
    // no fee is removed: unticking the box changes only the flag that is saved.
    const bool habilitado = chkTaxa->isChecked();
    gbTaxas->setEnabled(habilitado);
    // The list gets the button colour when disabled so that it looks inactive. The viewport is set
    // as well, because the rows are drawn on it and not on the outer frame.
    lsvTaxas->setBackgroundRole(habilitado ? QPalette::Base : QPalette::Button);
    lsvTaxas->viewport()->setBackgroundRole(habilitado ? QPalette::Base : QPalette::Button);
}

// Goes through the page's own handler, so a fee added this way meets the same dialog and duplicate
// check as one added with its button.
void TfrmCadFormaPagamento::btnAdicionarClick() { tbsTaxas->btnAdicionarClick(); }

void TfrmCadFormaPagamento::btnRemoverClick() {
    QTreeWidgetItem* item = lsvTaxas->currentItem();
    // In a tree widget the current item and the selection are separate: an item can be current
    // without being selected. Requiring both keeps a fee from being removed when none is
    // highlighted.
    if (!item || !item->isSelected()) {
        Local->MSG_OK(QStringLiteral("Selecione ao menos uma tava!"));
        return;
    }
    // The page does the removal, as it holds the lines and knows from the configuration how a
    // written fee is deleted.
    tbsTaxas->ExcluiSelecionada();
}
