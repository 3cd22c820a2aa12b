/*
 * Runs a store's stock count: a header form with the store, its staff and remarks, and a product
 * tree where a scan adds one to a line's count. The work is kept in the tree, numbers in the cell
 * text and ids, prices and last saved count in item data, so loading, scanning, correcting and
 * saving meet there. A new count starts from current stock, while a saved one is reloaded by
 * ChaveID and written back as differences, so that several windows can count together. Op, ChaveID
 * and Loja steer most methods and have to be set before the lists are filled. Finishing and the
 * reports work from the saved rows in the database, not from the screen.
 */
#include "ufrmBalancoEstoque.h"
#include "database/procedures/est/Balanco.h"
#include "core/CamposCadastro.h"
#include "core/CodigoBarras.h"
#include "core/DM.h"
#include "core/FiltroRelatorio.h"
#include "core/Local.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/report/DataSource.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/NumericEdits.h"
#include "FiltroEstoque.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

using namespace Qt::StringLiterals;
using report::ColumnKind;

namespace {
// The same role also holds idGrupo in lsvGrupo and idUsuario in lsvEquipe, so a value has meaning
// only together with the list it was read from. It is stored on column 0.
constexpr int BalRoleId = Qt::UserRole; // idProdutoLoja (product lines), idGrupo (group headers)
constexpr int BalRoleProduto = Qt::UserRole + 1; // idProduto
// Both prices are held as qlonglong and turned back with Currency::fromRaw in GravaProdutos, so
// the price saved is the price read, with no trip through text or floating point.
constexpr int BalRoleCusto = Qt::UserRole + 2;   // raw Currency
constexpr int BalRoleVenda = Qt::UserRole + 3;   // raw Currency
// What the saved count held when the list was read: a save sends only what
// this window counted since, so two windows on one count add up.
constexpr int BalRoleLido = Qt::UserRole + 4;
// The stock of the line when it was last scanned here (none before a scan).
constexpr int BalRoleEstoqueScan = Qt::UserRole + 5;
// White marks a field open for input and the button colour one that is disabled (see
// HabilitaBusca); the grey is for the store code while it is read-only.
const QString BalBranco = QStringLiteral("background-color: white;");
const QString BalFaceBotao = QStringLiteral("background-color: palette(button);");
const QString BalCinza = QStringLiteral("background-color: rgb(233, 233, 233);");

// The trimming matters beyond looks: BuscaProduto compares the scanned code with the cell text
// filled through here, and trailing blanks would make an existing product look unknown.
QString textoBalanco(const db::Query& q, const char* nome) {
    return q.FieldByName(QLatin1String(nome)).AsString().trimmed();
}

// "2 dia(s) 03:15": the time a count took (until now while it is pending).
QString duracaoBalanco(const QDateTime& inicio, const QDateTime& fim) {
    // Leftover seconds are dropped, so 119 seconds count as one minute. An end before the start is
    // held at zero, and secsTo gives 0 when either date is invalid, so the result is then 00:00.
    const qint64 minutos = std::max<qint64>(0, inicio.secsTo(fim) / 60);
    const QString horas = QStringLiteral("%1:%2")
                                  .arg(minutos / 60 % 24, 2, 10, QLatin1Char('0'))
                                  .arg(minutos % 60, 2, 10, QLatin1Char('0'));
    // Example: 3075 minutes are 51 hours and 15 minutes; 51 % 24 leaves 3 hours and 3075 / 1440
    // gives 2 days, hence "2 dia(s) 03:15". Under 1440 minutes the day part is left out.
    return minutos >= 24 * 60 ? QStringLiteral("%1 dia(s) %2").arg(minutos / (24 * 60)).arg(horas)
                              : horas;
}
} // namespace

