/*
 * Edits the award tables and keeps three things in step: the table record on the first page, its
 * percentages per payment form and its awards per product. The record travels through the Set*
 * methods into three stored procedures, while each detail page is a TAbaLinhas driven by a Config
 * of SQL, procedures and callbacks built here. The pages are tied to the record by ChaveID, read
 * through TabelaMostrada, so it must be set before a page is shown. Showing a page refills it from
 * the database, and the product rules also read the period still typed on the first page.
 */
#include "ufrmCadComissao.h"
#include "ufrmMontaListBox.h"
#include "core/AbaLinhas.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Currency.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/Regional.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// These names serve twice: as the keys under which a row's values are set and read, and as columns
// of the two SELECTs below. Renaming one means changing the matching query too.
const QString ComissaoIdModalidade = u"idPagamentoPremiacao"_s;
const QString ComissaoIdProdutoLinha = u"idComissaoProduto"_s;
const QString ComissaoIdForma = u"idFormaPagamento"_s;
const QString ComissaoIdProduto = u"idProduto"_s;
const QString ComissaoPercentual = u"prComissao"_s;
const QString ComissaoFlValor = u"flValor"_s;
const QString ComissaoInicio = u"dtInicio"_s;
const QString ComissaoFinal = u"dtFinal"_s;
const QString ComissaoRemover = u"Selecione o Item que deseja Remover"_s;
const QString ComissaoDica = u"P/ Remover um Item pressione a tecla 'DELETE' no Item selecionado"_s;

// The date a masked "99/99/9999" edit holds, or none.
std::optional<QDate> comissaoData(const QLineEdit* e) {
    // An untouched mask or an impossible day such as 31/02/2024 does not parse and gives no date,
    // so callers test one condition for both empty and wrong input.
    const QDate d = QDate::fromString(ui::maskText(e).trimmed(), u"dd/MM/yyyy"_s);
    if (!d.isValid()) return std::nullopt;
    return d;
}

// The four date edits of the form share this mask; its digit order has to agree with the
// dd/MM/yyyy that comissaoData parses and SetFields writes.
QLineEdit* comissaoEditData(QWidget* pai, const char* nome, const QString& dica) {
    QLineEdit* e = NovoEditMascara(pai, nome, dica, u"!99/99/9999;1;_"_s);
    return e;
}

// A null date becomes an empty cell; otherwise the time part is dropped.
QString comissaoTextoDia(const QVariant& v) {
    return v.isNull() ? QString() : v.toDateTime().date().toString(u"dd/MM/yyyy"_s);
}
// Two decimals, grouped by the regional settings. The products page uses it for fixed amounts as
// well as for percentages.
QString comissaoTextoPercentual(const QVariant& v) {
    return regional::formatGrouped(Currency::fromVariant(v).toDouble(), 2);
}

// A detail page: its heading, the page of lines, and the hint on removing.
QWidget* comissaoPagina(const QString& titulo, TAbaLinhas* aba) {
    auto* pagina = new QWidget;
    auto* l = new QVBoxLayout(pagina);
    auto* cabecalho = new QLabel(titulo, pagina);
    QFont f = cabecalho->font();
    f.setBold(true);
    cabecalho->setFont(f);
    l->addWidget(cabecalho);
    // The page of lines was created as a child of the form; from here the detail page owns it. The
    // detail page itself has no parent until addTab takes it.
    aba->setParent(pagina);
    l->addWidget(aba, 1);
    l->addWidget(new QLabel(ComissaoDica, pagina));
    return pagina;
}

} // namespace

