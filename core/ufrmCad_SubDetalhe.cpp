/*
 * Runs a two-list assignment screen. Selecting an entry on the left refills the right list through
 * MontaSubDetalhes, and the user then changes the ticks in memory. DetalheAntes keeps the keys
 * that were ticked after the last fill; BtnGravarClick compares the present ticks with it to
 * choose between spInsere and spExclui. The base hooks add no rows and set no parameters, so a
 * derived form supplies both, and its MontaSubDetalhes must end in the base one or the comparison
 * works from an old snapshot.
 */
#include "ufrmCad_SubDetalhe.h"
#include "Seguranca.h"
#include "DM.h"
#include "Local.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {
const QColor Teal(0, 128, 128);

QTreeWidget* lista(QWidget* pai, const char* nome, bool marcavel) {
    auto* l = new QTreeWidget(pai);
    l->setObjectName(QLatin1String(nome));
    l->setColumnCount(1);
    l->setHeaderLabels({QStringLiteral("Descrição")});
    l->setRootIsDecorated(false);
    l->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->setProperty("Marcavel", marcavel);
    return l;
}
} // namespace

// The procedures use the same connection that BtnGravarClick opens its transaction on, which is
// what lets one commit cover all their calls. DM must exist before this form is built.
TfrmCad_SubDetalhe::TfrmCad_SubDetalhe(QWidget* parent)
    : TfrmSimples(parent),
      spInsere(DM->ADOConnection1, QStringLiteral("SPItagsgrupo")),
      spExclui(DM->ADOConnection1, QStringLiteral("SPDtagsgrupo")) {
    qryGrupo = new db::Query(DM->ADOConnection1, this);
    qryGrupo->setObjectName(QStringLiteral("qryGrupo"));
    qrySubDetalhe = new db::Query(DM->ADOConnection1, this);
    qrySubDetalhe->setObjectName(QStringLiteral("qrySubDetalhe"));
    qrySelecionadas = new db::Query(DM->ADOConnection1, this);
    qrySelecionadas->setObjectName(QStringLiteral("qrySelecionadas"));

    auto* raiz = new QVBoxLayout(this);
    auto* listas = new QHBoxLayout;
    auto* esquerda = new QVBoxLayout;
    lblGrupo = new QLabel(QStringLiteral("Selecione um Grupo:"), this);
    lblGrupo->setObjectName(QStringLiteral("lblGrupo"));
    esquerda->addWidget(lblGrupo);
    LsvGrupo = lista(this, "LsvGrupo", false);
    esquerda->addWidget(LsvGrupo, 1);
    auto* direita = new QVBoxLayout;
    lblDetalhe = new QLabel(QStringLiteral("Selecione um Item:"), this);
    lblDetalhe->setObjectName(QStringLiteral("lblDetalhe"));
    direita->addWidget(lblDetalhe);
    lsvDetalhe = lista(this, "lsvDetalhe", true);
    // A header emits sectionClicked only while its sections are clickable; without this, sorting
    // by column would never start.
    lsvDetalhe->header()->setSectionsClickable(true);
    direita->addWidget(lsvDetalhe, 1);
    listas->addLayout(esquerda, 1);
    listas->addLayout(direita, 1);
    raiz->addLayout(listas, 1);

    auto* rodape = new QHBoxLayout;
    ChbSomenteSelecionados = new QCheckBox(QStringLiteral("Exibir &Somente Selecionados"), this);
    ChbSomenteSelecionados->setObjectName(QStringLiteral("ChbSomenteSelecionados"));
    // Starts ticked, so the first fill made by FormShow asks for the selected members alone.
    ChbSomenteSelecionados->setChecked(true);
    ChbMarcaDesmarcaTodos = new QCheckBox(QStringLiteral("&Marca/desmarca todos"), this);
    ChbMarcaDesmarcaTodos->setObjectName(QStringLiteral("ChbMarcaDesmarcaTodos"));
    ChbMarcaDesmarcaTodos->setChecked(true);
    BtnGravar = new QPushButton(QStringLiteral("&Gravar"), this);
    BtnGravar->setObjectName(QStringLiteral("BtnGravar"));
    // Keeps Enter pressed elsewhere in the dialog from triggering a save.
    BtnGravar->setAutoDefault(false);
    rodape->addWidget(ChbSomenteSelecionados);
    rodape->addWidget(ChbMarcaDesmarcaTodos);
    rodape->addStretch();
    rodape->addWidget(BtnGravar);
    raiz->addLayout(rodape);
    Label2 = new QLabel(QStringLiteral("OBS: As alterações feitas nesta janela só tem efeito após "
                                       "clicar no botão Gravar."),
                        this);
    Label2->setObjectName(QStringLiteral("Label2"));
    raiz->addWidget(Label2);

    LsvGrupo->installEventFilter(this);
    lsvDetalhe->installEventFilter(this);

    // Two signals with separate jobs: the current item decides which group is highlighted, the
    // selection decides which members are loaded.
    connect(LsvGrupo, &QTreeWidget::currentItemChanged, this, [this] { pintaGrupos(); });
    Liga(LsvGrupo, &QTreeWidget::itemSelectionChanged, [this] { LsvGrupoSelectItem(); });
    Liga(ChbSomenteSelecionados, &QCheckBox::clicked,
         [this] { MontaSubDetalhes(ChbSomenteSelecionados->isChecked()); });
    Liga(ChbMarcaDesmarcaTodos, &QCheckBox::clicked, [this] { ChbMarcaDesmarcaTodosClick(); });
    connect(lsvDetalhe, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* it, int) { pintaDetalhe(it); });
    connect(lsvDetalhe->header(), &QHeaderView::sectionClicked, this,
            [this](int c) { lsvDetalheColumnClick(c); });
    Liga(BtnGravar, &QPushButton::clicked, [this] { BtnGravarClick(); });
}