// Builds the widgets in code and then wires them. The connections come last because they capture
// widgets made further up; tbsProdutos in particular must exist before the tab signal is compared
// with it.
TfrmBalancoEstoque::TfrmBalancoEstoque(QWidget* parent) : TfrmCad_SPMestreDetalhe(parent) {
    setObjectName(QStringLiteral("frmBalancoEstoque"));
    setWindowTitle(QStringLiteral("Balanço do Estoque das Lojas"));
    // The parameters of these three procedures are filled by SetInsert, SetUpdate and SetDelete,
    // so a change of procedure has to be matched there.
    SPI.setProcedureName(QStringLiteral("SPIestBalanco"));
    SPU.setProcedureName(QStringLiteral("SPUestBalanco"));
    SPD.setProcedureName(QStringLiteral("SPDestBalanco"));
    // The B. and L. prefixes are the table aliases of the SELECT in MontaQry; renaming an alias
    // there breaks the search here.
    Localiza.Adiciona(QStringLiteral("Código"), QStringLiteral("B.cdBalanco"),
                      TipoLocaliza::Numero);
    Localiza.Adiciona(QStringLiteral("Loja"), QStringLiteral("L.nmLoja"));
    Documento = true;

    chkFinalizados = NovaCaixa(PNL, "chkFinalizados", QStringLiteral("Exibir finalizados"));
    // The cast is unchecked, so PNL must already carry a QHBoxLayout when this constructor body
    // runs.
    static_cast<QHBoxLayout*>(PNL->layout())->addWidget(chkFinalizados);

    tbFinalizar = new QToolButton(this);
    tbFinalizar->setObjectName(QStringLiteral("tbFinalizar"));
    tbFinalizar->setText(QStringLiteral("Finalizar"));
    tbFinalizar->setProperty("Tag", OperacaoFinalizar);
    tbtImprimir = new QToolButton(this);
    tbtImprimir->setObjectName(QStringLiteral("tbtImprimir"));
    tbtImprimir->setText(QStringLiteral("Imprimir"));
    tbtImprimir->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(tbtImprimir);
    actDivergentes = menu->addAction(QStringLiteral("Produtos Divergentes"));
    actDivergentes->setObjectName(QStringLiteral("actDivergentes"));
    actDivergentes->setProperty("Tag", OperacaoDivergentes);
    actRelatorio = menu->addAction(QStringLiteral("Relatório de Balanço"));
    actRelatorio->setObjectName(QStringLiteral("actRelatorio"));
    actRelatorio->setProperty("Tag", OperacaoRelatorio);
    actFinalizacao = menu->addAction(QStringLiteral("Relatório de Finalização"));
    actFinalizacao->setObjectName(QStringLiteral("actFinalizacao"));
    actFinalizacao->setProperty("Tag", OperacaoFinalizacao);
    tbtImprimir->setMenu(menu);
    ToolBar1->addWidget(tbFinalizar);
    ToolBar1->addWidget(tbtImprimir);

    // "Inf. do Balanço"
    pgcDados->setTabText(0, QStringLiteral("Inf. do Balanço"));
    auto* g = new QGridLayout(tbsPrincipal);
    edtCdLoja = NovoEdit(tbsPrincipal, "edtCdLoja", QStringLiteral("Cód"), 10);
    Celula(g, 0, 0, QStringLiteral("Cód:"), edtCdLoja);
    edtNmLoja = NovoEditLeitura(tbsPrincipal, "edtNmLoja", QStringLiteral("Loja"));
    Celula(g, 0, 1, QStringLiteral("Loja:"), edtNmLoja, 2);
    edtCdBalanco = NovoEditLeitura(tbsPrincipal, "edtCdBalanco", QStringLiteral("Código"), 8);
    Celula(g, 0, 3, QStringLiteral("Código"), edtCdBalanco);
    fedtMulta = NovoCampo<TFloatEdt>(tbsPrincipal, "fedtMulta", QStringLiteral("Multa"));
    Celula(g, 2, 0, QStringLiteral("Multa"), fedtMulta);
    edtFinalizado =
            NovoEditLeitura(tbsPrincipal, "edtFinalizado", QStringLiteral("Finalizado em"), 16);
    Celula(g, 2, 1, QStringLiteral("Finalizado em:"), edtFinalizado);
    mmoObservacao = NovoCampo<QPlainTextEdit>(tbsPrincipal, "mmoObservacao",
                                              QStringLiteral("Observações Pendência"));
    Celula(g, 4, 0, QStringLiteral("Observações Pendência"), mmoObservacao, 2);
    mmoObservacaoFinalizado = NovoCampo<QPlainTextEdit>(tbsPrincipal, "mmoObservacaoFinalizado",
                                                        QStringLiteral("Observações Finais"));
    Celula(g, 4, 2, QStringLiteral("Observações Finais"), mmoObservacaoFinalizado, 2);
    lsvEquipe = NovaLista(tbsPrincipal, "lsvEquipe", {QStringLiteral("Funcionário")});
    Celula(g, 6, 0, QStringLiteral("Funcionários no local:"), lsvEquipe, 2);
    cmbResponsavel = NovoCombo(tbsPrincipal, "cmbResponsavel", QStringLiteral("Responsável"));
    Celula(g, 6, 2, QStringLiteral("Responsável:"), cmbResponsavel, 2);

    // "Produtos"
    tbsProdutos = new QWidget;
    tbsProdutos->setObjectName(QStringLiteral("tbsProdutos"));
    pgcDados->addTab(tbsProdutos, QStringLiteral("Produtos"));
    // Stands for the first page and the products page added just above, so another fixed page has
    // to be counted here too.
    QtdAbasFixas = 2;
    auto* p = new QGridLayout(tbsProdutos);
    lsvGrupo = NovaLista(tbsProdutos, "lsvGrupo", {QStringLiteral("Grupo")});
    p->addWidget(lsvGrupo, 0, 0, 2, 1);
    btnComecar = new QPushButton(QStringLiteral("&Começar Balanço"), tbsProdutos);
    btnComecar->setObjectName(QStringLiteral("btnComecar"));
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar Balanço"), tbsProdutos);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    auto* botoes = new QVBoxLayout;
    botoes->addWidget(btnComecar);
    botoes->addWidget(btnCancelar);
    botoes->addStretch();
    p->addLayout(botoes, 0, 1, 2, 1);
    bedtCodigo = NovoEdit(tbsProdutos, "bedtCodigo",
                          QStringLiteral("Digite o código do produto e pressione ENTER:"), 20);
    auto* codigo = new QVBoxLayout;
    codigo->addWidget(new QLabel(QStringLiteral("Digite o código do produto e pressione ENTER:"),
                                 tbsProdutos));
    codigo->addWidget(bedtCodigo);
    codigo->addWidget(new QLabel(QStringLiteral("Último Produto:"), tbsProdutos));
    // The order is a contract: AtualizaLinha writes the last three columns through the col
    // constants, MontaProdutos fills the first three by position, and BuscaProduto reads the code
    // through colCodigo. lsvUltimo takes the same headings because it shows a clone of a product
    // line.
    const QStringList colunas{QStringLiteral("Código"),    QStringLiteral("Referência"),
                              QStringLiteral("Descrição"), QStringLiteral("Estoque"),
                              QStringLiteral("Contagem"),  QStringLiteral("Resultado")};
    lsvUltimo = NovaLista(tbsProdutos, "lsvUltimo", colunas);
    lsvUltimo->setMaximumHeight(60);
    codigo->addWidget(lsvUltimo);
    p->addLayout(codigo, 0, 2);
    lsvProdutos = new QTreeWidget(tbsProdutos);
    lsvProdutos->setObjectName(QStringLiteral("lsvProdutos"));
    lsvProdutos->setHeaderLabels(colunas);
    lsvProdutos->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The braces form a list of one tuple type, so a handler added here must also be a void member
    // function without arguments. ActionsContextMenu makes the tree show whatever addAction
    // registers on it, with no popup code of its own.
    for (auto [nome, caption, slot] :
         {std::tuple{"actRemoverItem", "Remover Item", &TfrmBalancoEstoque::RemoverItem},
          std::tuple{"actZerarContagem", "Zerar Contagem (Item)",
                     &TfrmBalancoEstoque::ZerarContagem},
          std::tuple{"actAlterarQtd", "Alterar Qtd. Produto Estoque",
                     &TfrmBalancoEstoque::AlterarQtdEstoque}}) {
        auto* a = new QAction(QString::fromUtf8(caption), lsvProdutos);
        a->setObjectName(QLatin1String(nome));
        lsvProdutos->addAction(a);
        connect(a, &QAction::triggered, this,
                [this, slot] { Evento([this, slot] { (this->*slot)(); }); });
    }
    p->addWidget(lsvProdutos, 2, 0, 1, 3);
    p->setColumnStretch(2, 1);
    p->setRowStretch(2, 1);

    Liga(edtCdLoja, &QLineEdit::returnPressed, [this] { BuscaLoja(edtCdLoja->text()); });
    Liga(bedtCodigo, &QLineEdit::returnPressed, [this] { BuscaProduto(); });
    Liga(btnComecar, &QPushButton::clicked, [this] { btnComecarClick(); });
    Liga(btnCancelar, &QPushButton::clicked, [this] { btnCancelarClick(); });
    Liga(tbFinalizar, &QToolButton::clicked, [this] { tbFinalizarClick(); });
    // This action and the next share one template; the argument decides the rows, 1 for lines
    // whose count differs from the stock and 0 for the whole count. The preview opens only on
    // true, since the builder has already told the user why there is nothing to show.
    Liga(actDivergentes, &QAction::triggered, [this] {
        if (MontaRelatorio(1))
            TFiltroRelatorio::Visualiza(frxReport, QStringLiteral("BalancoLoja.fr3"), {});
    });
    Liga(actRelatorio, &QAction::triggered, [this] {
        if (MontaRelatorio(0))
            TFiltroRelatorio::Visualiza(frxReport, QStringLiteral("BalancoLoja.fr3"), {});
    });
    Liga(actFinalizacao, &QAction::triggered, [this] {
        if (ImprimeResumoAjuste())
            TFiltroRelatorio::Visualiza(frxReport, QStringLiteral("ResumoAjusteEstoque.fr3"), {});
    });
    // A tick changes who may be picked as responsible, so the combo is rebuilt. The flag backs up
    // the signal blocker used while the list is filled: setData and setCheckState on a listed item
    // raise itemChanged too, and the combo would be rebuilt for half a list.
    connect(lsvEquipe, &QTreeWidget::itemChanged, this, [this] {
        if (!m_montandoEquipe) MontaResponsavel();
    });
    // The page is recognised by its widget, not by its index, so moving or adding tabs does not
    // break the test.
    connect(pgcDados, &QTabWidget::currentChanged, this, [this](int i) {
        if (pgcDados->widget(i) == tbsProdutos) Evento([this] { tbsProdutosShow(); });
    });
    // Going between the list and the data pages returns to the first tab, so a record is not
    // opened on the products page left over from the one before.
    connect(PGC, &QTabWidget::currentChanged, this, [this] { pgcDados->setCurrentIndex(0); });
    filtroestoque::IniciaModelos();
    resize(900, 620);
}

// The base form goes first, so that the group list ends up disabled whatever the base set; it
// opens again once a record is loaded or a count is started.
void TfrmBalancoEstoque::FormShow() {
    TfrmCad_SPMestreDetalhe::FormShow();
    HabilitaBusca(false);
    pgcDados->setCurrentIndex(0);
}

// ------------------------------------------------------------------ list

void TfrmBalancoEstoque::MontaQry(bool PreencherCampos) {
    // Finished counts are hidden unless the box is ticked or the list is being narrowed to one
    // key. With the filter kept in that second case, a finished count looked up by its key would
    // not be found.
    const bool soPendentes = !chkFinalizados->isChecked() && !FiltraPelaChave(PreencherCampos);
    // The inner join on segUsuarioLoja limits the list to stores linked to the logged user, so a
    // user with no link sees nothing. The user view is joined with LEFT JOIN so that a count stays
    // listed when its idResponsavel has no match there.
    MontaLista(QStringLiteral(
                       "SELECT B.idBalanco, B.cdBalanco, B.qtPessoasRateio, B.prcMulta, "
                       "B.dtInicio, B.dtFim, B.idResponsavel, "
                       "B.flPendente, B.dsObservacao, B.dsObservacaoFinalizado, L.idLoja, "
                       "L.cdLoja, L.nmLoja, U.idUsuario, "
                       "U.NomeEUsuario, CASE WHEN B.flPendente = 1 THEN 'Pendente' ELSE "
                       "'Finalizado' END AS Status "
                       "FROM estBalanco B "
                       "JOIN tbgLoja L ON L.idLoja = B.idLoja "
                       "JOIN segUsuarioLoja UL ON UL.idLoja = B.idLoja AND UL.idPessoa = :usuario "
                       "LEFT JOIN vwUsuario U ON U.idUsuario = B.idResponsavel"),
               QStringLiteral("B.idBalanco"), QStringLiteral("B.dtInicio, B.idBalanco"),
               PreencherCampos, soPendentes ? QStringLiteral("B.flPendente = 1") : QString());
    // The parameter belongs to the text handed to MontaLista, so it can be bound only after that
    // call and must be bound before the query is opened.
    QRY->ParamByName(QStringLiteral("usuario")).Value = Local->idUsuario;
}

// Refills the staff from Loja.idLoja with all ticks cleared; ticks not yet saved do not survive
// this call.
void TfrmBalancoEstoque::RetornaDados() { MontaFuncionariosLoja(); }

// Starts from an empty column set, so a second call does not add the columns twice. The first name
// of each entry must be a field or alias of the SELECT in MontaQry.
void TfrmBalancoEstoque::SetVisible() {
    dbg->clearColumns();
    dbg->addColumn({QStringLiteral("cdBalanco"), QStringLiteral("Código"), 60});
    db::GridColumn data{QStringLiteral("dtInicio"), QStringLiteral("Data"), 80};
    data.format = db::ColumnFormat::Date;
    dbg->addColumn(data);
    dbg->addColumn({QStringLiteral("nmLoja"), QStringLiteral("Loja"), 250});
    dbg->addColumn({QStringLiteral("NomeEUsuario"), QStringLiteral("Responsável"), 350});
    dbg->addColumn({QStringLiteral("Status"), QStringLiteral("Status"), 250});
}

