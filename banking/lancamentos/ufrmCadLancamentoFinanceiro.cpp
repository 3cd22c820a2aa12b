/*
 * Keeps the financial entries of the stores a user may work with, and the instalments and boletos
 * made from them. The base form drives the record: it calls the methods here to build the query,
 * fill the fields, check them and pass them to the insert, update and delete procedures. A second
 * tab lists the current entry's instalments, and its buttons create the instalment, then generate,
 * cancel or print boletos for the ticked rows. That tree doubles as state: the actions read keys
 * and dates stored in its cells, so it is reloaded after each attempt to change them. Once an
 * instalment exists, the entry cannot be deleted and its main fields are frozen.
 */
#include "ufrmCadLancamentoFinanceiro.h"
#include "banking/boleto/GeraBoleto.h"
#include "banking/impressao/ufrmImprimeBoleto.h"
#include "core/DM.h"
#include "core/FiltroRelatorio.h"
#include "core/Local.h"
#include "database/Procedures.h"
#include "platform/db/Currency.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/Regional.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The codes below serve twice: as tags on the buttons and menu actions, and as the argument of
// exigeOperacao at the click. Both places must use the same code for one action.
constexpr int OpAltera = 100000051;
constexpr int OpExclui = 100000052;
constexpr int OpLancaFatura = 100000096;
constexpr int OpImprimeBoleto = 100000219;
constexpr int OpGeraBoleto = 100000169;
constexpr int OpCancelaBoleto = 100000170;

// The dates are read back by position, so the literal text counts: "De: " puts the first date at
// 4, and "  até:  " puts the second at 22. Changing a word or a space here means changing the
// offsets in btnLocalizaClick.
const QString MascaraDataBusca = QStringLiteral("\\De: !99/99/9999  \\até:  !99/99/9999;1;_");
const QString FormatoDataLancamento = QStringLiteral("dd/MM/yyyy HH:mm");

// Columns of lsvFaturas and the role that keeps each key.
enum ColunaFatura {
    // The order must match the header labels set in the constructor. Several columns also hold a
    // value under ChaveFatura beside their text: the instalment id in cReferencia, the due date in
    // cVencimento, the boleto id in cNossoNumero.
    cReferencia = 0,
    cVencimento,
    cValor,
    cForma,
    cNossoNumero,
    cPagamento,
    cVlPago,
    cUsuario,
    cLojaBaixa
};
constexpr int ChaveFatura = Qt::UserRole;

// Rounds while still in Currency, so the conversion to double for display starts from whole cents.
QString moedaLancamento(const Currency& v) {
    return regional::formatGrouped(v.roundedToCents().toDouble(), 2);
}

// A null date gives empty text, so an unpaid instalment shows a blank payment cell.
QString dataLancamento(const db::Field& f) {
    return f.IsNull() ? QString() : f.AsDateTime().toString(QStringLiteral("dd/MM/yyyy"));
}

// The "De: dd/mm/yyyy  até:  dd/mm/yyyy" search text's dates.
QDate dataDoTexto(const QString& texto, int inicio) {
    // Takes the ten characters from the given position. Blanks left in the mask, or a day that
    // does not exist such as 31/04/2024, give an invalid QDate, which the caller must test.
    return QDate::fromString(texto.mid(inicio, 10), QStringLiteral("dd/MM/yyyy"));
}

} // namespace