void TfrmCad_SubDetalhe::MontaGrupos() {}

// Takes the snapshot from the rows themselves, so it must run after the list is filled and before
// the user can change a tick.
void TfrmCad_SubDetalhe::MontaSubDetalhes(bool) {
    // Keys of the previous group must go. If 5 stayed from group A and group B lists 5 unticked,
    // the next save would run the delete procedure for a link B never had.
    DetalheAntes.clear();
    for (int i = 0; i < lsvDetalhe->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = lsvDetalhe->topLevelItem(i);
        if (it->checkState(0) == Qt::Checked) DetalheAntes.append(Chave(it));
    }
}

void TfrmCad_SubDetalhe::MontaQrySelecionados() {}
void TfrmCad_SubDetalhe::SetInsert() {}
void TfrmCad_SubDetalhe::SetDelete() {}

// Gives 0 for a null item and also for an item without key data, so 0 cannot serve as a real key.
int TfrmCad_SubDetalhe::Chave(const QTreeWidgetItem* item) {
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

int TfrmCad_SubDetalhe::GrupoSelecionado() const {
    const QList<QTreeWidgetItem*> sel = LsvGrupo->selectedItems();
    return sel.isEmpty() ? 0 : Chave(sel.first());
}

QTreeWidgetItem* TfrmCad_SubDetalhe::AdicionaGrupo(const QString& caption, int chave) {
    auto* it = new QTreeWidgetItem(LsvGrupo, {caption});
    it->setData(0, Qt::UserRole, chave);
    return it;
}

// The item joins the list on construction, so setting its tick already raises itemChanged. The
// direct pintaDetalhe call styles the row even when a derived form fills the list with its signals
// blocked.
QTreeWidgetItem* TfrmCad_SubDetalhe::AdicionaDetalhe(const QString& caption, int chave,
                                                     bool marcado) {
    auto* it = new QTreeWidgetItem(lsvDetalhe, {caption});
    it->setData(0, Qt::UserRole, chave);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(0, marcado ? Qt::Checked : Qt::Unchecked);
    pintaDetalhe(it);
    return it;
}

void TfrmCad_SubDetalhe::FormShow() {
    TfrmSimples::FormShow();
    OrdenarPelaColuna = 0;
    MontaGrupos();
    if (LsvGrupo->topLevelItemCount() > 0) {
        QTreeWidgetItem* primeiro = LsvGrupo->topLevelItem(0);
        // Making the item current also selects it, and that selection change loads its members.
        // With no groups, nothing is selected and the right list is not filled.
        LsvGrupo->setCurrentItem(primeiro);
        primeiro->setSelected(true);
    }
}

void TfrmCad_SubDetalhe::LsvGrupoSelectItem() {
    // The selection also becomes empty when the group list is cleared; there is then no group to
    // load members for.
    if (LsvGrupo->selectedItems().isEmpty()) return;
    MontaSubDetalhes(ChbSomenteSelecionados->isChecked());
}

// Reaches just the rows now listed. Each changed tick raises itemChanged and restyles its row, but
// the database is untouched until the save.
void TfrmCad_SubDetalhe::ChbMarcaDesmarcaTodosClick() {
    const Qt::CheckState estado = ChbMarcaDesmarcaTodos->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < lsvDetalhe->topLevelItemCount(); ++i)
        lsvDetalhe->topLevelItem(i)->setCheckState(0, estado);
}

