/*
 * Shows the months that have goals, generates a new month, and lets the goals of each store in a
 * month be edited. One window switches between two views: lvLojas with pnlNovo, and pnlDados with
 * lvDados. A double click passes through eventFilter to lvLojasDblClick, which copies the key and
 * percentages of the month into members that MontaMetas and the edit dialog use later. Both writes
 * go through stored procedures and are followed by a reload of the list concerned.
 */
#include "ufrmCompetenciasMeta.h"
#include "Metas.h"
#include "ufrmEditaMetasCompetencia.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/DbError.h"
#include "platform/ui/ColumnSizing.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/Regional.h"

#include <QHBoxLayout>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
const QString TituloCompetencias = u"Competência"_s;
// In both lists column 0 keeps the record key under this role, and columns 1 to 3 keep the
// Standart, Premium and Master numbers. Code reads the numbers from here, so the format of the
// shown text can change freely.
constexpr int ChaveItemMeta = Qt::UserRole;
const QString ErroGerarCompetencia = u"Erro Ao gerar Nova Competência"_s;
// Shown both when the list already has the month and when the database refuses it as a duplicate.
const QString CompetenciaJaGerada = u"Já existe uma Meta Gerada pra Competência Informada!"_s;

// Each entry of colunas is a title and its width in pixels; both lists of the window are built
// here so that they behave alike.
QTreeWidget* listaMetas(QWidget* pai, const char* nome, const QList<QPair<QString, int>>& colunas,
                        const QString& dica) {
    auto* l = new QTreeWidget(pai);
    l->setObjectName(QLatin1String(nome));
    l->setRootIsDecorated(false);
    l->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Keeps a double click from opening an editor in the cell, since it is used to open the month
    // or the goal dialog.
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->setToolTip(dica);
    QStringList titulos;
    for (const auto& c : colunas) titulos << c.first;
    l->setHeaderLabels(titulos);
    for (int i = 0; i < colunas.size(); ++i) l->setColumnWidth(i, colunas[i].second);
    ui::keepColumnsFitted(l);
    return l;
}

// Takes the selected row, not the one under the mouse, and gives null when nothing is selected, so
// the callers have to test it.
QTreeWidgetItem* itemMetaSelecionado(const QTreeWidget* l) {
    const QList<QTreeWidgetItem*> sel = l->selectedItems();
    return sel.isEmpty() ? nullptr : sel.first();
}

// Goal amounts in the store list: two decimals, no thousands points.
QString valorMetaLoja(Currency v) {
    return regional::formatFixed(v.roundedToCents().toDouble(), 2);
}
} // namespace