TfrmCadLancamentoFinanceiro::TfrmCadLancamentoFinanceiro(QWidget* parent)
    : TfrmCad_SPMestreDetalhe(parent) {
    setObjectName(QStringLiteral("frmCadLancamentoFinanceiro"));
    setWindowTitle(QStringLiteral("Lançamentos Financeiros"));
    SPI.setProcedureName(QStringLiteral("SPIfinMovimentoFinanceiro"));
    SPU.setProcedureName(QStringLiteral("SPUfinMovimentoFinanceiro"));
    SPD.setProcedureName(QStringLiteral("SPDfinMovimentoFinanceiro"));
    setTagAltera(OpAltera);
    setTagExclui(OpExclui);
    RetornaDadosAoMudar = true;
    LinhasLista = 20;
    // "Data" is searched by the period its mask holds (MontaQry); the others by the typed text.
    Localiza.Adiciona(QStringLiteral("Data"), QStringLiteral("MF.dtMovimento"));
    // The search methods recognise the period search by index 0, so "Data" has to stay the first
    // entry and new ones go after it.
    Localiza.Adiciona(QStringLiteral("Funcionário"), QStringLiteral("U.nmUsuario"));
    Localiza.Adiciona(QStringLiteral("Tipo de Movimento"), QStringLiteral("TM.dsTipoMovimento"));
    Localiza.Adiciona(QStringLiteral("Desc. Movimento"),
                      QStringLiteral("MF.dsMovimentoFinanceiro"));

    cmbLojaFiltro = new QComboBox(PNL);
    cmbLojaFiltro->setObjectName(QStringLiteral("cmbLojaFiltro"));
    // If the panel has no box layout the combo is still created and merely not placed, so MontaQry
    // can read it without a null check.
    if (auto* barra = qobject_cast<QBoxLayout*>(PNL->layout())) {
        barra->addWidget(new QLabel(QStringLiteral("Loja:"), PNL));
        barra->addWidget(cmbLojaFiltro);
    }
    Liga(cmbLocalizaPor, &QComboBox::currentIndexChanged, [this] { cmbLocalizaPorChange(); });

    // ------------------------------------------------------------ Principal
    auto* grade = new QGridLayout(tbsPrincipal);
    auto rotulo = [this](const QString& t) { return new QLabel(t, tbsPrincipal); };
    edtCdMovimento = new QLineEdit(tbsPrincipal);
    edtCdMovimento->setObjectName(QStringLiteral("edtCdMovimento"));
    // The code is shown but never sent: neither SetInsert nor SetUpdate passes it to its
    // procedure.
    edtCdMovimento->setReadOnly(true);
    cmbLojaCadastro = new QComboBox(tbsPrincipal);
    cmbLojaCadastro->setObjectName(QStringLiteral("cmbLojaCadastro"));
    cmbUnidades = new QComboBox(tbsPrincipal);
    cmbUnidades->setObjectName(QStringLiteral("cmbUnidades"));
    cmbFuncionario = new QComboBox(tbsPrincipal);
    cmbFuncionario->setObjectName(QStringLiteral("cmbFuncionario"));
    cmbTipoMovimento = new QComboBox(tbsPrincipal);
    cmbTipoMovimento->setObjectName(QStringLiteral("cmbTipoMovimento"));
    iedtQtde = new TIntegerEdt(tbsPrincipal);
    iedtQtde->setObjectName(QStringLiteral("iedtQtde"));
    fedtvlLancamento = new TFloatEdt(tbsPrincipal);
    fedtvlLancamento->setObjectName(QStringLiteral("fedtvlLancamento"));
    cmbFormaPagamento = new QComboBox(tbsPrincipal);
    cmbFormaPagamento->setObjectName(QStringLiteral("cmbFormaPagamento"));
    edtCdDocumento = new QLineEdit(tbsPrincipal);
    edtCdDocumento->setObjectName(QStringLiteral("edtCdDocumento"));
    edtCdDocumento->setMaxLength(50);
    dedtRegistro = new DateTimePicker(tbsPrincipal);
    dedtRegistro->setObjectName(QStringLiteral("dedtRegistro"));
    dedtRegistro->setDisplayFormat(FormatoDataLancamento);
    // Disabled because it only displays the recording date; the date that is saved comes from
    // dedtMovimento.
    dedtRegistro->setEnabled(false);
    dedtMovimento = new DateTimePicker(tbsPrincipal);
    dedtMovimento->setObjectName(QStringLiteral("dedtMovimento"));
    dedtMovimento->setDisplayFormat(FormatoDataLancamento);
    mmoDescricao = new QPlainTextEdit(tbsPrincipal);
    mmoDescricao->setObjectName(QStringLiteral("mmoDescricao"));
    // At most 300 characters, as the column holds.
    connect(mmoDescricao, &QPlainTextEdit::textChanged, this, [this] {
        // Setting the cut text fires textChanged again, and the second pass stops because the
        // length is now within the limit: 305 pasted characters become 300, and 300 are left
        // alone.
        const QString t = mmoDescricao->toPlainText();
        if (t.size() > 300) mmoDescricao->setPlainText(t.left(300));
    });
    // The row counter moves on where a label starts a new line, and the widgets after it reuse the
    // value, so these calls depend on their order. "Código" sits in row 0, "Loja" and "Unidade" in
    // row 1, and so on until the "Descrição" label takes row 6 and its text row 7, across all four
    // columns.
    int l = 0;
    grade->addWidget(rotulo(QStringLiteral("Código:")), l, 0);
    grade->addWidget(edtCdMovimento, l, 1);
    grade->addWidget(rotulo(QStringLiteral("Loja:")), ++l, 0);
    grade->addWidget(cmbLojaCadastro, l, 1);
    grade->addWidget(rotulo(QStringLiteral("Unidade:")), l, 2);
    grade->addWidget(cmbUnidades, l, 3);
    grade->addWidget(rotulo(QStringLiteral("Funcionário:")), ++l, 0);
    grade->addWidget(cmbFuncionario, l, 1);
    grade->addWidget(rotulo(QStringLiteral("Tipo de Movimento:")), l, 2);
    grade->addWidget(cmbTipoMovimento, l, 3);
    grade->addWidget(rotulo(QStringLiteral("Qt. Itens:")), ++l, 0);
    grade->addWidget(iedtQtde, l, 1);
    grade->addWidget(rotulo(QStringLiteral("Valor (R$):")), l, 2);
    grade->addWidget(fedtvlLancamento, l, 3);
    grade->addWidget(rotulo(QStringLiteral("Forma do Pagamento:")), ++l, 0);
    grade->addWidget(cmbFormaPagamento, l, 1);
    grade->addWidget(rotulo(QStringLiteral("Cód. Documento:")), l, 2);
    grade->addWidget(edtCdDocumento, l, 3);
    grade->addWidget(rotulo(QStringLiteral("Data da Gravação:")), ++l, 0);
    grade->addWidget(dedtRegistro, l, 1);
    grade->addWidget(rotulo(QStringLiteral("Data Lançamento:")), l, 2);
    grade->addWidget(dedtMovimento, l, 3);
    grade->addWidget(rotulo(QStringLiteral("Descrição")), ++l, 0);
    grade->addWidget(mmoDescricao, ++l, 0, 1, 4);
    // A change of store rebuilds the unit list. Code that fills this combo blocks its signals and
    // has to call montaUnidades itself.
    Liga(cmbLojaCadastro, &QComboBox::currentIndexChanged, [this] { cmbLojaCadastroChange(); });

    // -------------------------------------------------------------- Boletos
    tbsBoletos = new QWidget;
    tbsBoletos->setObjectName(QStringLiteral("tbsBoletos"));
    // The page is created without a parent; addTab hands it to the tab widget, which then owns it.
    pgcDados->addTab(tbsBoletos, QStringLiteral("Boletos"));
    auto* boletos = new QVBoxLayout(tbsBoletos);
    tlbBoletos = new QToolBar(tbsBoletos);
    tlbBoletos->setObjectName(QStringLiteral("tlbBoletos"));
    tlbBoletos->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Each button carries its operation code as a tag, next to the check its handler makes at the
    // click.
    auto botao = [this](const char* nome, const QString& texto, int tag) {
        auto* b = new QToolButton(tlbBoletos);
        b->setObjectName(QLatin1String(nome));
        b->setText(texto);
        TGeral::setTag(b, tag);
        tlbBoletos->addWidget(b);
        return b;
    };
    ToolButton1 = botao("ToolButton1", QStringLiteral("Lançar Fatura"), OpLancaFatura);
    // Tag 0 because this button does nothing by itself: it opens the menu, and the two actions in
    // it carry their own operation codes.
    btnGeraBoleto = botao("btnGeraBoleto", QStringLiteral(" Gerar Boleto"), 0);
    pmnBoleto = new QMenu(btnGeraBoleto);
    pmnBoleto->setObjectName(QStringLiteral("pmnBoleto"));
    menuGerarBoleto = pmnBoleto->addAction(QStringLiteral("Gerar Boleto"));
    menuGerarBoleto->setObjectName(QStringLiteral("menuGerarBoleto"));
    TGeral::setTag(menuGerarBoleto, OpGeraBoleto);
    menuCancelarBoleto = pmnBoleto->addAction(QStringLiteral("Cancelar Boleto"));
    menuCancelarBoleto->setObjectName(QStringLiteral("menuCancelarBoleto"));
    TGeral::setTag(menuCancelarBoleto, OpCancelaBoleto);
    btnGeraBoleto->setMenu(pmnBoleto);
    // The menu opens at once on a press, so no click handler is connected for the button.
    btnGeraBoleto->setPopupMode(QToolButton::InstantPopup);
    ToolButton7 = botao("ToolButton7", QStringLiteral(" Imprimir Boleto"), OpImprimeBoleto);
    boletos->addWidget(tlbBoletos);
    lsvFaturas = new QTreeWidget(tbsBoletos);
    lsvFaturas->setObjectName(QStringLiteral("lsvFaturas"));
    lsvFaturas->setRootIsDecorated(false);
    // Nine labels in the order of ColunaFatura; a column added to one must be added to the other
    // at the same place.
    lsvFaturas->setHeaderLabels({QStringLiteral("Referência"), QStringLiteral("Vencimento"),
                                 QStringLiteral("Vl. Boleto"), QStringLiteral("Forma de Pagamento"),
                                 QStringLiteral("Nosso Número"), QStringLiteral("Pagamento"),
                                 QStringLiteral("Vl. Pago"), QStringLiteral("Usuário"),
                                 QStringLiteral("Loja da Baixa")});
    boletos->addWidget(lsvFaturas);
    Liga(ToolButton1, &QToolButton::clicked, [this] { ToolButton1Click(); });
    Liga(menuGerarBoleto, &QAction::triggered, [this] { menuGerarBoletoClick(); });
    Liga(menuCancelarBoleto, &QAction::triggered, [this] { menuCancelarBoletoClick(); });
    Liga(ToolButton7, &QToolButton::clicked, [this] { ToolButton7Click(); });
    // The instalments are read when the tab comes to the front, which spares a query for entries
    // whose boletos nobody looks at. The handlers that change them reload the list themselves, as
    // the tab is already in front by then.
    connect(pgcDados, &QTabWidget::currentChanged, this, [this](int) {
        if (pgcDados->currentWidget() == tbsBoletos) Evento([this] { CarregaFaturas(); });
    });
    resize(860, 560);
}

