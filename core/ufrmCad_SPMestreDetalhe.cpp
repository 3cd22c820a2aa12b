/*
 * Splits the data tab into pages and switches them between two layouts. While a record is inserted
 * or edited, the fixed pages accept input and the detail pages are hidden; otherwise the details
 * show and the fixed pages are disabled. Showing the data tab, cancelling, saving and deleting
 * each set the layout to match the operation.
 */
#include "ufrmCad_SPMestreDetalhe.h"
#include "Local.h"

#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// tbsDados gets its layout here, so a derived form lays its fields on tbsPrincipal instead.
TfrmCad_SPMestreDetalhe::TfrmCad_SPMestreDetalhe(QWidget* parent) : TfrmCad_SP(parent) {
    setWindowTitle(QStringLiteral("Cadastro"));
    BtnLocaliza->setText(QStringLiteral("Pesquisar"));
    auto* lay = new QVBoxLayout(tbsDados);
    lay->setContentsMargins(0, 0, 0, 0);
    pgcDados = new QTabWidget(tbsDados);
    pgcDados->setObjectName(QStringLiteral("pgcDados"));
    pgcDados->setTabPosition(QTabWidget::South);
    tbsPrincipal = new QWidget;
    tbsPrincipal->setObjectName(QStringLiteral("tbsPrincipal"));
    pgcDados->addTab(tbsPrincipal, QStringLiteral("Principal"));
    lay->addWidget(pgcDados);
}

// Goes by position: with QtdAbasFixas = 1 and four pages, 1 to 3 change. Fixed pages must
// therefore be added before detail pages.
void TfrmCad_SPMestreDetalhe::ExibePaginasDetalhe(bool visiveis) {
    for (int i = QtdAbasFixas; i < pgcDados->count(); ++i) pgcDados->setTabVisible(i, visiveis);
}

void TfrmCad_SPMestreDetalhe::HabilitaPaginasFixas(bool habilitadas) {
    for (int i = 0; i < QtdAbasFixas && i < pgcDados->count(); ++i)
        pgcDados->widget(i)->setEnabled(habilitadas);
}

void TfrmCad_SPMestreDetalhe::LayoutNavegacao() {
    pgcDados->setCurrentIndex(0);
    ExibePaginasDetalhe(true);
    HabilitaPaginasFixas(false);
}

void TfrmCad_SPMestreDetalhe::FormShow() {
    pgcDados->setCurrentIndex(0);
    TfrmCad_SP::FormShow();
}

void TfrmCad_SPMestreDetalhe::CarregaAuxiliares() {
    SetVisible();
    RetornaDados();
}

// An edit begun on a fixed page stays there: with two fixed pages, index 1 is kept and index 2
// returns to 0. Enabling comes before the Foco test, which needs page 0 enabled.
void TfrmCad_SPMestreDetalhe::tbsDadosShow() {
    if (!(Op == TOperacao::u && pgcDados->currentIndex() < QtdAbasFixas))
        pgcDados->setCurrentIndex(0);
    tbsDados->setEnabled(true);
    const bool editando = Op == TOperacao::i || Op == TOperacao::u;
    ExibePaginasDetalhe(!editando);
    HabilitaPaginasFixas(editando);
    PreencheRegistro();
    if (pgcDados->currentIndex() == 0 && pgcDados->widget(0)->isEnabled()) Foco();
}

void TfrmCad_SPMestreDetalhe::tbtCancelaClick() {
    Operacao(TOperacao::b);
    PGC->setCurrentWidget(tbsLista);
    ExibePaginasDetalhe(true);
    HabilitaPaginasFixas(false);
    RecarregaLinhas();
}

void TfrmCad_SPMestreDetalhe::AjustaAbasAposGravar() {
    PGC->setCurrentWidget(tbsDados);
    LayoutNavegacao();
}

// The data tab comes up before ExcluiRegistro asks, so the user sees the record in question.
// Whether or not it is deleted, the form ends on the list in browse state.
void TfrmCad_SPMestreDetalhe::tbtExcluiClick() {
    if (!ExigeRegistro()) return;
    TfrmCad::tbtExcluiClick();
    if (NaoExclui) return;
    MostraAbaDados();
    pgcDados->setCurrentIndex(0);
    if (ExcluiRegistro()) ReabreLista(false);
    Operacao(TOperacao::b);
    PGC->setCurrentWidget(tbsLista);
    LayoutNavegacao();
    RecarregaLinhas();
}