TfrmCadComissao::TfrmCadComissao(QWidget* parent) : TfrmCad_SPMestreDetalhe(parent) {
    setObjectName(u"frmCadComissao"_s);
    setWindowTitle(u"Cadastro das Tabela Premiações"_s);
    SPI.setProcedureName(u"SPIfinComissao"_s);
    SPU.setProcedureName(u"SPUfinComissao"_s);
    SPD.setProcedureName(u"SPDfinComissao"_s);
    setTag(100000162);
    LinhasLista = 50;
    Localiza.Adiciona(u"Função"_s, u"F.nmFuncao"_s);

    chkAtivos = NovaCaixa(PNL, "chkAtivos", u"Somente Ativos"_s);
    // Ticked before the toggled handler is connected further down, so this does not reopen the
    // list while the form is still being built.
    chkAtivos->setChecked(true);
    // The cast is unchecked: PNL must carry a horizontal box layout.
    static_cast<QHBoxLayout*>(PNL->layout())->addWidget(chkAtivos);

    auto* principal = new QFormLayout(tbsPrincipal);
    edtInicio = comissaoEditData(tbsPrincipal, "edtInicio", u"Dt. Inicio"_s);
    principal->addRow(u"Dt. Inicio"_s, edtInicio);
    edtFinal = comissaoEditData(tbsPrincipal, "edtFinal", u"Dt. Final"_s);
    principal->addRow(u"Dt. Final"_s, edtFinal);
    cbbFuncao = NovoCombo(tbsPrincipal, "cbbFuncao", u"Função"_s);
    principal->addRow(u"Função"_s, cbbFuncao);

    // The lines come first and their page second, since comissaoPagina wraps an existing
    // TAbaLinhas. The stored page pointer is what PaginaMostrada compares against, so it has to be
    // the very widget added as the tab.
    abaPremiacoes = CriaAbaPremiacoes();
    tbsPremiacoes = comissaoPagina(u"TABELA PREMIAÇÕES POR FORMA DE PAGAMENTO"_s, abaPremiacoes);
    tbsPremiacoes->setObjectName(u"tbsPremiacoes"_s);
    pgcDados->addTab(tbsPremiacoes, u"Premiações"_s);
    AdicionaAbaLinhas(abaPremiacoes);

    abaProdutos = CriaAbaProdutos();
    tbsProdutos = comissaoPagina(u"TABELA PREMIAÇÕES POR PRODUTO"_s, abaProdutos);
    tbsProdutos->setObjectName(u"tbsProdutos"_s);
    pgcDados->addTab(tbsProdutos, u"Produtos"_s);
    AdicionaAbaLinhas(abaProdutos);

    // The list follows the box at once only while Op is b; in any other state the box is just read
    // by the next MontaQry.
    Liga(chkAtivos, &QCheckBox::toggled, [this] {
        if (Op == TOperacao::b) ReabreLista(false);
    });
    Liga(pgcDados, &QTabWidget::currentChanged, [this](int i) { PaginaMostrada(i); });
    Liga(btnProduto, &QToolButton::clicked, &TfrmCadComissao::btnProdutoClick);
    // Only the caption changes with the kind of award: the number already typed stays, so 5 turns
    // from 5 % into R$ 5.
    Liga(rgTipo, &RadioGroup::itemIndexChanged, [this](int i) {
        lblComissaoProduto->setText(i == 1 ? u"Premiação (R$)"_s : u"Premiação (%)"_s);
    });
    resize(820, 520);
}