// The mask otherwise follows a change of the search option, so it is set once here for the option
// the form opens with.
void TfrmCadLancamentoFinanceiro::FormShow() {
    TfrmCad_SPMestreDetalhe::FormShow();
    cmbLocalizaPorChange();
}

// ------------------------------------------------------------------ lists

void TfrmCadLancamentoFinanceiro::MontaQry(bool PreencherCampos) {
    // The same query object serves the list, the search and the single record, so the text and the
    // parameters of the previous use are removed before the new ones are added.
    QRY->Close();
    QRY->SQL.Clear();
    QRY->Parameters.Clear();
    // The inner join with segUsuarioLoja hides entries of stores the user is not linked to,
    // whichever filter follows. The amount is selected twice: "Valor" feeds the grid column, and
    // "vlMovimento" is read when filling fields, comparing and creating the instalment. "WHERE 1 =
    // 1" lets each later condition start with AND.
    QRY->SQL.Add(QStringLiteral(
            "SELECT MF.idMovimentoFinanceiro, MF.cdMovimentoFinanceiro, MF.dsMovimentoFinanceiro, "
            "L.idLoja, L.nmLoja, L.cdCNPJ, "
            "L.cdCEP, L.idLogradouro, L.nnEndereco, L.idParametrosEmpresa, MF.idFuncionario, "
            "U.NomeEUsuario AS nmFuncionario, "
            "TM.idTipoMovimento, TM.dsTipoMovimento, MF.qtItens, MF.vlMovimento AS Valor, "
            "MF.vlMovimento, MF.cdDocumento, "
            "MF.dtRegistro, MF.dtMovimento, MF.idUsuarioGrava, MF.idFormaPagamento, MF.idUnidade "
            "FROM finMovimentoFinanceiro MF "
            "INNER JOIN vwLoja L ON L.idLoja = MF.idLoja "
            "INNER JOIN vwUsuario U ON U.idUsuario = MF.idFuncionario "
            "INNER JOIN segUsuarioLoja UL ON UL.idLoja = MF.idLoja AND UL.idPessoa = :idUsuario "
            "INNER JOIN finTipoMovimento TM ON TM.idTipoMovimento = MF.idTipoMovimento "
            "WHERE 1 = 1"));
    QRY->ParamByName(QStringLiteral("idUsuario")).Value = Local->idUsuario;
    // Asked for one record, the query is narrowed to ChaveID, and the search condition further
    // down is then skipped.
    if (FiltraPelaChave(PreencherCampos)) {
        QRY->SQL.Add(QStringLiteral("AND MF.idMovimentoFinanceiro = :ChaveID"));
        QRY->ParamByName(QStringLiteral("ChaveID")).Value = ChaveID;
    }
    // The heading item for all stores has no positive key, so choosing it adds no condition.
    const int loja = TGeral::ChaveComboBox(cmbLojaFiltro);
    if (loja > 0) {
        QRY->SQL.Add(QStringLiteral("AND L.idLoja = :idLojaFiltro"));
        QRY->ParamByName(QStringLiteral("idLojaFiltro")).Value = loja;
    }
    // The typed search counts only in the search operation. A period search uses the two dates
    // that btnLocalizaClick has already checked and stored; the mask's text is not read again
    // here.
    if (Op == TOperacao::l && !FiltraPelaChave(PreencherCampos)) {
        if (cmbLocalizaPor->currentIndex() == 0) {
            QRY->SQL.Add(QStringLiteral("AND ") +
                         TPeriodo::Condicao(QStringLiteral("MF.dtMovimento")));
            TPeriodo{m_inicioBusca, m_fimBusca}.Vincula(*QRY);
        } else {
            // An empty condition adds nothing, so the search then lists as if no text had been
            // given.
            const QString c = CondicaoLocaliza();
            if (!c.isEmpty()) QRY->SQL.Add(c);
        }
    }
    // The latest entries first: the list shows the last twenty recorded.
    QRY->SQL.Add(QStringLiteral("ORDER BY MF.dtMovimento DESC, MF.idMovimentoFinanceiro DESC"));
    // The limit has to follow the ORDER BY: the rows are sorted newest first and then cut, so the
    // ones kept are the latest. The id in the sort settles entries that share the same date and
    // time.
    const QString limite = LimiteLista();
    if (!limite.isEmpty()) QRY->SQL.Add(limite.trimmed());
}