// The queries are children of the form and are deleted with it, while the two procedures are
// members tied to the connection by name.
TfrmCompetenciasMeta::TfrmCompetenciasMeta(QWidget* parent)
    : TfrmSimples(parent),
      SPICompetencia(DM->ADOConnection1, u"prGeraCompetenciaMetaFilial"_s),
      SPU(DM->ADOConnection1, u"SPUcomMetaCompetenciaLoja_metas"_s) {
    setObjectName(u"frmCompetenciasMeta"_s);
    setWindowTitle(u"Competências - Metas"_s);
    qryCompetencias = new db::Query(DM->ADOConnection1, this);
    qryCompetencias->setObjectName(u"qryCompetencias"_s);
    qryMetas = new db::Query(DM->ADOConnection1, this);
    qryMetas->setObjectName(u"qryMetas"_s);

    lblTitulo = new QLabel(u"COMPETÊNCIA"_s, this);
    lblTitulo->setObjectName(u"lblTitulo"_s);
    QFont f = lblTitulo->font();
    f.setBold(true);
    lblTitulo->setFont(f);
    lblTitulo->setAlignment(Qt::AlignCenter);

    lvLojas = listaMetas(this, "lvLojas",
                         {{u"Competência"_s, 100},
                          {u"Standart(%)"_s, 100},
                          {u"Premium(%)"_s, 100},
                          {u"Master(%)"_s, 100}},
                         u"Duplo CLique na competência para ver as metas"_s);

    pnlNovo = new QWidget(this);
    pnlNovo->setObjectName(u"pnlNovo"_s);
    edtNovaCompetencia = new QLineEdit(pnlNovo);
    edtNovaCompetencia->setObjectName(u"edtNovaCompetencia"_s);
    edtNovaCompetencia->setToolTip(u"mm/yyyy"_s);
    // The text has to come out as mm/yyyy with its slash, because btnGerarClick passes it to
    // metas::Competencia and compares it with the first column of lvLojas.
    ui::setEditMask(edtNovaCompetencia, u"99/9999;1;_"_s);
    btnGerar = new QPushButton(u"Gerar"_s, pnlNovo);
    btnGerar->setObjectName(u"btnGerar"_s);
    // In a dialog, an auto-default button can be clicked by Enter pressed in another field; here
    // that would generate a month by accident.
    btnGerar->setAutoDefault(false);
    auto* novo = new QHBoxLayout(pnlNovo);
    novo->setContentsMargins(0, 0, 0, 0);
    novo->addStretch();
    novo->addWidget(edtNovaCompetencia);
    novo->addWidget(btnGerar);

    pnlDados = new QWidget(this);
    pnlDados->setObjectName(u"pnlDados"_s);
    lvDados = listaMetas(pnlDados, "lvDados",
                         {{u"Loja"_s, 150},
                          {u"Meta Standart"_s, 90},
                          {u"Meta Premium"_s, 90},
                          {u"Meta Master"_s, 90}},
                         u"Duplo clique para alterar o valor da Meta"_s);
    btnVoltar = new QPushButton(u"Voltar"_s, pnlDados);
    btnVoltar->setObjectName(u"btnVoltar"_s);
    btnVoltar->setAutoDefault(false);
    auto* dados = new QVBoxLayout(pnlDados);
    dados->setContentsMargins(0, 0, 0, 0);
    dados->addWidget(lvDados, 1);
    auto* voltar = new QHBoxLayout;
    voltar->addStretch();
    voltar->addWidget(btnVoltar);
    dados->addLayout(voltar);
    // Starts hidden: pnlDados and lvLojas share the middle of the window and are shown in turn.
    pnlDados->hide();

    auto* l = new QVBoxLayout(this);
    l->addWidget(lblTitulo);
    l->addWidget(lvLojas, 1);
    l->addWidget(pnlDados, 1);
    l->addWidget(pnlNovo);

    Liga(btnGerar, &QPushButton::clicked, &TfrmCompetenciasMeta::btnGerarClick);
    Liga(btnVoltar, &QPushButton::clicked, &TfrmCompetenciasMeta::btnVoltarClick);
    // An item view receives its mouse events on the viewport, so a filter on the list itself would
    // not see the double click.
    lvLojas->viewport()->installEventFilter(this);
    lvDados->viewport()->installEventFilter(this);
    resize(520, 420);
}

void TfrmCompetenciasMeta::FormShow() {
    TfrmSimples::FormShow();
    MontaCompetencias();
}

// The first press of a double click has already selected the row when the handler runs. Returning
// true keeps the event from the view, whose items the handler may just have deleted by reloading
// the list; other events go on to the base class.
bool TfrmCompetenciasMeta::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == lvLojas->viewport()) {
            Evento([this] { lvLojasDblClick(); });
            return true;
        }
        if (watched == lvDados->viewport()) {
            Evento([this] { lvDadosDblClick(); });
            return true;
        }
    }
    return TfrmSimples::eventFilter(watched, event);
}

// Builds the items without a parent, sorts them with their month, and only then gives them to
// lvLojas, which owns them from there on.
void TfrmCompetenciasMeta::MontaCompetencias() {
    db::Query& q = *qryCompetencias;
    q.Close();
    q.SQL.setText(
            u"SELECT idCompetencia, cdCompetencia, prMetaStandart, prMetaPremium, prMetaMaster FROM comMetaCompetencia"_s);
    Local->AbreConexao(q);
    struct Linha {
        QDate mes;
        QTreeWidgetItem* item;
    };
    QList<Linha> linhas;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString cd = q.FieldByName(u"cdCompetencia"_s).AsString().trimmed();
        auto* it = new QTreeWidgetItem(QStringList{cd});
        it->setData(0, ChaveItemMeta, q.FieldByName(u"idCompetencia"_s).AsInteger());
        // Each percentage is shown and kept, for the goal dialog, in its column.
        int coluna = 1;
        for (const QString& campo : {u"prMetaStandart"_s, u"prMetaPremium"_s, u"prMetaMaster"_s}) {
            const double pr = q.FieldByName(campo).AsFloat();
            it->setText(coluna, regional::formatGrouped(pr, 2));
            // coluna moves on here, after the text was set, so text and number land in the same
            // column: 1 for Standart, 2 for Premium, 3 for Master.
            it->setData(coluna++, ChaveItemMeta, pr);
        }
        // A code that cannot be read as a month gets an invalid date, which compares lower than a
        // real one, so its row ends up at the bottom.
        linhas << Linha{metas::Competencia(cd).value_or(QDate()), it};
    }
    // Newest month first: the text "mm/yyyy" does not sort by time.
    std::stable_sort(linhas.begin(), linhas.end(),
                     [](const Linha& a, const Linha& b) { return a.mes > b.mes; });
    // Deletes the old items and with them the selection, so no item pointer may be kept across
    // this call.
    lvLojas->clear();
    for (const Linha& l : linhas) lvLojas->addTopLevelItem(l.item);
}