// 0 means that no row is selected; both report builders test for it before they query.
int TfrmBalancoEstoque::idBalancoDaLista() const {
    return TemRegistros() ? QRY->FieldByName(QStringLiteral("idBalanco")).AsInteger() : 0;
}

// ------------------------------------------------------------- the store

void TfrmBalancoEstoque::BuscaLoja(const QString& cdLoja) {
    // The store is looked up through its product rows, so one without products in estProdutoLoja
    // is refused like an unknown code. DISTINCT folds the products, leaving one row per group of
    // that store.
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral("SELECT DISTINCT L.idLoja, L.cdLoja, L.nmLoja, G.idGrupo, "
                                 "G.nmGrupo FROM estProdutoLoja PL "
                                 "JOIN tbgProduto P ON P.idProduto = PL.idProduto "
                                 "JOIN tbgGrupo G ON G.idGrupo = P.idGrupo "
                                 "JOIN tbgLoja L ON L.idLoja = PL.idLoja "
                                 "WHERE L.cdLoja = :cd ORDER BY L.cdLoja, G.nmGrupo"));
    bool numero = false;
    q.ParamByName(QStringLiteral("cd")).Value = cdLoja.trimmed().toInt(&numero);
    // Text that is not a number, an empty field included, skips the query. The test below checks
    // numero first, so RecordCount is not asked of a query that was not opened.
    if (numero) Local->AbreConexao(q);
    lsvGrupo->clear();
    if (!numero || q.RecordCount() == 0) {
        edtNmLoja->clear();
        // Clearing the store leaves idLoja at 0, the value btnComecarClick and ValidaGravacao
        // refuse; a store found earlier cannot be used by mistake after a failed search.
        Loja = {};
        Recusa(QStringLiteral("Nenhuma Loja com esse código foi encontrada!"), edtCdLoja);
        return;
    }
    // The store's columns repeat on all rows of the result, so the current one serves. The loop
    // below goes back to the first row to collect the groups.
    Loja.idLoja = q.FieldByName(QStringLiteral("idLoja")).AsInteger();
    Loja.cdLoja = q.FieldByName(QStringLiteral("cdLoja")).AsInteger();
    Loja.nmLoja = textoBalanco(q, "nmLoja");
    edtNmLoja->setText(Loja.nmLoja);
    for (q.First(); !q.Eof(); q.Next()) {
        auto* it = new QTreeWidgetItem(lsvGrupo, {textoBalanco(q, "nmGrupo")});
        it->setData(0, BalRoleId, q.FieldByName(QStringLiteral("idGrupo")).AsInteger());
        // Groups start unticked: the user chooses what to count, and btnComecarClick picks up just
        // the ticked ones.
        it->setCheckState(0, Qt::Unchecked);
    }
    MontaFuncionariosLoja();
}

// The plain staff list, with nobody ticked; MontaEquipe is the variant that restores a saved team.
// With no store the list stays empty. MontaResponsavel is called directly at the end because
// signals are blocked here and no tick would trigger it.
void TfrmBalancoEstoque::MontaFuncionariosLoja() {
    const QSignalBlocker b(lsvEquipe);
    m_montandoEquipe = true;
    lsvEquipe->clear();
    if (Loja.idLoja > 0) {
        db::Query q(DM->ADOConnection1);
        q.SQL.setText(QStringLiteral("SELECT idUsuario, NomeEUsuario FROM vwUsuario WHERE idLoja = "
                                     ":l ORDER BY NomeEUsuario"));
        q.ParamByName(QStringLiteral("l")).Value = Loja.idLoja;
        Local->AbreConexao(q);
        for (q.First(); !q.Eof(); q.Next()) {
            auto* it = new QTreeWidgetItem(lsvEquipe, {textoBalanco(q, "NomeEUsuario")});
            it->setData(0, BalRoleId, q.FieldByName(QStringLiteral("idUsuario")).AsInteger());
            it->setCheckState(0, Qt::Unchecked);
        }
    }
    m_montandoEquipe = false;
    MontaResponsavel();
}

// Offers just the ticked staff as responsible. The combo is rebuilt from nothing and goes back to
// its first entry, so the responsible has to be picked after the team is ticked.
void TfrmBalancoEstoque::MontaResponsavel() {
    cmbResponsavel->clear();
    // The data value 0 stands for nobody; GravaEquipe sets the responsible flag only for an id
    // above 0.
    cmbResponsavel->addItem(QStringLiteral("- SELECIONE O RESPONSÁVEL PELA LOJA -"), 0);
    for (int i = 0; i < lsvEquipe->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = lsvEquipe->topLevelItem(i);
        if (it->checkState(0) == Qt::Checked)
            cmbResponsavel->addItem(it->text(0), it->data(0, BalRoleId));
    }
    cmbResponsavel->setCurrentIndex(0);
}

// Restores the team of a saved count. It reads ChaveID and Loja.idLoja, so SetFields has to set
// both before calling it.
void TfrmBalancoEstoque::MontaEquipe() {
    const QSignalBlocker b(lsvEquipe);
    m_montandoEquipe = true;
    lsvEquipe->clear();
    db::Query q(DM->ADOConnection1);
    // The count is matched in the ON clause and not in WHERE: staff outside the team still come
    // back, with a null idPessoa, and are shown unticked. Moving the condition to WHERE would
    // leave only the saved team and nobody to add.
    q.SQL.setText(QStringLiteral(
            "SELECT U.idUsuario, U.NomeEUsuario, BP.idPessoa, BP.flResponsavel FROM vwUsuario U "
            "LEFT JOIN estBalancoPessoa BP ON BP.idPessoa = U.idUsuario AND BP.idBalanco = :b "
            "WHERE U.idLoja = :l ORDER BY U.NomeEUsuario"));
    q.ParamByName(QStringLiteral("b")).Value = ChaveID;
    q.ParamByName(QStringLiteral("l")).Value = Loja.idLoja;
    Local->AbreConexao(q);
    int responsavel = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        auto* it = new QTreeWidgetItem(lsvEquipe, {textoBalanco(q, "NomeEUsuario")});
        it->setData(0, BalRoleId, q.FieldByName(QStringLiteral("idUsuario")).AsInteger());
        it->setCheckState(0, q.FieldByName(QStringLiteral("idPessoa")).IsNull() ? Qt::Unchecked
                                                                                : Qt::Checked);
        if (q.FieldByName(QStringLiteral("flResponsavel")).AsInteger() == 1)
            responsavel = q.FieldByName(QStringLiteral("idUsuario")).AsInteger();
    }
    m_montandoEquipe = false;
    MontaResponsavel();
    // The combo holds ticked staff only, so it has to be rebuilt before this search. With no saved
    // responsible the index is -1: the combo is blank and its data reads as 0, the same as nobody.
    const int i = cmbResponsavel->findData(responsavel);
    cmbResponsavel->setCurrentIndex(responsavel > 0 ? i : -1);
}

// ----------------------------------------------------------- the products

QString TfrmBalancoEstoque::Resultado(int estoque, int contagem, bool sinal) {
    // Stock minus count, so a positive result means items are missing. Stock 10 and count 7 give
    // "+3" with sinal and "3" without; stock 10 and count 12 give "-2" either way. Only the plus
    // sign depends on sinal, and zero carries none.
    const int d = estoque - contagem;
    if (!sinal || d == 0) return QString::number(d);
    return d > 0 ? QStringLiteral("+%1").arg(d) : QStringLiteral("-%1").arg(-d);
}

// The cell text written here is the working data, not just a display: scanning, correcting and
// saving read stock and count back with toInt, so both cells must stay plain integers. The roles
// are left alone, which lets AlteraProdutos compare the new count with the one read.
void TfrmBalancoEstoque::AtualizaLinha(QTreeWidgetItem* it, int estoque, int contagem, bool sinal) {
    it->setText(colEstoque, QString::number(estoque));
    it->setText(colContagem, QString::number(contagem));
    it->setText(colResultado, Resultado(estoque, contagem, sinal));
    // Red means more counted than in stock, green an exact match, black still short. A line of a
    // new count with stock therefore starts black and turns green when its last item is scanned.
    const QColor cor = contagem > estoque    ? QColor(Qt::red)
                       : contagem == estoque ? QColor(Qt::darkGreen)
                                             : QColor(Qt::black);
    for (int c = 0; c < lsvProdutos->columnCount(); ++c) it->setForeground(c, cor);
}

// Flattens the tree to product lines in display order and leaves the group headers out, since
// those carry an idGrupo in the same role. The items still belong to the tree; the pointers are
// dead once lsvProdutos is cleared.
QList<QTreeWidgetItem*> TfrmBalancoEstoque::LinhasProdutos() const {
    QList<QTreeWidgetItem*> linhas;
    for (int g = 0; g < lsvProdutos->topLevelItemCount(); ++g) {
        QTreeWidgetItem* grupo = lsvProdutos->topLevelItem(g);
        for (int i = 0; i < grupo->childCount(); ++i) linhas << grupo->child(i);
    }
    return linhas;
}