void TfrmCadLancamentoFinanceiro::SetVisible() {
    // Emptied first, so calling this again does not add the columns a second time.
    dbg->clearColumns();
    dbg->addColumn({QStringLiteral("dsTipoMovimento"), QStringLiteral("Movimento"), 120});
    dbg->addColumn({QStringLiteral("dsMovimentoFinanceiro"), QStringLiteral("Descrição"), 220});
    dbg->addColumn({QStringLiteral("Valor"), QStringLiteral("Total"), 80});
    dbg->addColumn({QStringLiteral("nmLoja"), QStringLiteral("Loja"), 140});
    dbg->addColumn({QStringLiteral("nmFuncionario"), QStringLiteral("Funcionário"), 180});
    // The amount is rounded to cents as Currency before it becomes a double, the same way as in
    // the instalment list.
    dbg->setFieldText(QStringLiteral("Valor"), [](const QVariant& v) {
        return QStringLiteral("R$ ") +
               regional::formatGrouped(Currency::fromVariant(v).roundedToCents().toDouble(), 2);
    });
}

void TfrmCadLancamentoFinanceiro::RetornaDados() {
    db::Query q(DM->ADOConnection1);
    // Refills a combo without losing the user's choice: the selected key is read before the
    // rebuild and looked up again after it. The last argument tells whether the SQL has an
    // :idUsuario to bind.
    const auto combo = [&q](const QString& sql, const QString& padrao, const QString& chave,
                            const QString& texto, QComboBox* cmb, bool usuario) {
        q.Close();
        q.Parameters.Clear();
        q.SQL.setText(sql);
        if (usuario) q.ParamByName(QStringLiteral("idUsuario")).Value = Local->idUsuario;
        Local->AbreConexao(q);
        const int atual = TGeral::ChaveComboBox(cmb);
        // Without the block, rebuilding cmbLojaCadastro would fire its change handler and run the
        // unit query for passing selections. The block ends when the lambda returns, after the old
        // key is selected again.
        const QSignalBlocker bloqueio(cmb);
        Local->MontaComboBox(padrao, chave, texto, cmb, &q);
        TGeral::LocalizaItemComboBox(cmb, atual);
    };
    // Only stores linked to the user are offered, by the same link that MontaQry uses to limit the
    // entries.
    const QString lojas = QStringLiteral(
            "SELECT L.idLoja, L.nmLoja FROM tbgLoja L "
            "INNER JOIN segUsuarioLoja UL ON UL.idLoja = L.idLoja AND UL.idPessoa = :idUsuario "
            "ORDER BY L.nmLoja");
    // The filter is filled once, while still empty; later calls leave both its items and its
    // selection alone. The other combos are read again on each call.
    if (cmbLojaFiltro->count() == 0)
        combo(lojas, QStringLiteral("- TODAS AS LOJAS -"), QStringLiteral("idLoja"),
              QStringLiteral("nmLoja"), cmbLojaFiltro, true);
    combo(lojas, QStringLiteral("- TODAS AS LOJAS "), QStringLiteral("idLoja"),
          QStringLiteral("nmLoja"), cmbLojaCadastro, true);
    combo(QStringLiteral("SELECT idUsuario, nmLogin || ' - ' || nmUsuario AS nome FROM vwUsuario "
                         "ORDER BY nmUsuario"),
          QStringLiteral("- VENDEDORES -"), QStringLiteral("idUsuario"), QStringLiteral("nome"),
          cmbFuncionario, false);
    combo(QStringLiteral("SELECT idTipoMovimento, dsTipoMovimento FROM finTipoMovimento ORDER BY "
                         "dsTipoMovimento"),
          QStringLiteral("- TIPOS DE MOVIMENTO -"), QStringLiteral("idTipoMovimento"),
          QStringLiteral("dsTipoMovimento"), cmbTipoMovimento, false);
    combo(QStringLiteral("SELECT idFormaPagamento, UPPER(dsFormaPagamento) AS dsFormaPagamento "
                         "FROM finFormaPagamento "
                         "ORDER BY dsFormaPagamento"),
          QStringLiteral("- FORMA DE PAGAMENTO -"), QStringLiteral("idFormaPagamento"),
          QStringLiteral("dsFormaPagamento"), cmbFormaPagamento, false);
    // The store combo was refilled with its signals blocked, so the units are brought into line
    // with it here.
    montaUnidades(TGeral::ChaveComboBox(cmbLojaCadastro));
}

// Lists the units of one store and does not restore an earlier selection, since a unit belongs to
// its store. SetFields therefore selects the record's unit after calling this.
void TfrmCadLancamentoFinanceiro::montaUnidades(int idLoja) {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral("SELECT idUnidade, UPPER(nmUnidade) AS nmUnidade FROM tbgUnidade "
                                 "WHERE idLoja = :idLoja ORDER BY nmUnidade"));
    q.ParamByName(QStringLiteral("idLoja")).Value = idLoja;
    Local->AbreConexao(q);
    const QSignalBlocker bloqueio(cmbUnidades);
    Local->MontaComboBox(QStringLiteral("- UNIDADES -"), QStringLiteral("idUnidade"),
                         QStringLiteral("nmUnidade"), cmbUnidades, &q);
}

void TfrmCadLancamentoFinanceiro::cmbLojaCadastroChange() {
    montaUnidades(TGeral::ChaveComboBox(cmbLojaCadastro));
}

void TfrmCadLancamentoFinanceiro::cmbLocalizaPorChange() {
    // Cleared before the mask changes, so a typed name is not forced into the date mask and a
    // half-typed date does not become a text search. An empty mask gives back free typing.
    EdtTextoLocaliza->clear();
    ui::setEditMask(EdtTextoLocaliza,
                    cmbLocalizaPor->currentIndex() == 0 ? MascaraDataBusca : QString());
}

void TfrmCadLancamentoFinanceiro::btnLocalizaClick() {
    if (cmbLocalizaPor->currentIndex() == 0) {
        // Both dates are taken from one masked text. With "De: 01/03/2024  até:  31/04/2024" the
        // part at 4 is valid and the part at 22 is not, so the message for the final date appears,
        // the cursor goes to 22 and the search does not run.
        const QString texto = ui::maskEditText(EdtTextoLocaliza);
        struct Parte {
            int inicio;
            QDate* destino;
            QString mensagem;
        };
        for (const Parte& p :
             {Parte{4, &m_inicioBusca, QStringLiteral("A data inicial foi digitada errada.")},
              Parte{22, &m_fimBusca, QStringLiteral("A data final foi digitada errada.")}}) {
            *p.destino = dataDoTexto(texto, p.inicio);
            // The first wrong date ends the method, so the user sees one message at a time and the
            // base search never starts with an invalid period.
            if (!p.destino->isValid()) {
                Local->MSG_OK(p.mensagem, true);
                EdtTextoLocaliza->setFocus();
                EdtTextoLocaliza->setCursorPosition(p.inicio);
                return;
            }
        }
    }
    // Reached by a text search directly, and by a period search once both dates are valid;
    // MontaQry then reads them from the members.
    TfrmCad_SPMestreDetalhe::btnLocalizaClick();
}