// Checks the typed month, then the months already listed, and only then calls the procedure. The
// typed text stays in the field after a failure and is cleared only on success.
void TfrmCompetenciasMeta::btnGerarClick() {
    const QString texto = ui::maskText(edtNovaCompetencia);
    if (!metas::Competencia(texto)) {
        Local->MSG_OK(u"Informe uma Competência a Ser Gerada!"_s);
        edtNovaCompetencia->setFocus();
        return;
    }
    // Answers the common duplicate without going to the database. The list may be out of date, so
    // the constraint handled below remains the deciding test.
    for (int i = 0; i < lvLojas->topLevelItemCount(); ++i) {
        if (lvLojas->topLevelItem(i)->text(0) == texto) {
            Local->MSG_OK(CompetenciaJaGerada);
            edtNovaCompetencia->setFocus();
            return;
        }
    }
    try {
        SPICompetencia.Parameters.Clear();
        // The key is sent empty because the month does not exist yet; Chave() is read after the
        // call to learn the outcome.
        SPICompetencia.ParamByName(u"@idCompetencia"_s).Value = QVariant();
        SPICompetencia.ParamByName(u"@cdCompetencia"_s).Value = texto;
        SPICompetencia.ExecProc();
    } catch (const db::DbError& e) {
        // Another workstation may have generated the month since the list was read.
        if (e.kind() == db::ErrorKind::Constraint)
            Local->MSG_OK(CompetenciaJaGerada);
        else
            Local->MSG_OK(ErroGerarCompetencia);
        return;
    }
    // A call can end without an exception and still bring no key; zero or less is treated as a
    // failure.
    if (SPICompetencia.Chave() <= 0) {
        Local->MSG_OK(ErroGerarCompetencia);
        return;
    }
    Local->MSG_OK(u"Competência Gerada com Sucesso!"_s);
    edtNovaCompetencia->clear();
    MontaCompetencias();
}

void TfrmCompetenciasMeta::lvLojasDblClick() {
    QTreeWidgetItem* it = itemMetaSelecionado(lvLojas);
    if (!it) {
        Local->MSG_OK(u"Selecione a Competência que deseja Visualizar!"_s);
        lvLojas->setFocus();
        return;
    }
    // Copied into members because the month is needed beyond this click: MontaMetas runs again
    // after each edit, and the dialog needs the percentages each time.
    m_idCompetencia = it->data(0, ChaveItemMeta).toInt();
    m_cdCompetencia = it->text(0);
    m_prStandart = it->data(1, ChaveItemMeta).toDouble();
    m_prPremium = it->data(2, ChaveItemMeta).toDouble();
    m_prMaster = it->data(3, ChaveItemMeta).toDouble();
    // The switch to the store view; btnVoltarClick undoes these steps and the title, so a change
    // here needs its counterpart there.
    lvLojas->hide();
    pnlNovo->hide();
    pnlDados->show();
    lblTitulo->setText(TituloCompetencias + u" "_s + m_cdCompetencia);
    MontaMetas();
}