// Moves the existing items out and back instead of rebuilding them, so unsaved ticks survive the
// sort. The order is ascending on every click, never reversed, and ignores case; being stable, it
// keeps equal texts in their former order: "b", "A", "a" becomes "A", "a", "b".
void TfrmCad_SubDetalhe::lsvDetalheColumnClick(int coluna) {
    OrdenarPelaColuna = coluna;
    QList<QTreeWidgetItem*> itens;
    while (lsvDetalhe->topLevelItemCount() > 0) itens.append(lsvDetalhe->takeTopLevelItem(0));
    std::stable_sort(itens.begin(), itens.end(),
                     [coluna](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
                         // Column n > 0 is sub-item n-1; a missing one counts as empty text.
                         return a->text(coluna).compare(b->text(coluna), Qt::CaseInsensitive) < 0;
                     });
    lsvDetalhe->addTopLevelItems(itens);
}

// Example: DetalheAntes is {3, 5} and rows 5 and 8 are ticked now. Row 3 is deleted, 8 is inserted
// and 5 is skipped because it did not change. A member that is not listed is not compared, so its
// link stays as it is.
void TfrmCad_SubDetalhe::BtnGravarClick() {
    // One unit of work: either every difference is written or none is.
    {
        db::TransactionGuard tx(DM->ADOConnection1);
        for (int i = 0; i < lsvDetalhe->topLevelItemCount(); ++i) {
            QTreeWidgetItem* it = lsvDetalhe->topLevelItem(i);
            const int chave = Chave(it);
            const bool marcado = it->checkState(0) == Qt::Checked;
            const bool antes = DetalheAntes.contains(chave);
            if (marcado == antes) continue;
            // The hooks take no arguments: the pair reaches them through these two fields, so both
            // are set before SetInsert or SetDelete, and the hook runs before its ExecProc.
            idGrupo = GrupoSelecionado();
            idDetalhe = chave;
            if (marcado) {
                SetInsert();
                spInsere.ExecProc();
            } else {
                SetDelete();
                spExclui.ExecProc();
            }
        }
        // Reached only when every call succeeded. An exception leaves the block before this point,
        // and the refill and the success message below are skipped too.
        tx.Commit();
    }
    // The change may concern the logged-in user's own rights.
    Seguranca::AtualizaPermissoes();
    // Takes a new snapshot from the saved state. With the old one, a second click on Gravar would
    // send the same inserts and deletes again.
    MontaSubDetalhes(ChbSomenteSelecionados->isChecked());
    Local->AvisoBarraDeStatus(QStringLiteral("Alterações gravadas com sucesso!"));
}

void TfrmCad_SubDetalhe::FormKeyDown(QKeyEvent* e) {
    TfrmSimples::FormKeyDown(e);
    // Esc closes an assignment form in any case, even when Esc is blocked.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        Fechar();
    }
}

// Gives a list a current row when it receives focus, so the arrow keys have a starting point: the
// first row if none is selected, otherwise the selected one. The event is then passed on, not
// consumed.
bool TfrmCad_SubDetalhe::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && (watched == LsvGrupo || watched == lsvDetalhe)) {
        auto* l = static_cast<QTreeWidget*>(watched);
        if (l->topLevelItemCount() > 0) {
            if (l->selectedItems().isEmpty()) {
                l->setCurrentItem(l->topLevelItem(0));
                l->topLevelItem(0)->setSelected(true);
            } else {
                l->setCurrentItem(l->selectedItems().first());
            }
        }
    }
    return TfrmSimples::eventFilter(watched, event);
}

// Restyles all rows, since the group that was current before must lose its bold and colour as
// well.
void TfrmCad_SubDetalhe::pintaGrupos() {
    QTreeWidgetItem* atual = LsvGrupo->currentItem();
    for (int i = 0; i < LsvGrupo->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = LsvGrupo->topLevelItem(i);
        QFont f = LsvGrupo->font();
        f.setBold(it == atual);
        it->setFont(0, f);
        it->setForeground(0, it == atual ? QBrush(Teal) : LsvGrupo->palette().windowText());
    }
}

void TfrmCad_SubDetalhe::pintaDetalhe(QTreeWidgetItem* it) {
    if (!it) return;
    const bool marcado = it->checkState(0) == Qt::Checked;
    // Changing the font or colour raises itemChanged, which is connected to this same method; the
    // blocker stops it from calling itself. The list's model is not blocked, so the view still
    // repaints.
    const QSignalBlocker b(lsvDetalhe);
    QFont f = lsvDetalhe->font();
    f.setBold(marcado);
    for (int c = 0; c < lsvDetalhe->columnCount(); ++c) {
        it->setFont(c, f);
        it->setForeground(c, marcado ? QBrush(Teal) : lsvDetalhe->palette().windowText());
    }
}