// ------------------------------------------------------------- the record

void TfrmCadLancamentoFinanceiro::SetFields() {
    // ChaveID set here is what SetUpdate and SetDelete send, and what ValidaGravacao uses to ask
    // whether the entry has an instalment.
    ChaveID = QRY->FieldByName(QStringLiteral("idMovimentoFinanceiro")).AsInteger();
    edtCdMovimento->setText(
            QRY->FieldByName(QStringLiteral("cdMovimentoFinanceiro")).AsString().trimmed());
    TGeral::LocalizaItemComboBox(cmbLojaCadastro,
                                 QRY->FieldByName(QStringLiteral("idLoja")).AsInteger());
    // Called even though selecting the store may already have done it: the change signal does not
    // fire when the store is the same as in the previous record. The units must be in place before
    // the record's unit is looked up.
    montaUnidades(QRY->FieldByName(QStringLiteral("idLoja")).AsInteger());
    const int unidade = QRY->FieldByName(QStringLiteral("idUnidade")).AsInteger();
    TGeral::LocalizaItemComboBox(cmbUnidades, unidade);
    // When the record's unit is not in the list, the combo is left with nothing selected, so it
    // does not show some other unit as if it were the record's. A null unit reads as 0 and skips
    // this.
    if (unidade > 0 && TGeral::ChaveComboBox(cmbUnidades) != unidade)
        cmbUnidades->setCurrentIndex(-1);
    TGeral::LocalizaItemComboBox(cmbFuncionario,
                                 QRY->FieldByName(QStringLiteral("idFuncionario")).AsInteger());
    TGeral::LocalizaItemComboBox(cmbTipoMovimento,
                                 QRY->FieldByName(QStringLiteral("idTipoMovimento")).AsInteger());
    TGeral::LocalizaItemComboBox(cmbFormaPagamento,
                                 QRY->FieldByName(QStringLiteral("idFormaPagamento")).AsInteger());
    iedtQtde->setValor(QRY->FieldByName(QStringLiteral("qtItens")).AsInteger());
    fedtvlLancamento->setValor(
            QRY->FieldByName(QStringLiteral("vlMovimento")).AsCurrency().toDouble());
    edtCdDocumento->setText(QRY->FieldByName(QStringLiteral("cdDocumento")).AsString().trimmed());
    dedtRegistro->setDateTime(QRY->FieldByName(QStringLiteral("dtRegistro")).AsDateTime());
    dedtMovimento->setDateTime(QRY->FieldByName(QStringLiteral("dtMovimento")).AsDateTime());
    mmoDescricao->setPlainText(
            QRY->FieldByName(QStringLiteral("dsMovimentoFinanceiro")).AsString());
}

void TfrmCadLancamentoFinanceiro::Foco() { cmbLojaCadastro->setFocus(); }

void TfrmCadLancamentoFinanceiro::tbtIncluiClick() {
    TfrmCad_SPMestreDetalhe::tbtIncluiClick();
    // The base method may leave without starting an insert; the dates are then not touched, as the
    // fields still show the current record.
    if (Op != TOperacao::i) return;
    dedtRegistro->setDateTime(Local->dtServidor);
    // Only a starting value: the entry date is saved as the user leaves it.
    dedtMovimento->setDateTime(Local->dtServidor);
}

// Returns true silently when the user holds the operation; otherwise it shows why and returns
// false. Handlers call it first, before reading or changing anything, and simply leave on false.
bool TfrmCadLancamentoFinanceiro::exigeOperacao(int cdOperacao) {
    if (Local->PossuiOperacao(cdOperacao)) return true;
    switch (cdOperacao) {
    case OpAltera:
        Local->MSG_OK(QStringLiteral("Você não possui permissão para alterar os registros"));
        break;
    case OpExclui:
        Local->MSG_OK(QStringLiteral("Você não possui permissão para remover os registros"));
        break;
    // The boleto actions share this general message; changing and removing have texts of their
    // own.
    default:
        Local->MSG_OK(QStringLiteral("Você não possui permissão para esta operação."), true);
        break;
    }
    return false;
}

void TfrmCadLancamentoFinanceiro::tbtAlteraClick() {
    // Asked before the base method, so a user without the permission never enters edit mode.
    if (!exigeOperacao(OpAltera)) return;
    TfrmCad_SPMestreDetalhe::tbtAlteraClick();
}

void TfrmCadLancamentoFinanceiro::tbtExcluiClick() {
    if (!exigeOperacao(OpExclui)) return;
    // A current record is required before the next step reads its key from the query.
    if (!ExigeRegistro()) return;
    // Its instalment may carry a boleto registered at the bank: the entry stays.
    if (database::MovimentoTemFatura(
                *DM->ADOConnection1,
                QRY->FieldByName(QStringLiteral("idMovimentoFinanceiro")).AsInteger())) {
        Local->MSG_OK(
                QStringLiteral("Este lançamento já possui fatura lançada e não pode ser excluído."),
                true);
        return;
    }
    TfrmCad_SPMestreDetalhe::tbtExcluiClick();
}