// Fills the product tree from one of two sources. A new count takes the current stock of the
// store's chosen groups with a count of 0; otherwise the saved lines of ChaveID are read. Both
// queries give their columns the same names, so one loop serves both. Counts on screen that were
// not saved are lost.
void TfrmBalancoEstoque::MontaProdutos() {
    const bool novo = Op == TOperacao::i;
    db::Query q(DM->ADOConnection1);
    const QString colunas = QStringLiteral("PL.idProdutoLoja, P.idProduto, P.cdProduto, "
                                           "P.cdReferencia, P.dsProduto, G.idGrupo, G.nmGrupo, ");
    if (novo) {
        // btnComecarClick leaves text such as "3, 7": the split gives "3" and " 7", and trimming
        // gives the numbers 3 and 7. It refuses an empty choice before calling here, so at least
        // one group is expected.
        QList<int> grupos;
        for (const QString& id : idGrupos.split(QLatin1Char(','), Qt::SkipEmptyParts))
            grupos << id.trimmed().toInt();
        // CondicaoIn is placed right behind the WHERE condition, so the text it returns has to
        // bring its own AND.
        q.SQL.setText(QStringLiteral("SELECT ") + colunas +
                      QStringLiteral("PL.qtAtual AS qtEstoque, 0 AS qtContagem, "
                                     "COALESCE(P.vlCusto, 0) AS vlCusto, "
                                     "COALESCE(P.vlVenda, 0) AS vlVenda FROM estProdutoLoja PL "
                                     "JOIN tbgProduto P ON P.idProduto = PL.idProduto JOIN "
                                     "tbgGrupo G ON G.idGrupo = P.idGrupo "
                                     "WHERE PL.idLoja = :l") +
                      TFiltroRelatorio::CondicaoIn(QStringLiteral("P.idGrupo"), grupos) +
                      QStringLiteral(" ORDER BY G.nmGrupo, P.dsProduto, PL.idProdutoLoja"));
        q.ParamByName(QStringLiteral("l")).Value = Loja.idLoja;
    } else {
        // The stock shown for a saved count is the quantity kept with the count, not the store's
        // stock of today; sales made since do not move it.
        q.SQL.setText(
                QStringLiteral("SELECT ") + colunas +
                QStringLiteral("BP.qtIdentificado AS qtEstoque, BP.qtContagem, "
                               "COALESCE(BP.vlCusto, 0) AS vlCusto, "
                               "COALESCE(BP.vlVenda, 0) AS vlVenda FROM estBalancoProduto BP "
                               "JOIN estProdutoLoja PL ON PL.idProdutoLoja = BP.idProdutoLoja "
                               "JOIN tbgProduto P ON P.idProduto = PL.idProduto JOIN tbgGrupo G ON "
                               "G.idGrupo = P.idGrupo "
                               "WHERE BP.idBalanco = :b ORDER BY G.nmGrupo, P.dsProduto, "
                               "PL.idProdutoLoja"));
        q.ParamByName(QStringLiteral("b")).Value = ChaveID;
    }
    Local->AbreConexao(q);
    // Deletes the old items, so a pointer obtained from LinhasProdutos or the current selection
    // must not be kept across this method.
    lsvProdutos->clear();
    lsvUltimo->clear();
    QTreeWidgetItem* grupo = nullptr;
    for (q.First(); !q.Eof(); q.Next()) {
        const int idGrupo = q.FieldByName(QStringLiteral("idGrupo")).AsInteger();
        // Rows arrive sorted by group name, so a change of idGrupo opens the next header. Without
        // that order one group would be scattered over several headers.
        if (!grupo || grupo->data(0, BalRoleId).toInt() != idGrupo) {
            grupo = new QTreeWidgetItem(lsvProdutos, {textoBalanco(q, "nmGrupo")});
            grupo->setData(0, BalRoleId, idGrupo);
            grupo->setFirstColumnSpanned(true);
            grupo->setExpanded(true);
        }
        auto* it = new QTreeWidgetItem(grupo, {textoBalanco(q, "cdProduto"),
                                               textoBalanco(q, "cdReferencia"),
                                               textoBalanco(q, "dsProduto")});
        it->setData(0, BalRoleId, q.FieldByName(QStringLiteral("idProdutoLoja")).AsInteger());
        it->setData(0, BalRoleProduto, q.FieldByName(QStringLiteral("idProduto")).AsInteger());
        it->setData(0, BalRoleCusto,
                    static_cast<qlonglong>(
                            q.FieldByName(QStringLiteral("vlCusto")).AsCurrency().raw()));
        it->setData(0, BalRoleVenda,
                    static_cast<qlonglong>(
                            q.FieldByName(QStringLiteral("vlVenda")).AsCurrency().raw()));
        // Set to the same number as the count cell, so a line just loaded has a difference of 0
        // and is skipped by the save until something changes it.
        it->setData(0, BalRoleLido, q.FieldByName(QStringLiteral("qtContagem")).AsInteger());
        AtualizaLinha(it, q.FieldByName(QStringLiteral("qtEstoque")).AsInteger(),
                      q.FieldByName(QStringLiteral("qtContagem")).AsInteger(), true);
    }
    // A saved count has no stored list of groups here; it is derived from the headers just built,
    // all ticked. For a new count the list is the user's own choice and must stay as it is.
    if (!novo) {
        lsvGrupo->clear();
        for (int g = 0; g < lsvProdutos->topLevelItemCount(); ++g) {
            auto* it = new QTreeWidgetItem(lsvGrupo, {lsvProdutos->topLevelItem(g)->text(0)});
            it->setData(0, BalRoleId, lsvProdutos->topLevelItem(g)->data(0, BalRoleId));
            it->setCheckState(0, Qt::Checked);
        }
    }
    HabilitaBusca(true);
}

void TfrmBalancoEstoque::BuscaProduto() {
    // The typed or scanned text is normalised before the comparison. The first line in display
    // order whose code matches, ignoring case, is taken.
    const QString codigo = NormalizaCodigoBarras(bedtCodigo->text());
    QTreeWidgetItem* achado = nullptr;
    for (QTreeWidgetItem* it : LinhasProdutos())
        if (it->text(colCodigo).compare(codigo, Qt::CaseInsensitive) == 0) {
            achado = it;
            break;
        }
    if (achado) {
        lsvProdutos->setCurrentItem(achado);
        lsvProdutos->scrollToItem(achado);
        // Reads the stock at the moment of the scan, so the save can tell it apart from the stock
        // shown in the line, which was read earlier. Another scan of the same line replaces the
        // value.
        achado->setData(0, BalRoleEstoqueScan, EstoqueAgora(achado->data(0, BalRoleId)));
        // One scan is one item: a count of 4 becomes 5. The stock cell is written back unchanged.
        AtualizaLinha(achado, achado->text(colEstoque).toInt(),
                      achado->text(colContagem).toInt() + 1, true);
        lsvUltimo->clear();
        // An item can belong to one tree only, so a copy goes to the last-product list. It is made
        // after the update and shows the new count, but it is a snapshot: later changes to the
        // line do not reach it.
        lsvUltimo->addTopLevelItem(achado->clone());
    } else {
        Local->MSG_OK(QStringLiteral("Nenhum produto com esse código foi encontrado!"));
    }
    // Done for a hit and for a miss, so that a scanner ending its code with ENTER can go straight
    // on to the next product.
    bedtCodigo->clear();
    bedtCodigo->setFocus();
}

// Returns an invalid QVariant when the store's product row is gone. That is the same as not
// scanned, so the line then looks unscanned to AlteraProdutos.
QVariant TfrmBalancoEstoque::EstoqueAgora(const QVariant& idProdutoLoja) {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral("SELECT qtAtual FROM estProdutoLoja WHERE idProdutoLoja = :pl"));
    q.ParamByName(QStringLiteral("pl")).Value = idProdutoLoja;
    Local->AbreConexao(q);
    return q.Eof() ? QVariant() : QVariant(q.FieldByName(QStringLiteral("qtAtual")).AsInteger());
}

QTreeWidgetItem* TfrmBalancoEstoque::LinhaSelecionada(const QString& mensagem, bool iconeDeErro) {
    QTreeWidgetItem* it = lsvProdutos->currentItem();
    // Only product lines have a parent. A selected group header is treated like no selection,
    // otherwise its idGrupo would be used as an idProdutoLoja.
    if (it && it->parent()) return it;
    Local->MSG_OK(mensagem, iconeDeErro);
    lsvProdutos->setFocus();
    return nullptr;
}

// Undoes one scan on screen and stops at 0. Nothing is stored until the save, and the stock noted
// at the scan stays on the line.
void TfrmBalancoEstoque::RemoverItem() {
    QTreeWidgetItem* it = LinhaSelecionada(QStringLiteral("Selecione um produto!"), false);
    if (!it) return;
    AtualizaLinha(it, it->text(colEstoque).toInt(), std::max(0, it->text(colContagem).toInt() - 1),
                  false);
}

// On a saved count the save later sends the drop as a negative difference: a line read with 7 and
// zeroed here sends -7.
void TfrmBalancoEstoque::ZerarContagem() {
    QTreeWidgetItem* it = LinhaSelecionada(QStringLiteral("Selecione um produto!"), false);
    if (!it) return;
    AtualizaLinha(it, it->text(colEstoque).toInt(), 0, false);
}