// The callbacks capture the form and read cbbForma and edtComissao when they run. That lets the
// Config be written before those widgets exist, which it must be, because they are placed on the
// pnlCampos of the TAbaLinhas built from it.
TAbaLinhas* TfrmCadComissao::CriaAbaPremiacoes() {
    TAbaLinhas::Config c;
    c.nomeLista = u"LSVPremios"_s;
    c.nomeAdicionar = u"btnAdd"_s;
    c.colunas = {{u"dsFormaPagamento"_s, u"Forma de Pagamento"_s, 400, {}},
                 {u"nmTipoForma"_s, u"Tipo Pagamento"_s, 150, {}},
                 {ComissaoPercentual, u"Comissão(%)"_s, 140, comissaoTextoPercentual}};
    c.colunaChave = ComissaoIdModalidade;
    // The LEFT JOIN keeps a payment form that has no type in the list, with an empty type cell.
    // The key column is selected although it is not displayed, because removing a row needs it.
    c.consulta = u"SELECT M.idPagamentoPremiacao, M.idFormaPagamento, FP.dsFormaPagamento, "
                 u"T.nmTipoForma, M.prComissao "
                 "FROM finComissaoModalidade M JOIN finFormaPagamento FP ON FP.idFormaPagamento = "
                 "M.idFormaPagamento "
                 "LEFT JOIN finTipoFormaPagamento T ON T.idTipoForma = FP.idTipoForma "
                 "WHERE M.idComissao = :idDono ORDER BY FP.dsFormaPagamento"_s;
    // Any percentage, none included: a form may be listed to pay nothing.
    c.leCampos = [this](TAbaLinhas::Linha& l) {
        // Key 0 counts as no form chosen and stops the row before anything is set in it.
        const int forma = TGeral::ChaveComboBox(cbbForma);
        if (forma == 0) return Recusa(u"Informe a Forma de Pagamento"_s, cbbForma, true);
        l.set(ComissaoIdForma, forma);
        l.set(ComissaoPercentual, Currency::fromDouble(edtComissao->Valor()).toVariant());
        return true;
    };
    c.procInsere = u"SPIfinComissaoModalidade"_s;
    c.parametrosInsere = [](db::StoredProc& sp, int idComissao, const TAbaLinhas::Linha& l) {
        // The row's key is an output of the procedure, not something the form supplies; it is the
        // same key the delete procedure takes.
        sp.ParamByName(u"@idPagamentoPremiacao"_s).Direction = db::ParamDirection::Output;
        sp.ParamByName(u"@idComissao"_s).Value = idComissao;
        sp.ParamByName(u"@idFormaPagamento"_s).Value = l.value(ComissaoIdForma);
        sp.ParamByName(u"@prComissao"_s).Value = l.value(ComissaoPercentual);
    };
    c.procExclui = u"SPDfinComissaoModalidade"_s;
    c.parametrosExclui = [](db::StoredProc& sp, const TAbaLinhas::Linha& l) {
        sp.ParamByName(u"@idPagamentoPremiacao"_s).Value = l.value(ComissaoIdModalidade);
    };
    c.perguntaExcluiLinha = [](const TAbaLinhas::Linha& l) {
        return u"Deseja Realmente Remover o Item "_s +
               l.value(u"dsFormaPagamento"_s).toString().trimmed() + u" ?"_s;
    };
    c.semSelecao = ComissaoRemover;
    c.semSelecaoErro = true;
    // The form just added leaves the combo; one removed comes back only when
    // the page is shown again.
    c.aposInserir = [this] {
        MontaFormas();
        cbbForma->setFocus();
    };
    c.aposExcluir = [this] { cbbForma->setFocus(); };
    // Creating the object provides the button, the list and the field panel; the members assigned
    // next are only shortcuts to widgets that belong to it.
    auto* aba = new TAbaLinhas(c, this);
    aba->setObjectName(u"abaPremiacoes"_s);
    btnAdd = aba->btnAdicionar;
    LSVPremios = aba->lsvLinhas;
    auto* g = new QGridLayout(aba->pnlCampos);
    g->setContentsMargins(0, 0, 0, 0);
    cbbForma = NovoCombo(aba->pnlCampos, "cbbForma", u"Forma de Pagamento"_s);
    Celula(g, 0, 0, u"Forma de Pagamento"_s, cbbForma);
    edtComissao = NovoCampo<TFloatEdt>(aba->pnlCampos, "edtComissao", u"Comissão (%)"_s);
    Celula(g, 0, 1, u"Comissão (%)"_s, edtComissao);
    g->setColumnStretch(0, 1);
    return aba;
}