bool TfrmCadLancamentoFinanceiro::ValidaGravacao() {
    // The checks run in a fixed order and the first refusal ends the method with the focus on its
    // field, so one message is shown at a time.
    if (TGeral::ChaveComboBox(cmbLojaCadastro) <= 0)
        return Recusa(QStringLiteral("Informe a Loja!"), cmbLojaCadastro);
    if (TGeral::ChaveComboBox(cmbFuncionario) <= 0)
        return Recusa(QStringLiteral("Informe o funcionário responsável!"), cmbFuncionario);
    if (TGeral::ChaveComboBox(cmbTipoMovimento) <= 0)
        return Recusa(QStringLiteral("Informe o tipo do movimento!"), cmbTipoMovimento);
    // Rounded before the test, as it will be when saved: an amount of 0.004 becomes zero and is
    // refused as missing.
    const Currency valor = Currency::fromDouble(fedtvlLancamento->Valor()).roundedToCents();
    if (valor == Currency())
        return Recusa(QStringLiteral("Informe o valor do lançamento!"), fedtvlLancamento);
    if (TGeral::ChaveComboBox(cmbFormaPagamento) <= 0)
        return Recusa(QStringLiteral("Informe a forma de pagamento do lançamento!"),
                      cmbFormaPagamento);
    if (mmoDescricao->toPlainText().trimmed().isEmpty())
        return Recusa(QStringLiteral("Informe a descricrição do lançamento!"), mmoDescricao);
    // A negative amount gets the same message as a missing one, but only after the other required
    // fields are filled in.
    if (valor < Currency())
        return Recusa(QStringLiteral("Informe o valor do lançamento!"), fedtvlLancamento);
    // The instalment and its boleto were made from these fields: they stay as they were.
    if (Op == TOperacao::u && database::MovimentoTemFatura(*DM->ADOConnection1, ChaveID)) {
        // The fields are compared with the record as it was read into the query. Both amounts are
        // rounded to cents, so a stored 10.004 equals the 10.00 on screen and does not count as a
        // change. Movement type, item count, document, date and description are not compared and
        // stay editable.
        const bool mesmos =
                TGeral::ChaveComboBox(cmbLojaCadastro) ==
                        QRY->FieldByName(QStringLiteral("idLoja")).AsInteger() &&
                TGeral::ChaveComboBox(cmbUnidades) ==
                        QRY->FieldByName(QStringLiteral("idUnidade")).AsInteger() &&
                TGeral::ChaveComboBox(cmbFuncionario) ==
                        QRY->FieldByName(QStringLiteral("idFuncionario")).AsInteger() &&
                TGeral::ChaveComboBox(cmbFormaPagamento) ==
                        QRY->FieldByName(QStringLiteral("idFormaPagamento")).AsInteger() &&
                valor == QRY->FieldByName(QStringLiteral("vlMovimento"))
                                 .AsCurrency()
                                 .roundedToCents();
        if (!mesmos)
            return Recusa(QStringLiteral("Este lançamento já possui fatura lançada: loja, unidade, "
                                         "funcionário, valor e forma de "
                                         "pagamento não podem ser alterados."),
                          fedtvlLancamento, true);
    }
    return true;
}

// The fields the insert and the update send alike.
static void parametrosMovimento(db::StoredProc& sp, const TfrmCadLancamentoFinanceiro& f) {
    // Shared by SetInsert and SetUpdate, so a field added here reaches both procedures. What
    // differs between them, the key's direction, the item count and the recording user, stays in
    // the callers.
    const int unidade = TGeral::ChaveComboBox(f.cmbUnidades);
    const QString documento = f.edtCdDocumento->text().trimmed();
    sp.ParamByName(QStringLiteral("@dsMovimentoFinanceiro")).Value =
            f.mmoDescricao->toPlainText().trimmed();
    sp.ParamByName(QStringLiteral("@idLoja")).Value = TGeral::ChaveComboBox(f.cmbLojaCadastro);
    sp.ParamByName(QStringLiteral("@idFuncionario")).Value =
            TGeral::ChaveComboBox(f.cmbFuncionario);
    sp.ParamByName(QStringLiteral("@idTipoMovimento")).Value =
            TGeral::ChaveComboBox(f.cmbTipoMovimento);
    // Rounded the same way as in ValidaGravacao, so the amount saved is the amount that was
    // checked.
    sp.ParamByName(QStringLiteral("@vlMovimento")).Value =
            Currency::fromDouble(f.fedtvlLancamento->Valor()).roundedToCents().toVariant();
    // The document code is optional: blank text is sent as null, not as an empty string.
    sp.ParamByName(QStringLiteral("@cdDocumento")).Value =
            documento.isEmpty() ? QVariant() : QVariant(documento);
    sp.ParamByName(QStringLiteral("@dtMovimento")).Value = f.dedtMovimento->dateTime();
    sp.ParamByName(QStringLiteral("@idFormaPagamento")).Value =
            TGeral::ChaveComboBox(f.cmbFormaPagamento);
    // The unit is optional too: with no positive key selected, null is sent instead of the
    // heading's key.
    sp.ParamByName(QStringLiteral("@idUnidade")).Value =
            unidade > 0 ? QVariant(unidade) : QVariant();
}

void TfrmCadLancamentoFinanceiro::SetInsert() {
    // The key travels both ways: the insert procedure returns the new id in it, and SetKey reads
    // it from there.
    SPI.ParamByName(QStringLiteral("@idMovimentoFinanceiro")).Direction =
            db::ParamDirection::InputOutput;
    parametrosMovimento(SPI, *this);
    // An item count of zero or less is sent as null on an insert.
    SPI.ParamByName(QStringLiteral("@qtItens")).Value =
            iedtQtde->Valor() > 0 ? QVariant(iedtQtde->Valor()) : QVariant();
    // The recording user is sent on the insert alone, so an update does not pass who changed the
    // entry.
    SPI.ParamByName(QStringLiteral("@idUsuarioGrava")).Value = Local->idUsuario;
}

void TfrmCadLancamentoFinanceiro::SetUpdate() {
    SPU.ParamByName(QStringLiteral("@idMovimentoFinanceiro")).Value = ChaveID;
    parametrosMovimento(SPU, *this);
    SPU.ParamByName(QStringLiteral("@qtItens")).Value = iedtQtde->Valor();
}

void TfrmCadLancamentoFinanceiro::SetDelete() {
    SPD.ParamByName(QStringLiteral("@idMovimentoFinanceiro")).Value = ChaveID;
}

void TfrmCadLancamentoFinanceiro::SetKey() {
    // Valid only after the insert procedure has run, since the value is its output parameter. From
    // then on ChaveID points to the new entry.
    ChaveID = SPI.ParamByName(QStringLiteral("@idMovimentoFinanceiro")).Value.toInt();
}

// ---------------------------------------------------------------- Boletos