// Needs m_idCompetencia, so lvLojasDblClick has to set it first. The join with the visibility view
// limits the rows to stores the current user may see, and a store hidden from the user is left out
// without notice.
void TfrmCompetenciasMeta::MontaMetas() {
    db::Query& q = *qryMetas;
    q.Close();
    q.Parameters.Clear();
    q.SQL.setText(
            u"SELECT ML.idRegistro, L.nmLoja, ML.vlMetaStandart, ML.vlMetaPremium, ML.vlMetaMaster "
            "FROM comMetaCompetenciaLoja ML "
            "JOIN vwLojaVisibilidade L ON L.idLoja = ML.idLoja AND L.idPessoa = :usuario "
            "WHERE ML.idCompetencia = :competencia ORDER BY L.nmLoja"_s);
    q.ParamByName(u"usuario"_s).Value = Local->idUsuario;
    q.ParamByName(u"competencia"_s).Value = m_idCompetencia;
    Local->AbreConexao(q);
    lvDados->clear();
    for (q.First(); !q.Eof(); q.Next()) {
        const Currency standart = q.FieldByName(u"vlMetaStandart"_s).AsCurrency();
        const Currency premium = q.FieldByName(u"vlMetaPremium"_s).AsCurrency();
        const Currency master = q.FieldByName(u"vlMetaMaster"_s).AsCurrency();
        // Passing lvDados as parent appends the item and makes the list its owner, so rows keep
        // the order of the query.
        auto* it = new QTreeWidgetItem(lvDados, {q.FieldByName(u"nmLoja"_s).AsString().trimmed(),
                                                 valorMetaLoja(standart), valorMetaLoja(premium),
                                                 valorMetaLoja(master)});
        it->setData(0, ChaveItemMeta, q.FieldByName(u"idRegistro"_s).AsInteger());
        // Rounded the same way as the text in the cell, so the dialog opens with the amount the
        // list shows: 1.234,567 is shown and kept as 1234,57.
        it->setData(1, ChaveItemMeta, standart.roundedToCents().toDouble());
        it->setData(2, ChaveItemMeta, premium.roundedToCents().toDouble());
        it->setData(3, ChaveItemMeta, master.roundedToCents().toDouble());
    }
}

// The months are not read again, since editing store goals changes nothing that lvLojas shows. The
// m_ members keep the last month until another one is opened.
void TfrmCompetenciasMeta::btnVoltarClick() {
    pnlDados->hide();
    lvLojas->show();
    pnlNovo->show();
    lblTitulo->setText(TituloCompetencias);
}

// Fills the dialog from the selected row, stores the three amounts if it is confirmed, and reloads
// the list.
void TfrmCompetenciasMeta::lvDadosDblClick() {
    QTreeWidgetItem* it = itemMetaSelecionado(lvDados);
    if (!it) {
        Local->MSG_OK(u"Selecione a Loja que deseja Editar!"_s);
        lvDados->setFocus();
        return;
    }
    // Deleted when this function ends, before the form that is its parent; Qt then takes it off
    // the parent's children, so it is not deleted twice.
    const auto dialogo = std::make_unique<TfrmEditaMetasCompetencia>(this);
    dialogo->edtStandart->setValor(it->data(1, ChaveItemMeta).toDouble());
    dialogo->edtPremium->setValor(it->data(2, ChaveItemMeta).toDouble());
    dialogo->edtMaster->setValor(it->data(3, ChaveItemMeta).toDouble());
    dialogo->prStandart = m_prStandart;
    dialogo->prPremium = m_prPremium;
    dialogo->prMaster = m_prMaster;
    // Cancelling or closing the dialog leaves before the procedure is touched, so nothing is
    // written.
    if (Local->ShowModal(*dialogo) != mrOk) return;
    SPU.Parameters.Clear();
    SPU.ParamByName(u"@idRegistro"_s).Value = it->data(0, ChaveItemMeta).toInt();
    // The edit holds a double; converting and rounding to cents keeps a binary fraction from
    // reaching the stored amount.
    SPU.ParamByName(u"@vlMetaStandart"_s).Value =
            Currency::fromDouble(dialogo->edtStandart->Valor()).roundedToCents().toVariant();
    SPU.ParamByName(u"@vlMetaPremium"_s).Value =
            Currency::fromDouble(dialogo->edtPremium->Valor()).roundedToCents().toVariant();
    SPU.ParamByName(u"@vlMetaMaster"_s).Value =
            Currency::fromDouble(dialogo->edtMaster->Valor()).roundedToCents().toVariant();
    SPU.ExecProc();
    SPU.ExigeChave(u"Tentativa de Alterar falhou!"_s);
    // Shows what the database now holds rather than what was typed. It clears lvDados, so the item
    // pointer is dead after this line and the code that uses it has to stay above.
    MontaMetas();
}