// The stock row is corrected at once through an adjustment movement, and the
// count's line with it, in one transaction; a count not saved yet takes the
// new quantity when it is saved.
void TfrmBalancoEstoque::AlterarQtdEstoque() {
    QTreeWidgetItem* it =
            LinhaSelecionada(QStringLiteral("Selecione o produto que Deseja Corrigir!"), true);
    if (!it) return;
    // Correcting stock needs a right of its own, checked before the dialog opens, because the
    // change reaches the stock row at once and does not wait for the save.
    if (!Local->PossuiOperacao(OperacaoCorrigeEstoque)) {
        Local->MSG_OK(QStringLiteral("Usuário sem permissão para alterar o estoque do balanço!"),
                      true);
        return;
    }
    TfrmQtdEstoqueBalanco dlg(this);
    dlg.edtQtd->setValor(it->text(colEstoque).toInt());
    if (Local->ShowModal(dlg) != mrOk) return;
    const int qt = dlg.edtQtd->Valor();
    try {
        db::TransactionGuard tx(DM->ADOConnection1);
        db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPUestProdutoLoja_qtAtual"));
        sp.ParamByName(QStringLiteral("@idProdutoLoja")).Value = it->data(0, BalRoleId);
        sp.ParamByName(QStringLiteral("@qtAtual")).Value = qt;
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
        // A new count has no key yet, while ChaveID may still hold the record viewed before it; 0
        // is passed through RetornaNulo in its place.
        sp.ParamByName(QStringLiteral("@idBalanco")).Value =
                TGeral::RetornaNulo(QVariant(Op == TOperacao::i ? 0 : ChaveID));
        sp.ExecProc();
        bool ok = !sp.Recusou();
        // A saved count has its own copy of the stock quantity, so it is corrected as well, or the
        // line would go back to the old number at the next load.
        if (ok && Op != TOperacao::i && ChaveID > 0) {
            db::StoredProc linha(DM->ADOConnection1,
                                 QStringLiteral("SPUestBalancoProduto_qtIndentificado"));
            linha.ParamByName(QStringLiteral("@idBalanco")).Value = ChaveID;
            linha.ParamByName(QStringLiteral("@idProdutoLoja")).Value = it->data(0, BalRoleId);
            linha.ParamByName(QStringLiteral("@qtIdentificado")).Value = qt;
            linha.ExecProc();
            ok = !linha.Recusou();
        }
        // A refusal by either procedure comes back as a result and not as an exception, so it
        // needs its own way out; the rollback undoes the stock change when the count's line was
        // refused.
        if (!ok) {
            tx.Rollback();
            Local->MSG_OK(QStringLiteral("Erro Ao Alterar A Qtd"), true);
            return;
        }
        tx.Commit();
    } catch (const std::exception&) {
        Local->MSG_OK(QStringLiteral("Erro Ao Alterar A Qtd"), true);
        return;
    }
    // The screen changes only after the commit, so a failed correction leaves the old number in
    // view. In a new count this cell is what GravaProdutos sends as @qtIdentificado.
    AtualizaLinha(it, qt, it->text(colContagem).toInt(), false);
    // Keeps the noted stock in step with the correction, but only on a line already scanned.
    // Setting it on others would make AlteraProdutos take them for scanned and send them.
    if (it->data(0, BalRoleEstoqueScan).isValid()) it->setData(0, BalRoleEstoqueScan, qt);
    Local->MSG_OK(QStringLiteral("Item Estoque Alterado com Sucesso!"));
}

// ------------------------------------------------------------ states

void TfrmBalancoEstoque::HabilitaBusca(bool flHabilitar) {
    // The code field is switched only for a new count; in other modes it keeps the state it had.
    // The group list follows flHabilitar in every mode. Focus moves to the code field only while
    // inserting or editing with the products page in front, so it is not taken from the header
    // fields.
    if (Op == TOperacao::i) {
        bedtCodigo->setEnabled(flHabilitar);
        bedtCodigo->setStyleSheet(flHabilitar ? BalBranco : BalFaceBotao);
    }
    lsvGrupo->setEnabled(flHabilitar);
    lsvGrupo->setStyleSheet(flHabilitar ? BalBranco : BalFaceBotao);
    if (flHabilitar && (Op == TOperacao::i || Op == TOperacao::u) &&
        pgcDados->currentWidget() == tbsProdutos)
        bedtCodigo->setFocus();
}

// With flIniciar the group list opens and btnCancelar is off; without it the two swap. btnComecar
// ignores the argument and depends on the mode alone, since lines are generated only for a new
// count.
void TfrmBalancoEstoque::MudarEstadoBotoes(bool flIniciar) {
    btnComecar->setEnabled(Op == TOperacao::i);
    btnCancelar->setEnabled(!flIniciar);
    HabilitaBusca(flIniciar);
}

// Checks store, then groups, then pending counts, and stops at the first refusal. idGrupos is
// filled before the checks and is read again by MontaProdutos, so it always reflects the latest
// press.
void TfrmBalancoEstoque::btnComecarClick() {
    QStringList ids;
    for (int i = 0; i < lsvGrupo->topLevelItemCount(); ++i)
        if (lsvGrupo->topLevelItem(i)->checkState(0) == Qt::Checked)
            ids << lsvGrupo->topLevelItem(i)->data(0, BalRoleId).toString();
    idGrupos = ids.join(QStringLiteral(", "));
    if (Loja.idLoja == 0) {
        Recusa(QStringLiteral("Informe a Loja!"), edtCdLoja);
        return;
    }
    if (ids.isEmpty()) {
        Recusa(QStringLiteral("Informe ao menos um grupo para realizar o balanço da loja!"),
               lsvGrupo);
        return;
    }
    if (Op == TOperacao::i) {
        // Told before the shelves are scanned, not at the save.
        db::Query q(DM->ADOConnection1);
        // MIN returns one row even when nothing matches, so the field can be read without testing
        // for the end; null means no pending count. With several pending, the lowest code is the
        // one named in the message.
        q.SQL.setText(QStringLiteral("SELECT MIN(cdBalanco) AS cdBalanco FROM estBalanco WHERE "
                                     "idLoja = :l AND flPendente = 1"));
        q.ParamByName(QStringLiteral("l")).Value = Loja.idLoja;
        Local->AbreConexao(q);
        if (!q.FieldByName(QStringLiteral("cdBalanco")).IsNull()) {
            Recusa(database::MensagemBalancoPendente(
                           q.FieldByName(QStringLiteral("cdBalanco")).AsLargeInt()),
                   edtCdLoja);
            return;
        }
    }
    // From here the count starts at zero. Pressing the button again reloads the lines and drops
    // whatever was scanned in this new count.
    MudarEstadoBotoes(true);
    MontaProdutos();
}

// Changes the controls only; the product lines and their counts stay in the tree.
void TfrmBalancoEstoque::btnCancelarClick() { MudarEstadoBotoes(false); }

// The base runs first so that these states win. Outside insert and edit both buttons end up
// disabled; a new count enables btnComecar, an edit enables btnCancelar.
void TfrmBalancoEstoque::tbsDadosShow() {
    TfrmCad_SPMestreDetalhe::tbsDadosShow();
    btnComecar->setEnabled(Op == TOperacao::i);
    btnCancelar->setEnabled(false);
    if (Op == TOperacao::i)
        MudarEstadoBotoes(true);
    else if (Op == TOperacao::u)
        MudarEstadoBotoes(false);
}

// Showing the page never reloads it: what was scanned stays until saved or cancelled.
void TfrmBalancoEstoque::tbsProdutosShow() {
    // The mode is tested first because during an insert QRY still stands on some other count,
    // whose flPendente says nothing about the new one.
    const bool finalizado = Op != TOperacao::i && TemRegistros() &&
                            QRY->FieldByName(QStringLiteral("flPendente")).AsInteger() == 0;
    // A finished count can still be opened to edit its header, but its lines are closed: the page
    // is disabled as a whole.
    if (Op == TOperacao::u && finalizado) {
        tbsProdutos->setEnabled(false);
        return;
    }
    MudarEstadoBotoes(true);
    btnCancelar->setEnabled(false);
}

// -------------------------------------------------------------- hooks

void TfrmBalancoEstoque::SetInsert() {
    // The key and the visible code are produced by the procedure; SetKey reads them back after it
    // has run.
    SPI.ParamByName(QStringLiteral("@idBalanco")).Direction = db::ParamDirection::Output;
    SPI.ParamByName(QStringLiteral("@cdBalanco")).Direction = db::ParamDirection::Output;
    SPI.ParamByName(QStringLiteral("@qtPessoasRateio")).Value = QVariant();
    SPI.ParamByName(QStringLiteral("@prcMulta")).Value =
            TGeral::RetornaNulo(QVariant(fedtMulta->Valor()));
    // The header records the logged user who creates the count. The person chosen in
    // cmbResponsavel is a different thing and goes to the staff rows through GravaEquipe.
    SPI.ParamByName(QStringLiteral("@idResponsavel")).Value = Local->idUsuario;
    SPI.ParamByName(QStringLiteral("@idLoja")).Value = Loja.idLoja;
    SPI.ParamByName(QStringLiteral("@flPendente")).Value = 1;
    SPI.ParamByName(QStringLiteral("@dsObservacao")).Value =
            TGeral::RetornaNulo(mmoObservacao->toPlainText().trimmed());
    SPI.ParamByName(QStringLiteral("@dsObservacaoFinalizado")).Value =
            TGeral::RetornaNulo(mmoObservacaoFinalizado->toPlainText().trimmed());
}