// Built like the payment form page, with stricter input: a product row needs a picked product, an
// award above zero and its own period. Nothing is written into the row until every test has
// passed.
TAbaLinhas* TfrmCadComissao::CriaAbaProdutos() {
    TAbaLinhas::Config c;
    c.nomeLista = u"lsvProdutos"_s;
    c.nomeAdicionar = u"btnAddProdutoComissao"_s;
    // The award column has the same format for both kinds, so the type column is what tells 10,00
    // reais per line from 10,00 percent.
    c.colunas = {{u"dsProduto"_s, u"Produto"_s, 200, {}},
                 {u"cdReferencia"_s, u"Referência"_s, 100, {}},
                 {ComissaoPercentual, u"Premiação"_s, 100, comissaoTextoPercentual},
                 {ComissaoFlValor, u"Tipo"_s, 100,
                  [](const QVariant& v) { return v.toInt() == 1 ? u"Valor"_s : u"Porcentagem"_s; }},
                 {ComissaoInicio, u"Inicio"_s, 80, comissaoTextoDia},
                 {ComissaoFinal, u"Fim"_s, 80, comissaoTextoDia}};
    c.colunaChave = ComissaoIdProdutoLinha;
    c.consulta = u"SELECT CP.idComissaoProduto, CP.idProduto, P.dsProduto, P.cdReferencia, "
                 u"CP.prComissao, CP.flValor, "
                 "CP.dtInicio, CP.dtFinal FROM finComissaoProduto CP JOIN tbgProduto P ON "
                 "P.idProduto = CP.idProduto "
                 "WHERE CP.idComissao = :idDono ORDER BY P.dsProduto"_s;
    // A product row lies inside the table's period as the first page shows it.
    c.leCampos = [this](TAbaLinhas::Linha& l) {
        // The product edit is read-only, so the id can come only from btnProdutoClick;
        // LimpaProduto sets it back to 0.
        if (idProduto <= 0) return Recusa(u"Informe o Produto"_s, edtProduto, true);
        // Refuses zero and negative awards alike, whereas a payment form may be listed at zero.
        if (!(edtComissaoProduto->Valor() > 0))
            return Recusa(u"Informe o valor da premiação"_s, edtComissaoProduto, true);
        const std::optional<QDate> inicio = comissaoData(edtInicioProduto);
        if (!inicio) return Recusa(u"Informe A data Inicial"_s, edtInicioProduto, true);
        // The limit is the date now in the first page's edit, saved or not, and it is skipped when
        // that edit holds no valid date. The bounds are inclusive: with a table from 01/01/2024, a
        // row may start on 01/01/2024 but not on 31/12/2023.
        const std::optional<QDate> inicioTabela = comissaoData(edtInicio);
        if (inicioTabela && *inicio < *inicioTabela)
            return Recusa(u"A data Inicial é menor que a data Inicial da Premiação da Função"_s,
                          edtInicioProduto, true);
        const std::optional<QDate> fim = comissaoData(edtFinalProduto);
        if (!fim) return Recusa(u"Informe A data Final"_s, edtFinalProduto, true);
        const std::optional<QDate> fimTabela = comissaoData(edtFinal);
        if (fimTabela && *fim > *fimTabela)
            return Recusa(u"A data Final é maior que a data Final da Premiação da Função"_s,
                          edtFinalProduto, true);
        l.set(ComissaoIdProduto, idProduto);
        l.set(ComissaoPercentual, Currency::fromDouble(edtComissaoProduto->Valor()).toVariant());
        // Index 1 is the fixed amount and anything else the percentage, the same reading the type
        // column and the caption handler use.
        l.set(ComissaoFlValor, rgTipo->ItemIndex() == 1 ? 1 : 0);
        // Both days are stored at midnight, as the table's own period is.
        l.set(ComissaoInicio, QDateTime(*inicio, QTime(0, 0)));
        l.set(ComissaoFinal, QDateTime(*fim, QTime(0, 0)));
        return true;
    };
    c.limpaCampos = [this] { LimpaProduto(); };
    c.procInsere = u"SPIfinComissaoProduto"_s;
    c.parametrosInsere = [](db::StoredProc& sp, int idComissao, const TAbaLinhas::Linha& l) {
        sp.ParamByName(u"@idComissaoProduto"_s).Direction = db::ParamDirection::Output;
        sp.ParamByName(u"@idComissao"_s).Value = idComissao;
        sp.ParamByName(u"@idProduto"_s).Value = l.value(ComissaoIdProduto);
        sp.ParamByName(u"@prComissao"_s).Value = l.value(ComissaoPercentual);
        sp.ParamByName(u"@flValor"_s).Value = l.value(ComissaoFlValor);
        sp.ParamByName(u"@dtInicio"_s).Value = l.value(ComissaoInicio);
        sp.ParamByName(u"@dtFinal"_s).Value = l.value(ComissaoFinal);
    };
    c.erroInsere = u"Erro ao Incluir produto!"_s;
    c.aposInserir = [] { Local->MSG_OK(u"Produto Incluido com Sucesso!"_s); };
    c.procExclui = u"SPDfinComissaoProduto"_s;
    c.parametrosExclui = [](db::StoredProc& sp, const TAbaLinhas::Linha& l) {
        sp.ParamByName(u"@idComissaoProduto"_s).Value = l.value(ComissaoIdProdutoLinha);
    };
    c.perguntaExcluiLinha = [](const TAbaLinhas::Linha& l) {
        return u"Deseja Realmente Remover o Item "_s +
               l.value(u"dsProduto"_s).toString().trimmed() + u" ?"_s;
    };
    c.semSelecao = ComissaoRemover;
    c.semSelecaoErro = true;
    auto* aba = new TAbaLinhas(c, this);
    aba->setObjectName(u"abaProdutos"_s);
    btnAddProdutoComissao = aba->btnAdicionar;
    lsvProdutos = aba->lsvLinhas;

    QWidget* campos = aba->pnlCampos;
    auto* g = new QGridLayout(campos);
    g->setContentsMargins(0, 0, 0, 0);
    // Read-only, so the text shown cannot drift away from idProduto.
    edtProduto = NovoEditLeitura(campos, "edtProduto", u"Produto"_s);
    btnProduto = NovoBotao(campos, "btnProduto", u"Localizar produto"_s, u"..."_s);
    Celula(g, 0, 0, u"Produto"_s, ComBotao(edtProduto, btnProduto), 3);
    rgTipo = new RadioGroup(u"Tipo Premiação"_s, campos);
    rgTipo->setObjectName(u"rgTipo"_s);
    rgTipo->setItems({u"Por Porcentagem"_s, u"Por Valor"_s});
    rgTipo->setColumns(2);
    rgTipo->setItemIndex(0);
    g->addWidget(rgTipo, 2, 0, 2, 1);
    edtComissaoProduto = NovoCampo<TFloatEdt>(campos, "edtComissaoProduto", u"Premiação"_s);
    // Kept as a member and placed by hand instead of through Celula, because the rgTipo handler
    // rewrites its text.
    lblComissaoProduto = new QLabel(u"Premiação (%)"_s, campos);
    lblComissaoProduto->setObjectName(u"lblComissaoProduto"_s);
    g->addWidget(lblComissaoProduto, 2, 1);
    g->addWidget(edtComissaoProduto, 3, 1);
    edtInicioProduto = comissaoEditData(campos, "edtInicioProduto", u"Dt. Inicio"_s);
    Celula(g, 2, 2, u"Dt. Inicio"_s, edtInicioProduto);
    edtFinalProduto = comissaoEditData(campos, "edtFinalProduto", u"Dt. Final"_s);
    Celula(g, 2, 3, u"Dt. Final"_s, edtFinalProduto);
    g->setColumnStretch(0, 1);
    return aba;
}