void TfrmCadLancamentoFinanceiro::CarregaFaturas() {
    // Cleared before the test, so a list without records does not keep the instalments of an
    // earlier entry.
    lsvFaturas->clear();
    if (!TemRegistros()) return;
    // Left joins keep an instalment that has no boleto, bank or payment. The test for a
    // cancellation belongs to the boleto's own join condition: moved to the WHERE, it would stop
    // being a matter of blank boleto columns and could drop the whole instalment from the list.
    db::Query q(DM->ADOConnection1);
    // The boleto shown is the instalment's current one while it stands: a
    // cancelled boleto leaves the instalment free for a new one.
    q.SQL.setText(QStringLiteral(
            "SELECT F.idFatura, F.cdReferencia, F.dtVencimento, F.vlFatura, F.idFormaPagamento, "
            "FP.dsFormaPagamento, FP.idTipoVenda, "
            "B.idBoleto, B.nnNossoNumero, BC.nmBanco, F.dtPago, F.vlPago, U.NomeEUsuario, L.nmLoja "
            "FROM vwFatura F "
            "LEFT JOIN finFormaPagamento FP ON FP.idFormaPagamento = F.idFormaPagamento "
            "LEFT JOIN vwUltimoBoleto UB ON UB.idFatura = F.idFatura "
            "LEFT JOIN finBoleto B ON B.idBoleto = UB.idBoleto "
            " AND NOT EXISTS (SELECT 1 FROM finBoletoArquivoRemessa R WHERE R.idBoleto = "
            "B.idBoleto AND R.cdMovimento = '02') "
            "LEFT JOIN finBanco BC ON BC.idBanco = B.idBanco "
            "LEFT JOIN vwUsuario U ON U.idUsuario = F.idUsuario "
            "LEFT JOIN tbgLoja L ON L.idLoja = F.idLojaBaixa "
            "WHERE F.idMovimentoFinanceiro = :id ORDER BY F.dtVencimento, F.idFatura"));
    q.ParamByName(QStringLiteral("id")).Value =
            QRY->FieldByName(QStringLiteral("idMovimentoFinanceiro")).AsInteger();
    Local->AbreConexao(q);
    for (q.First(); !q.Eof(); q.Next()) {
        auto* it = new QTreeWidgetItem(lsvFaturas);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        // Qt draws the check box once a state has been set. Rows start unticked, so each reload
        // also clears the user's ticks.
        it->setCheckState(cReferencia, Qt::Unchecked);
        it->setText(cReferencia, q.FieldByName(QStringLiteral("cdReferencia")).AsString());
        it->setData(cReferencia, ChaveFatura,
                    q.FieldByName(QStringLiteral("idFatura")).AsInteger());
        it->setText(cVencimento, dataLancamento(q.FieldByName(QStringLiteral("dtVencimento"))));
        // The due date is kept as a date as well as text, so menuGerarBoletoClick can compare it
        // without parsing what is displayed.
        it->setData(cVencimento, ChaveFatura,
                    q.FieldByName(QStringLiteral("dtVencimento")).AsDateTime());
        it->setText(cValor,
                    moedaLancamento(q.FieldByName(QStringLiteral("vlFatura")).AsCurrency()));
        it->setData(cValor, ChaveFatura,
                    q.FieldByName(QStringLiteral("idFormaPagamento")).AsInteger());
        it->setText(cForma, q.FieldByName(QStringLiteral("dsFormaPagamento")).AsString());
        it->setData(cForma, ChaveFatura, q.FieldByName(QStringLiteral("idTipoVenda")).AsInteger());
        // Without a boleto the cell stays empty, and that is how temBoleto tells the two cases
        // apart. With one, the " - " between number and bank keeps the text from being empty even
        // if both were blank.
        if (!q.FieldByName(QStringLiteral("idBoleto")).IsNull()) {
            it->setText(cNossoNumero, q.FieldByName(QStringLiteral("nnNossoNumero")).AsString() +
                                              QStringLiteral(" - ") +
                                              q.FieldByName(QStringLiteral("nmBanco")).AsString());
            it->setData(cNossoNumero, ChaveFatura,
                        q.FieldByName(QStringLiteral("idBoleto")).AsInteger());
        }
        it->setText(cPagamento, dataLancamento(q.FieldByName(QStringLiteral("dtPago"))));
        // A null amount leaves the cell blank; formatted, it would look like a payment of zero.
        if (!q.FieldByName(QStringLiteral("vlPago")).IsNull())
            it->setText(cVlPago,
                        moedaLancamento(q.FieldByName(QStringLiteral("vlPago")).AsCurrency()));
        it->setText(cUsuario, q.FieldByName(QStringLiteral("NomeEUsuario")).AsString());
        it->setText(cLojaBaixa, q.FieldByName(QStringLiteral("nmLoja")).AsString());
    }
}

QList<int> TfrmCadLancamentoFinanceiro::FaturasMarcadas() const {
    // Gives the ids of the ticked instalments in the order of the list, and an empty list when
    // none is ticked.
    QList<int> ids;
    for (int i = 0; i < lsvFaturas->topLevelItemCount(); ++i)
        if (lsvFaturas->topLevelItem(i)->checkState(cReferencia) == Qt::Checked)
            ids << lsvFaturas->topLevelItem(i)->data(cReferencia, ChaveFatura).toInt();
    return ids;
}

namespace {
// Judges by the cell's text, so the answer is as fresh as the last CarregaFaturas.
bool temBoleto(const QTreeWidgetItem* it) { return !it->text(cNossoNumero).trimmed().isEmpty(); }
} // namespace

void TfrmCadLancamentoFinanceiro::ToolButton1Click() {
    // The permission is asked first and explains itself; an empty list of entries just ends the
    // click.
    if (!exigeOperacao(OpLancaFatura) || !TemRegistros()) return;
    // Only an entry paid by boleto gets an instalment here, and the same constant is sent as the
    // instalment's payment form below.
    if (QRY->FieldByName(QStringLiteral("idFormaPagamento")).AsInteger() != FormaBoleto) {
        Local->MSG_OK(QStringLiteral("Movimentos com a forma de pagamento diferente de 'BOLETO'"));
        return;
    }
    // Read again before the test, so an instalment created in another session since the tab was
    // opened is also found. One existing instalment is enough to refuse.
    CarregaFaturas();
    if (lsvFaturas->topLevelItemCount() > 0) {
        Local->MSG_OK(QStringLiteral("O Boleto já foi lançado!"));
        return;
    }
    try {
        // The procedure and the check of its result share one transaction; leaving the block
        // through an exception skips the commit.
        db::TransactionGuard tx(*DM->ADOConnection1);
        db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPItbgFaturamovimento"));
        sp.ParamByName(QStringLiteral("@idFatura")).Direction = db::ParamDirection::InputOutput;
        sp.ParamByName(QStringLiteral("@idMovimentoFinanceiro")).Value =
                QRY->FieldByName(QStringLiteral("idMovimentoFinanceiro")).AsInteger();
        sp.ParamByName(QStringLiteral("@idFormaPagamento")).Value = FormaBoleto;
        // One instalment carries the entry's whole amount, hence a reference of one out of one.
        sp.ParamByName(QStringLiteral("@cdReferencia")).Value = QStringLiteral("01/01");
        // Fifteen days from today, asked of the server now.
        sp.ParamByName(QStringLiteral("@dtVencimento")).Value =
                Local->DataServidor().date().addDays(15).startOfDay();
        sp.ParamByName(QStringLiteral("@vlFatura")).Value =
                QRY->FieldByName(QStringLiteral("vlMovimento")).AsCurrency().toVariant();
        sp.ParamByName(QStringLiteral("@idLojaLanca")).Value =
                QRY->FieldByName(QStringLiteral("idLoja")).AsInteger();
        // At most 20 characters of the login are sent; a longer one is cut.
        sp.ParamByName(QStringLiteral("@nmLoginConectado")).Value = Local->nmLogin.left(20);
        sp.ExecProc();
        // Has to come before the commit, so a failure that the procedure reports without raising
        // an error does not get committed.
        sp.ExigeSucesso(QStringLiteral("Erro ao gerar as faturas"));
        tx.Commit();
    } catch (const EAbort&) {
        // An abort is not an error to display, so it goes on to the caller. This handler must
        // precede the general one, because handlers are tried in order.
        throw;
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
        CarregaFaturas();
        return;
    }
    Local->MSG_OK(QStringLiteral("Fatura lançada com sucesso!"));
    CarregaFaturas();
}