// Sends neither store nor creator: both are given at the insert alone, which matches the store
// field being read-only during an edit.
void TfrmBalancoEstoque::SetUpdate() {
    SPU.ParamByName(QStringLiteral("@idBalanco")).Value = ChaveID;
    SPU.ParamByName(QStringLiteral("@qtPessoasRateio")).Value = QVariant();
    SPU.ParamByName(QStringLiteral("@prcMulta")).Value =
            TGeral::RetornaNulo(QVariant(fedtMulta->Valor()));
    SPU.ParamByName(QStringLiteral("@flPendente")).Value = 1;
    SPU.ParamByName(QStringLiteral("@dsObservacao")).Value =
            TGeral::RetornaNulo(mmoObservacao->toPlainText().trimmed());
    SPU.ParamByName(QStringLiteral("@dsObservacaoFinalizado")).Value =
            TGeral::RetornaNulo(mmoObservacaoFinalizado->toPlainText().trimmed());
}

void TfrmBalancoEstoque::SetDelete() {
    SPD.ParamByName(QStringLiteral("@idBalanco")).Value = ChaveID;
}

// Needs SPI to have run. ChaveID has to be in place before GravaDetalhes, because the product and
// staff rows of a new count are tied to it.
void TfrmBalancoEstoque::SetKey() {
    ChaveID = SPI.ParamByName(QStringLiteral("@idBalanco")).Value.toInt();
    cdBalanco = SPI.ParamByName(QStringLiteral("@cdBalanco")).Value.toInt();
}