void TfrmCadComissao::LimpaProduto() {
    // With the id back at 0 the next row is refused until a product is picked again, so the
    // previous product cannot be added by accident.
    idProduto = 0;
    rgTipo->setItemIndex(0);
    edtInicioProduto->clear();
    edtFinalProduto->clear();
    edtComissaoProduto->setValor(0);
    edtProduto->clear();
    // Focus moves only when the products page is in front; clearing the fields from another page
    // must not pull the cursor away.
    if (pgcDados->currentWidget() == tbsProdutos) edtProduto->setFocus();
}

// While a table is inserted or edited, or just saved, the list holds that
// table alone, whatever its period; otherwise "Somente Ativos" keeps the
// tables in force on the server's date.
void TfrmCadComissao::MontaQry(bool PreencherCampos) {
    // One flag decides both whether the :hoje clause is added and whether it is bound below; the
    // two must stay together, since the parameter exists only with the clause.
    const bool soAtivos = chkAtivos->isChecked() && !FiltraPelaChave(PreencherCampos);
    MontaLista(u"SELECT C.idComissao, C.idFuncao, C.dtInicio, C.dtFinal, F.nmFuncao "
               "FROM finComissao C JOIN tbgFuncao F ON F.idFuncao = C.idFuncao"_s,
               u"C.idComissao"_s, u"F.nmFuncao, C.dtInicio"_s, PreencherCampos,
               soAtivos ? u"C.dtInicio <= :hoje AND C.dtFinal >= :hoje"_s : QString());
    // Bound after MontaLista has set the SQL, and at midnight because the periods are stored that
    // way. On 31/12 at 15:00 a table ending 31/12 is still listed; comparing with the time of day
    // would drop it on its last day.
    if (soAtivos)
        QRY->ParamByName(u"hoje"_s).Value = QDateTime(Local->DataServidor().date(), QTime(0, 0));
}