void TfrmCadLancamentoFinanceiro::menuGerarBoletoClick() {
    if (!exigeOperacao(OpGeraBoleto) || !TemRegistros()) return;
    const int loja = QRY->FieldByName(QStringLiteral("idLoja")).AsInteger();
    // Counts the bank accounts linked to the entry's store; without one there is nowhere to
    // collect, so the work stops before any instalment is examined. The 0 is the value used when
    // the query gives none.
    const int contas = Local->Volte(QStringLiteral("SELECT COUNT(*) AS qt FROM vwContaBancariaLoja "
                                                   "WHERE idLojaConta = :loja"),
                                    QStringLiteral("qt"), Binds{{QStringLiteral("loja"), loja}}, 0)
                               .toInt();
    if (contas <= 0) {
        Local->MSG_OK(QStringLiteral("Loja Sem Informação de banco Para Geração de Boleto"), true);
        return;
    }
    // The CEP and CNPJ checked here belong to the entry's store, read through vwLoja in the main
    // query. Either check failing ends the click with nothing generated.
    if (!Local->VerificarCEP(QRY->FieldByName(QStringLiteral("cdCEP")).AsString().trimmed(), true))
        return;
    if (!Local->VerificaCPF_CNPJ(QRY->FieldByName(QStringLiteral("cdCNPJ")).AsString().trimmed(),
                                 false))
        return;
    QList<int> ids;
    QDateTime vencimento;
    for (int i = 0; i < lsvFaturas->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = lsvFaturas->topLevelItem(i);
        if (it->checkState(cReferencia) != Qt::Checked) continue;
        // One ticked instalment that already has a boleto refuses the whole selection. The loop
        // finishes before the first boleto is generated, so a refusal here leaves nothing half
        // done.
        if (temBoleto(it)) {
            Local->MSG_OK(QStringLiteral("Já existe boleto lançado para alguma fatura selecionada. "
                                         "Você deve Cancelar o boleto existente "
                                         "para poder gerar um novo."),
                          true);
            return;
        }
        const QDateTime v = it->data(cVencimento, ChaveFatura).toDateTime();
        // Keeps the earliest due date among the ticked rows; the first row always sets it, as the
        // variable starts invalid. With 10/05 and 03/05 ticked the test uses 03/05, so a single
        // overdue instalment stops them all.
        if (!vencimento.isValid() || v < vencimento) vencimento = v;
        ids << it->data(cReferencia, ChaveFatura).toInt();
    }
    // Today is asked of the server: a session left open past midnight sees the new day.
    if (ids.isEmpty() || Local->DataServidor() > vencimento.addSecs(24 * 3600)) {
        // Shown for an overdue instalment and also when nothing is ticked. A due date of 10/05 at
        // midnight gives a limit of 11/05 at midnight: the whole due day is accepted, and 11/05 at
        // 08:00 is refused.
        Local->MSG_OK(QStringLiteral("Para gerar pagamentos a mensalidade não pode estar vencida!"),
                      true);
        return;
    }
    // The boletos are generated one at a time, with no transaction around the loop. If the third
    // fails, the loop stops there and the reload shows what the first two calls left, so the user
    // can continue from the remaining rows.
    for (int id : ids) {
        QString erro;
        if (!uBoleto::GeraBoleto(id, erro)) {
            CarregaFaturas();
            Local->MSG_OK(erro.isEmpty() ? QStringLiteral("Erro ao gerar boleto!")
                                         : QStringLiteral("Erro ao gerar boleto!") +
                                                   QStringLiteral("\r\r") + erro,
                          true);
            return;
        }
    }
    Local->MSG_OK(QStringLiteral("Boletos Gerados com Sucesso!"));
    CarregaFaturas();
}

void TfrmCadLancamentoFinanceiro::menuCancelarBoletoClick() {
    if (!exigeOperacao(OpCancelaBoleto)) return;
    QList<int> boletos;
    for (int i = 0; i < lsvFaturas->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = lsvFaturas->topLevelItem(i);
        // Ticked rows without a boleto are passed over here, whereas printing refuses them. The
        // message below appears only when no ticked row has one.
        if (it->checkState(cReferencia) == Qt::Checked && temBoleto(it))
            boletos << it->data(cNossoNumero, ChaveFatura).toInt();
    }
    if (boletos.isEmpty()) {
        Local->MSG_OK(QStringLiteral("ERRO: Selecione os boletos que serão cancelados."), true);
        return;
    }
    for (int idBoleto : boletos) {
        // A refusal was shown by the service; what was cancelled before it stays cancelled.
        if (!uBoleto::CancelaBoleto(idBoleto)) {
            CarregaFaturas();
            return;
        }
    }
    Local->MSG_OK(QStringLiteral("Operação realizada com sucesso!"));
    CarregaFaturas();
}

void TfrmCadLancamentoFinanceiro::ToolButton7Click() {
    if (!exigeOperacao(OpImprimeBoleto)) return;
    const QList<int> ids = FaturasMarcadas();
    if (ids.isEmpty()) {
        Local->MSG_OK(QStringLiteral("Nenhum boleto marcado!"));
        return;
    }
    // A pass of its own over the ticked rows, so the refusal comes before anything is marked as
    // printed: one instalment without a boleto stops the whole selection.
    for (int i = 0; i < lsvFaturas->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = lsvFaturas->topLevelItem(i);
        if (it->checkState(cReferencia) == Qt::Checked && !temBoleto(it)) {
            Local->MSG_OK(
                    QStringLiteral("Selecione somente faturas que possuem boletos associados!"),
                    true);
            return;
        }
    }
    // Asks for the normal layout and a preview. The printing query applies its own conditions to
    // these ids, so an instalment already paid is left out even when it is ticked and shows a
    // boleto.
    TfrmImprimeBoleto::Imprime(ids, false, true);
}