// Copies the selected row to the form. The order matters: ChaveID and Loja come first because
// MontaEquipe and MontaProdutos query by them.
void TfrmBalancoEstoque::SetFields() {
    ChaveID = QRY->FieldByName(QStringLiteral("idBalanco")).AsInteger();
    cdBalanco = QRY->FieldByName(QStringLiteral("cdBalanco")).AsInteger();
    edtCdBalanco->setText(QString::number(cdBalanco));
    Loja.idLoja = QRY->FieldByName(QStringLiteral("idLoja")).AsInteger();
    Loja.cdLoja = QRY->FieldByName(QStringLiteral("cdLoja")).AsInteger();
    Loja.nmLoja = QRY->FieldByName(QStringLiteral("nmLoja")).AsString().trimmed();
    edtCdLoja->setText(QString::number(Loja.cdLoja));
    edtNmLoja->setText(Loja.nmLoja);
    fedtMulta->setValor(QRY->FieldByName(QStringLiteral("prcMulta")).AsFloat());
    mmoObservacao->setPlainText(
            QRY->FieldByName(QStringLiteral("dsObservacao")).AsString().trimmed());
    mmoObservacaoFinalizado->setPlainText(
            QRY->FieldByName(QStringLiteral("dsObservacaoFinalizado")).AsString().trimmed());
    // dtFim is shown only for a finished count; while it is pending the field is left empty.
    const bool pendente = QRY->FieldByName(QStringLiteral("flPendente")).AsInteger() == 1;
    edtFinalizado->setText(pendente ? QString()
                                    : QRY->FieldByName(QStringLiteral("dtFim"))
                                              .AsDateTime()
                                              .toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    MontaEquipe();
    HabilitaBusca(true);
    tbsProdutos->setEnabled(pendente);
    // Lines are loaded only while the count is pending. For a finished one the tree is cleared, so
    // lines of the record viewed before do not stay under this header, and ValidaGravacao allows
    // for that empty tree.
    if (pendente)
        MontaProdutos();
    else
        lsvProdutos->clear();
}

// The store can be typed only in a new count, so an edit starts at the remarks, as edtCdLoja is
// read-only by then.
void TfrmBalancoEstoque::Foco() {
    if (Op == TOperacao::i)
        edtCdLoja->setFocus();
    else
        mmoObservacao->setFocus();
}

void TfrmBalancoEstoque::tbtIncluiClick() {
    TfrmCad_SPMestreDetalhe::tbtIncluiClick();
    // The base may not have entered insert mode; in that case the record on screen must not be
    // wiped.
    if (Op != TOperacao::i) return;
    // An empty Loja forces the user through BuscaLoja before the count can start or be saved,
    // instead of reusing the store of the record shown before.
    Loja = {};
    cdBalanco = 0;
    lsvGrupo->clear();
    lsvProdutos->clear();
    lsvUltimo->clear();
    lsvEquipe->clear();
    // Clearing the staff list raises no itemChanged, so the combo is reset by hand or it would
    // still offer the previous team.
    MontaResponsavel();
    // Undoes the read-only state that tbtAlteraClick leaves on the field.
    edtCdLoja->setReadOnly(false);
    edtCdLoja->setStyleSheet(BalBranco);
    tbsProdutos->setEnabled(true);
    pgcDados->setCurrentIndex(0);
    edtCdLoja->setFocus();
}

void TfrmBalancoEstoque::tbtAlteraClick() {
    // The store is fixed once a count exists: its lines point to product rows of that store, and
    // SetUpdate does not send one.
    edtCdLoja->setStyleSheet(BalCinza);
    edtCdLoja->setReadOnly(true);
    TfrmCad_SPMestreDetalhe::tbtAlteraClick();
    // What was scanned before pressing "Alterar" was never saved: the saved count is shown.
    if (Op == TOperacao::u && TemRegistros() &&
        QRY->FieldByName(QStringLiteral("flPendente")).AsInteger() == 1)
        MontaProdutos();
}

void TfrmBalancoEstoque::tbtExcluiClick() {
    // Finished counts are refused here; an empty list is passed on to the base method.
    if (TemRegistros() && QRY->FieldByName(QStringLiteral("flPendente")).AsInteger() == 0) {
        Local->MSG_OK(QStringLiteral("Não é possível um balanço finalizado!"), true);
        return;
    }
    TfrmCad_SPMestreDetalhe::tbtExcluiClick();
}

bool TfrmBalancoEstoque::ValidaGravacao() {
    if (Loja.idLoja == 0) return Recusa(QStringLiteral("Informe a Loja!"), edtCdLoja);
    // flPendente is looked at only when editing, because during an insert the current row is
    // another count's.
    const bool finalizado =
            Op == TOperacao::u && QRY->FieldByName(QStringLiteral("flPendente")).AsInteger() == 0;
    // A finished count shows no lines, so asking for them would make its header impossible to
    // save. For the others an empty tree means that the count was not started.
    if (!finalizado && LinhasProdutos().isEmpty())
        return Recusa(QStringLiteral("Informe ao menos um grupo para realizar o balanço da loja!"),
                      lsvGrupo);
    return true;
}

// In the save's transaction: the lines and the staff go with the header, so
// a count is never left with part of them. A finished count keeps both.
bool TfrmBalancoEstoque::GravaDetalhes() {
    if (Op == TOperacao::u && QRY->FieldByName(QStringLiteral("flPendente")).AsInteger() == 0)
        return true;
    if (Op == TOperacao::i)
        GravaProdutos();
    else
        AlteraProdutos();
    GravaEquipe();
    return true;
}

// Writes one row per listed product, including those not scanned, which are stored with a count of
// 0 and so show up as missing. The stock sent is the cell value: the quantity when the count was
// started, or its later correction.
void TfrmBalancoEstoque::GravaProdutos() {
    for (QTreeWidgetItem* it : LinhasProdutos()) {
        db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPIestBalancoProduto"));
        sp.ParamByName(QStringLiteral("@idBalanco")).Value = ChaveID;
        sp.ParamByName(QStringLiteral("@idProdutoLoja")).Value = it->data(0, BalRoleId);
        sp.ParamByName(QStringLiteral("@qtIdentificado")).Value = it->text(colEstoque).toInt();
        sp.ParamByName(QStringLiteral("@qtContagem")).Value = it->text(colContagem).toInt();
        sp.ParamByName(QStringLiteral("@vlCusto")).Value =
                Currency::fromRaw(it->data(0, BalRoleCusto).toLongLong()).toVariant();
        sp.ParamByName(QStringLiteral("@vlVenda")).Value =
                Currency::fromRaw(it->data(0, BalRoleVenda).toLongLong()).toVariant();
        // Null for a line that was not scanned in this window.
        sp.ParamByName(QStringLiteral("@qtEstoqueContagem")).Value =
                it->data(0, BalRoleEstoqueScan);
        sp.ExecProc();
        // An exception, not a return value, leaves the save at once, so the lines already sent are
        // not kept without the rest.
        if (sp.Recusou())
            throw db::DbError(db::ErrorKind::Constraint,
                              QStringLiteral("O balanço não está pendente."));
    }
}

// Only what this window changed, as a difference: another workstation
// counting the same shop keeps what it saved.
void TfrmBalancoEstoque::AlteraProdutos() {
    for (QTreeWidgetItem* it : LinhasProdutos()) {
        // Example: read 5, three scans make 8, so 3 is sent; if another window added 2 meanwhile,
        // the total is 10. The count read is not moved forward here, so the lines have to be
        // reloaded before another save or the same difference would go twice. tbtAlteraClick does
        // that reload.
        const int variacao = it->text(colContagem).toInt() - it->data(0, BalRoleLido).toInt();
        // A line scanned once and then reduced by one has a difference of 0 but is still sent,
        // because the stock noted at its scan has to be stored.
        if (variacao == 0 && !it->data(0, BalRoleEstoqueScan).isValid()) continue;
        db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPUestBalancoProduto"));
        sp.ParamByName(QStringLiteral("@idBalanco")).Value = ChaveID;
        sp.ParamByName(QStringLiteral("@idProdutoLoja")).Value = it->data(0, BalRoleId);
        // The absolute count stays null; the difference on the next line is what carries the
        // change.
        sp.ParamByName(QStringLiteral("@qtContagem")).Value = QVariant();
        sp.ParamByName(QStringLiteral("@qtVariacao")).Value = variacao;
        sp.ParamByName(QStringLiteral("@qtEstoqueContagem")).Value =
                it->data(0, BalRoleEstoqueScan);
        sp.ExecProc();
        if (sp.Recusou())
            throw db::DbError(db::ErrorKind::Constraint,
                              QStringLiteral("O balanço não está pendente."));
    }
}

// Replaces the team as a whole: the saved rows are removed and the ticked staff inserted again, so
// an unticked person disappears without a separate delete.
void TfrmBalancoEstoque::GravaEquipe() {
    db::StoredProc spd(DM->ADOConnection1, QStringLiteral("SPDestBalancoPessoa"));
    spd.ParamByName(QStringLiteral("@idBalanco")).Value = ChaveID;
    spd.ExecProc();
    // A blank combo and its first entry both read as 0. The test for an id above 0 below then
    // leaves all of the staff without the flag.
    const int responsavel = cmbResponsavel->currentData().toInt();
    for (int i = 0; i < lsvEquipe->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = lsvEquipe->topLevelItem(i);
        if (it->checkState(0) != Qt::Checked) continue;
        db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPIestBalancoPessoa"));
        sp.ParamByName(QStringLiteral("@idBalanco")).Value = ChaveID;
        sp.ParamByName(QStringLiteral("@idPessoa")).Value = it->data(0, BalRoleId);
        sp.ParamByName(QStringLiteral("@flResponsavel")).Value =
                it->data(0, BalRoleId).toInt() == responsavel && responsavel > 0;
        sp.ExecProc();
    }
}

// --------------------------------------------------------- finishing

void TfrmBalancoEstoque::tbFinalizarClick() {
    // Finishing works on what is stored, so a count with open changes is turned away, otherwise
    // the scans still on screen would be left out.
    if (Op == TOperacao::i || Op == TOperacao::u) {
        Local->MSG_OK(QStringLiteral("Confirme/Cancele as alterações antes de finalizar!"), true);
        return;
    }
    if (!ExigeRegistro()) return;
    if (QRY->FieldByName(QStringLiteral("flPendente")).AsInteger() == 0) {
        Local->MSG_OK(QStringLiteral("Não é possível um balanço finalizado!"), true);
        return;
    }
    if (Local->MSG_SIM_NAO(QStringLiteral(
                "Tem certeza que deseja marcar o balanço como finalizado ?")) != mrYes)
        return;
    // The count may be finished straight from the list, so the key is taken from the selected row
    // before MontaProdutos queries by it.
    ChaveID = idBalancoDaLista();
    try {
        // Inside the try on purpose: if the lines cannot be read, control goes to the message and
        // the count is not finished.
        MontaProdutos();
        db::StoredProc sp(DM->ADOConnection1, QStringLiteral("prFinalzaBalanco"));
        sp.ParamByName(QStringLiteral("@idBalanco")).Value = ChaveID;
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
        sp.ExecProc();
    } catch (const std::exception& e) {
        // What the finishing refused (the products it names) goes with the message.
        Local->MSG_OK(QStringLiteral("Erro ao finalizar o balanço!\r\r") +
                              ivelo::exceptionMessage(e),
                      true);
        return;
    }
    Local->MSG_OK(QStringLiteral("Balanço finalizado com sucesso!"));
    // Returns to the list in browse mode and reads it again, because the row on screen still says
    // pending; the count may drop out of the list while chkFinalizados is off.
    PGC->setCurrentWidget(tbsLista);
    if (cmbLocalizaPor->count() > 0) cmbLocalizaPor->setCurrentIndex(0);
    Operacao(TOperacao::b);
    ReabreLista(false);
}

// ----------------------------------------------------------- reports

bool TfrmBalancoEstoque::MontaRelatorio(int nnRelatorio) {
    // Works from the list's selected row and the saved lines, so scans not yet saved do not appear
    // in print. False comes only after the user has been told the reason.
    const int id = idBalancoDaLista();
    if (id == 0) {
        Local->MSG_OK(QStringLiteral("Nenhum balanço foi selecionado!"));
        return false;
    }
    db::Query q(DM->ADOConnection1);
    // The store's responsible is fetched by a subselect with MIN, which yields at most one name
    // and null when there is none. A join would repeat the products for several responsibles or
    // drop them all when none was set.
    q.SQL.setText(
            QStringLiteral("SELECT L.idLoja, L.nmLoja, B.idBalanco, B.cdBalanco, B.dsObservacao, "
                           "B.dsObservacaoFinalizado, B.dtInicio, B.dtFim, "
                           "B.flPendente, P.idProduto, P.cdProduto, P.cdReferencia, P.dsProduto, "
                           "BP.vlCusto, BP.vlVenda, BP.qtIdentificado, "
                           "BP.qtContagem, U.nmUsuario AS nmCriador, "
                           "(SELECT MIN(R.nmUsuario) FROM estBalancoPessoa BR JOIN vwUsuario R ON "
                           "R.idUsuario = BR.idPessoa "
                           " WHERE BR.idBalanco = B.idBalanco AND BR.flResponsavel = 1) AS nmRLoja "
                           "FROM estBalanco B "
                           "JOIN estBalancoProduto BP ON BP.idBalanco = B.idBalanco "
                           "JOIN estProdutoLoja PL ON PL.idProdutoLoja = BP.idProdutoLoja "
                           "JOIN tbgProduto P ON P.idProduto = PL.idProduto "
                           "JOIN tbgLoja L ON L.idLoja = B.idLoja "
                           "LEFT JOIN vwUsuario U ON U.idUsuario = B.idResponsavel "
                           "WHERE B.idBalanco = :b") +
            (nnRelatorio == 1 ? QStringLiteral(" AND BP.qtContagem <> BP.qtIdentificado")
                              : QString()) +
            QStringLiteral(" ORDER BY P.dsProduto, PL.idProdutoLoja"));
    q.ParamByName(QStringLiteral("b")).Value = id;
    Local->AbreConexao(q);
    if (q.RecordCount() == 0) {
        Local->MSG_OK(QStringLiteral("Nenhum lançamento localizado!"));
        return false;
    }
    // Values are appended by position, so this list and the pushes in the loop below must keep the
    // same order and number, 22 in all. A column added in one place needs its value at the same
    // place in the other.
    const QStringList colunas{
            QStringLiteral("idLoja"),         QStringLiteral("nmLoja"),
            QStringLiteral("idBalanco"),      QStringLiteral("cdBalanco"),
            QStringLiteral("dsObservacao"),   QStringLiteral("dsObservacaoFinalizado"),
            QStringLiteral("dtInicio"),       QStringLiteral("dtFim"),
            QStringLiteral("Duracao"),        QStringLiteral("nmStatus"),
            QStringLiteral("idProduto"),      QStringLiteral("cdProduto"),
            QStringLiteral("cdReferencia"),   QStringLiteral("dsProduto"),
            QStringLiteral("vlCusto"),        QStringLiteral("vlVenda"),
            QStringLiteral("qtIdentificado"), QStringLiteral("qtContagem"),
            QStringLiteral("qtFalta"),        QStringLiteral("qtSobra"),
            QStringLiteral("nmRLoja"),        QStringLiteral("nmRContagem")};
    auto dados = std::make_shared<report::TableDataSource>(colunas);
    // Read once, so all rows of a pending count print the same duration, and taken through
    // DataServidor and not from this computer's clock.
    const QDateTime agora = Local->DataServidor();
    for (q.First(); !q.Eof(); q.Next()) {
        const QDateTime inicio = q.FieldByName(QStringLiteral("dtInicio")).AsDateTime();
        const bool pendente = q.FieldByName(QStringLiteral("flPendente")).AsInteger() == 1;
        const QDateTime fim = q.FieldByName(QStringLiteral("dtFim")).AsDateTime();
        const qint64 identificado = q.FieldByName(QStringLiteral("qtIdentificado")).AsLargeInt();
        const qint64 contagem = q.FieldByName(QStringLiteral("qtContagem")).AsLargeInt();
        std::vector<report::Value> l;
        for (const char* c : {"idLoja", "nmLoja", "idBalanco", "cdBalanco", "dsObservacao",
                              "dsObservacaoFinalizado"})
            l.push_back(report::Value::fromVariant(q.FieldByName(QLatin1String(c)).Value()));
        l.emplace_back(inicio.toString(QStringLiteral("dd/MM/yyyy")));
        // A pending count has no end to print, so "N/C" stands in for the date and the duration
        // runs up to now.
        l.emplace_back(pendente ? QStringLiteral("N/C")
                                : fim.toString(QStringLiteral("dd/MM/yyyy")));
        l.emplace_back(duracaoBalanco(inicio, pendente ? agora : fim));
        l.emplace_back(pendente ? QStringLiteral("PENDENTE") : QStringLiteral("CONCLUÍDO"));
        for (const char* c : {"idProduto", "cdProduto", "cdReferencia", "dsProduto"})
            l.push_back(report::Value::fromVariant(q.FieldByName(QLatin1String(c)).Value()));
        l.emplace_back(q.FieldByName(QStringLiteral("vlCusto")).AsCurrency());
        l.emplace_back(q.FieldByName(QStringLiteral("vlVenda")).AsCurrency());
        l.emplace_back(identificado);
        l.emplace_back(contagem);
        // Missing and surplus are split so that at most one is above zero: stock 10 and count 7
        // give 3 and 0, stock 10 and count 12 give 0 and 2.
        l.emplace_back(std::max<qint64>(0, identificado - contagem));
        l.emplace_back(std::max<qint64>(0, contagem - identificado));
        l.emplace_back(q.FieldByName(QStringLiteral("nmRLoja")).AsString().trimmed());
        l.emplace_back(q.FieldByName(QStringLiteral("nmCriador")).AsString().trimmed().toUpper());
        dados->appendRow(std::move(l));
    }
    frxReport.setDataset(QStringLiteral("Relatorio"), dados);
    // The names must exist in colunas; the header fields repeated on each row are left out of this
    // column list.
    frxReport.setColumns(QStringLiteral("Relatorio"),
                         {{u"cdProduto"_s, u"Código"_s, ColumnKind::Text},
                          {u"cdReferencia"_s, u"Referência"_s, ColumnKind::Text},
                          {u"dsProduto"_s, u"Descrição"_s, ColumnKind::Text},
                          {u"qtIdentificado"_s, u"Estoque"_s, ColumnKind::Integer},
                          {u"qtContagem"_s, u"Contagem"_s, ColumnKind::Integer},
                          {u"qtFalta"_s, u"Falta"_s, ColumnKind::Integer},
                          {u"qtSobra"_s, u"Sobra"_s, ColumnKind::Integer}});
    return true;
}

bool TfrmBalancoEstoque::ImprimeResumoAjuste() {
    const int id = idBalancoDaLista();
    if (id == 0) {
        Local->MSG_OK(QStringLiteral("Nenhum balanço foi selecionado!"));
        return false;
    }
    // The current row is the same one the id came from. The summary is meant for finished counts,
    // so a pending one is refused.
    if (QRY->FieldByName(QStringLiteral("flPendente")).AsInteger() == 1) {
        Local->MSG_OK(QStringLiteral("Não é imprimir o relatório para um balanço pendente!"), true);
        return false;
    }
    // Both queries are members because the report receives them by reference and the preview opens
    // after this method has returned; a local query would be gone by then. MontaRelatorio can use
    // a local one because it copies its rows first.
    qryRelatorio = std::make_shared<db::Query>(DM->ADOConnection1);
    // Gives one row per team member other than the responsible. The joins are inner, so a count
    // with no responsible, or with nobody besides the responsible, returns nothing and ends in the
    // message below.
    qryRelatorio->SQL.setText(QStringLiteral(
            "SELECT L.idLoja, L.nmLoja, B.idBalanco, B.cdBalanco, B.prcMulta, B.dtInicio, B.dtFim, "
            "U.NomeEUsuario AS ResponsavelBalanco, "
            "UPPER(U.nmUsuario) AS nmRContagem, R.nmUsuario AS nmRLoja, R.NomeEUsuario AS "
            "nmResponsavelLoja, "
            "UPPER(M.NomeEUsuario) AS nmPessoa, BP.idPessoa "
            "FROM estBalanco B "
            "JOIN tbgLoja L ON L.idLoja = B.idLoja "
            "JOIN vwUsuario U ON U.idUsuario = B.idResponsavel "
            "JOIN estBalancoPessoa BR ON BR.idBalanco = B.idBalanco AND BR.flResponsavel = 1 "
            "JOIN vwUsuario R ON R.idUsuario = BR.idPessoa "
            "JOIN estBalancoPessoa BP ON BP.idBalanco = B.idBalanco AND BP.flResponsavel = 0 "
            "JOIN vwUsuario M ON M.idUsuario = BP.idPessoa "
            "WHERE B.idBalanco = :b ORDER BY BP.idPessoa"));
    qryRelatorio->ParamByName(QStringLiteral("b")).Value = id;
    Local->AbreConexao(*qryRelatorio);
    if (qryRelatorio->RecordCount() == 0) {
        Local->MSG_OK(QStringLiteral("Nenhum lançamento localizado!"));
        return false;
    }
    qryProdutosRelatorio = std::make_shared<db::Query>(DM->ADOConnection1);
    // Lists shortages only, which is why qtSobra is a constant 0. The value uses the sale price
    // kept with the count: stock 10, count 7 and price 5.00 give 3 missing and 15.00.
    qryProdutosRelatorio->SQL.setText(QStringLiteral(
            "SELECT B.prcMulta, P.idProduto, P.cdProduto, P.cdReferencia, P.dsProduto, BP.vlCusto, "
            "BP.vlVenda, BP.qtIdentificado, "
            "BP.qtContagem, BP.qtIdentificado - BP.qtContagem AS qtFalta, 0 AS qtSobra, "
            "(BP.qtIdentificado - BP.qtContagem) * BP.vlVenda AS vlFalta "
            "FROM estBalanco B JOIN estBalancoProduto BP ON BP.idBalanco = B.idBalanco "
            "JOIN estProdutoLoja PL ON PL.idProdutoLoja = BP.idProdutoLoja JOIN tbgProduto P ON "
            "P.idProduto = PL.idProduto "
            "WHERE B.idBalanco = :b AND BP.qtContagem < BP.qtIdentificado ORDER BY P.dsProduto, "
            "PL.idProdutoLoja"));
    qryProdutosRelatorio->ParamByName(QStringLiteral("b")).Value = id;
    // An empty result is not refused here: when nothing is missing, the report still has its team
    // rows.
    Local->AbreConexao(*qryProdutosRelatorio);
    frxReport.setDataset(QStringLiteral("Relatorio"), *qryRelatorio);
    frxReport.setColumns(QStringLiteral("Relatorio"),
                         {{u"nmPessoa"_s, u"Equipe"_s, ColumnKind::Text}});
    frxReport.setDataset(QStringLiteral("Produtos"), *qryProdutosRelatorio);
    frxReport.setColumns(QStringLiteral("Produtos"),
                         {{u"cdProduto"_s, u"Código"_s, ColumnKind::Text},
                          {u"dsProduto"_s, u"Descrição"_s, ColumnKind::Text},
                          {u"qtIdentificado"_s, u"Estoque"_s, ColumnKind::Integer},
                          {u"qtContagem"_s, u"Contagem"_s, ColumnKind::Integer},
                          {u"qtFalta"_s, u"Falta"_s, ColumnKind::Integer},
                          {u"vlFalta"_s, u"Valor Venda"_s, ColumnKind::Money}});
    return true;
}

// ------------------------------------------------------------ the dialog

TfrmQtdEstoqueBalanco::TfrmQtdEstoqueBalanco(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmQtdEstoqueBalanco"));
    setWindowTitle(QStringLiteral("Alterar Qtd. Estoque Balanço"));
    edtQtd = NovoCampo<TIntegerEdt>(this, "edtQtd", QStringLiteral("Qtd. Atual Item Estoque"));
    btnAlterar = new QPushButton(QStringLiteral("Alterar"), this);
    btnAlterar->setObjectName(QStringLiteral("btnAlterar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Qtd. Atual Item Estoque"), this));
    l->addWidget(edtQtd);
    auto* b = new QHBoxLayout;
    b->addWidget(btnAlterar);
    b->addWidget(btnCancelar);
    l->addLayout(b);
    // Alterar does not accept the dialog directly; the quantity is checked first, so
    // AlterarQtdEstoque gets mrOk only for a value of zero or more.
    connect(btnAlterar, &QPushButton::clicked, this, &TfrmQtdEstoqueBalanco::btnAlterarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// Zero is valid, since a product may have run out. A negative number keeps the dialog open with
// the focus back on the field, so the user can correct it.
void TfrmQtdEstoqueBalanco::btnAlterarClick() {
    if (edtQtd->Valor() < 0) {
        Local->MSG_OK(QStringLiteral("A qtd. Informada Não pode Ser Negativa!"));
        edtQtd->setFocus();
        return;
    }
    accept();
}