void TfrmCadComissao::RetornaDados() {
    db::Query q(DM->ADOConnection1);
    MontaComboSQL(&q, u"SELECT idFuncao, nmFuncao FROM tbgFuncao ORDER BY nmFuncao"_s,
                  u"--ESCOLHA UMA FUNÇÃO"_s, u"idFuncao"_s, u"nmFuncao"_s, cbbFuncao);
}

void TfrmCadComissao::MontaFormas() {
    db::Query q(DM->ADOConnection1);
    // Offers forms that are not deactivated and not yet in the shown table. Since the test runs in
    // the database, a form just added drops out only if its row is written before this is called.
    MontaComboSQL(&q,
                  u"SELECT FP.idFormaPagamento, FP.dsFormaPagamento FROM finFormaPagamento FP "
                  u"WHERE FP.flDesativada = 0 "
                  "AND NOT EXISTS (SELECT 1 FROM finComissaoModalidade M WHERE M.idFormaPagamento "
                  "= FP.idFormaPagamento "
                  "AND M.idComissao = :c) ORDER BY FP.dsFormaPagamento"_s,
                  u"--ESCOLHA UMA FORMA DE PAGAMENTO"_s, u"idFormaPagamento"_s,
                  u"dsFormaPagamento"_s, cbbForma, 0, Binds{{u"c"_s, TabelaMostrada()}});
}

// ChaveID may still hold an earlier key when the list is empty, so it counts only while there are
// records; 0 stands for no table.
int TfrmCadComissao::TabelaMostrada() const { return TemRegistros() ? ChaveID : 0; }

void TfrmCadComissao::PaginaMostrada(int indice) {
    // Compared by widget, not by index, so reordering the tabs is harmless. The first page, or an
    // index of -1, does nothing.
    QWidget* pagina = pgcDados->widget(indice);
    if (pagina == tbsPremiacoes) {
        MontaFormas();
        abaPremiacoes->Monta(TabelaMostrada());
    } else if (pagina == tbsProdutos) {
        abaProdutos->Monta(TabelaMostrada());
    }
}

void TfrmCadComissao::SetVisible() {
    // Cleared first so that a repeated call does not add the same columns twice.
    dbg->clearColumns();
    TGeral::AdicionaColuna(u"nmFuncao"_s, u"Função"_s, 200, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(u"dtInicio"_s, u"Inicio"_s, 80, taLeftJustify, dbg, 2);
    TGeral::AdicionaColuna(u"dtFinal"_s, u"Fim"_s, 80, taLeftJustify, dbg, 2);
}

void TfrmCadComissao::SetInsert() {
    // SetKey reads this output after the insert has run.
    SPI.ParamByName(u"@idComissao"_s).Direction = db::ParamDirection::Output;
    SPI.ParamByName(u"@idFuncao"_s).Value = TGeral::ChaveComboBox(cbbFuncao);
    // The null date stands in only when the edit holds no valid date, a case ValidaGravacao
    // refuses.
    SPI.ParamByName(u"@dtInicio"_s).Value =
            QDateTime(comissaoData(edtInicio).value_or(QDate()), QTime(0, 0));
    SPI.ParamByName(u"@dtFinal"_s).Value =
            QDateTime(comissaoData(edtFinal).value_or(QDate()), QTime(0, 0));
}

void TfrmCadComissao::SetUpdate() {
    // ChaveID picks the row to change; it comes from SetFields for a listed table or from SetKey
    // for one just inserted.
    SPU.ParamByName(u"@idComissao"_s).Value = ChaveID;
    SPU.ParamByName(u"@idFuncao"_s).Value = TGeral::ChaveComboBox(cbbFuncao);
    SPU.ParamByName(u"@dtInicio"_s).Value =
            QDateTime(comissaoData(edtInicio).value_or(QDate()), QTime(0, 0));
    SPU.ParamByName(u"@dtFinal"_s).Value =
            QDateTime(comissaoData(edtFinal).value_or(QDate()), QTime(0, 0));
}

void TfrmCadComissao::SetDelete() { SPD.ParamByName(u"@idComissao"_s).Value = ChaveID; }

// Meaningful only once SPI has executed. From then on the update, the delete and both detail pages
// work on the new table.
void TfrmCadComissao::SetKey() { ChaveID = SPI.ParamByName(u"@idComissao"_s).Value.toInt(); }

void TfrmCadComissao::SetFields() {
    ChaveID = QRY->FieldByName(u"idComissao"_s).AsInteger();
    // Written in the format comissaoData reads back, so an unchanged record saves the same dates.
    edtInicio->setText(QRY->FieldByName(u"dtInicio"_s).AsDateTime().toString(u"dd/MM/yyyy"_s));
    edtFinal->setText(QRY->FieldByName(u"dtFinal"_s).AsDateTime().toString(u"dd/MM/yyyy"_s));
    TGeral::LocalizaItemComboBox(cbbFuncao, QRY->FieldByName(u"idFuncao"_s).AsInteger());
}

void TfrmCadComissao::Foco() { edtInicio->setFocus(); }

// A new table proposes the server's current year; the list's filter stays as it was.
void TfrmCadComissao::tbtIncluiClick() {
    // The box is remembered around the inherited step and put back with its signals blocked, as a
    // toggle would otherwise reach the handler that reopens the list. The braces end the blocking
    // right after the box is restored.
    const bool soAtivos = chkAtivos->isChecked();
    TfrmCad_SPMestreDetalhe::tbtIncluiClick();
    {
        const QSignalBlocker bloqueio(chkAtivos);
        chkAtivos->setChecked(soAtivos);
    }
    // If the inherited step did not enter insertion, the edits still belong to the record shown
    // and are left alone.
    if (Op != TOperacao::i) return;
    const int ano = Local->dtServidor.date().year();
    edtInicio->setText(QDate(ano, 1, 1).toString(u"dd/MM/yyyy"_s));
    edtFinal->setText(QDate(ano, 12, 31).toString(u"dd/MM/yyyy"_s));
}

// The periods of one function's tables are checked where the table is written.
bool TfrmCadComissao::ValidaGravacao() {
    // Tests run in this order and stop at the first failure, so the user is told of one field at a
    // time and taken to it.
    if (!comissaoData(edtInicio)) return Recusa(u"Informe A data Inicial"_s, edtInicio, true);
    if (!comissaoData(edtFinal)) return Recusa(u"Informe A data Final"_s, edtFinal, true);
    if (TGeral::ChaveComboBox(cbbFuncao) == 0)
        return Recusa(u"Informe A Função"_s, cbbFuncao, true);
    return true;
}

void TfrmCadComissao::btnProdutoClick() {
    TfrmMontaListBox f(this);
    f.lblTitulo->setText(u"SELECIONE UM PRODUTO"_s);
    f.flFilterQry = true;
    f.CampoChave = u"idProduto"_s;
    f.CampoString = u"nmProduto"_s;
    // Lists products with status 1 that the table does not hold yet. COALESCE is needed because
    // joining a null reference would make the whole name null. The nmProduto alias has to match
    // CampoString.
    f.qryDados->SQL.setText(
            u"SELECT P.idProduto, P.dsProduto || ' - ' || COALESCE(P.cdReferencia, '') AS "
            u"nmProduto FROM tbgProduto P "
            "WHERE P.idStatus = 1 AND NOT EXISTS (SELECT 1 FROM finComissaoProduto CP "
            "WHERE CP.idProduto = P.idProduto AND CP.idComissao = :c) ORDER BY P.dsProduto"_s);
    f.qryDados->ParamByName(u"c"_s).Value = TabelaMostrada();
    Local->MontaListBox(f.CampoChave, f.CampoString, f.lsbLista, f.qryDados, false);
    // Cancelling keeps the product picked before, if there was one.
    if (Local->ShowModal(f) != mrOk) return;
    // Id and text are taken from the same current row of the dialog's query, before the dialog
    // goes out of scope, so the two members cannot name different products.
    idProduto = f.qryDados->FieldByName(u"idProduto"_s).AsInteger();
    edtProduto->setText(f.qryDados->FieldByName(u"nmProduto"_s).AsString().trimmed());
}
