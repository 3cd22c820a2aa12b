/*
 * Holds the lines that belong to an owner record, shows them and lets them be added, changed and
 * removed. m_linhas, m_estados and m_marcadas run in parallel by index, and each list item carries
 * that index, so exibe must rebuild the list after lines are added or removed. With m_acumula,
 * changes stay in memory, removed written lines going to m_excluidas, until GravaPendentes sends
 * them to the database. Without it, each change is written at once in its own transaction and
 * Monta reads the lines again.
 */
#include "AbaLinhas.h"
#include "DM.h"
#include "Local.h"
#include "ufrmSimples.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Sorts by the values the line holds, not by the text shown.
class ItemLinha : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Qt::UserRole of column 0 already holds the line's index, so the value to sort by needs a
    // role of its own.
    static constexpr int RoleValor = Qt::UserRole + 1;

    bool operator<(const QTreeWidgetItem& outro) const override {
        const int coluna = treeWidget() ? treeWidget()->sortColumn() : 0;
        const QVariant a = data(coluna, RoleValor);
        const QVariant b = outro.data(coluna, RoleValor);
        bool na = false, nb = false;
        const double da = a.toDouble(&na);
        const double db = b.toDouble(&nb);
        // Numbers, and text that reads as a number, compare by value: 9 comes before 10, where as
        // text "10" would come first. If either side is not a number, both are compared as text.
        if (na && nb) return da < db;
        return a.toString().trimmed().localeAwareCompare(b.toString().trimmed()) < 0;
    }
};

} // namespace

TAbaLinhas::TAbaLinhas(const Config& config, TfrmSimples* form, QWidget* parent)
    : QWidget(parent), m_config(config), m_form(form) {
    auto* lay = new QVBoxLayout(this);
    auto* linha = new QHBoxLayout;
    pnlCampos = new QWidget(this);
    pnlCampos->setObjectName(QStringLiteral("pnlCampos"));
    btnAdicionar = new QPushButton(QStringLiteral("Adicionar"), this);
    btnAdicionar->setObjectName(m_config.nomeAdicionar);
    btnAdicionar->setAutoDefault(false);
    linha->addWidget(pnlCampos, 1);
    linha->addWidget(btnAdicionar, 0, Qt::AlignBottom);
    lay->addLayout(linha);

    lsvLinhas = new QTreeWidget(this);
    lsvLinhas->setObjectName(m_config.nomeLista);
    lsvLinhas->setRootIsDecorated(false);
    lsvLinhas->setSelectionBehavior(QAbstractItemView::SelectRows);
    lsvLinhas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList titulos;
    for (const Coluna& c : m_config.colunas) titulos << c.titulo;
    lsvLinhas->setHeaderLabels(titulos);
    for (int i = 0; i < m_config.colunas.size(); ++i)
        lsvLinhas->header()->resizeSection(i, m_config.colunas[i].largura);
    if (m_config.ordenavel) {
        // Set before sorting is enabled, because enabling it sorts at once by the heading's
        // current column and order.
        lsvLinhas->sortByColumn(0, Qt::AscendingOrder);
        lsvLinhas->setSortingEnabled(true);
    }
    lay->addWidget(lsvLinhas, 1);
    // Enter and Del belong to the list while it has the focus.
    lsvLinhas->setProperty("EnterAsTab", false);
    lsvLinhas->installEventFilter(this);

    connect(btnAdicionar, &QPushButton::clicked, this,
            [this] { m_form->Evento([this] { btnAdicionarClick(); }); });
    // Lines only offered to be ticked have no entry fields.
    btnAdicionar->setVisible(static_cast<bool>(m_config.leCampos));
    // The line is found by the index in the item, not by its row, which changes with the sort.
    // Lines without a tick box are left out, as their missing check state would read as unticked.
    // exibe blocks this signal while it fills the list.
    connect(lsvLinhas, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int coluna) {
        const int i = item->data(0, Qt::UserRole).toInt();
        if (coluna == 0 && i >= 0 && i < m_marcadas.size() && temMarca(i))
            m_marcadas[i] = item->checkState(0) == Qt::Checked;
    });
}

// Looked up at each call, so without a connection of its own the page follows the current DM.
db::Connection* TAbaLinhas::conexao() const {
    return m_config.conexao ? m_config.conexao : DM->ADOConnection1;
}

// Starts the page afresh for an owner, dropping changes not yet written, m_excluidas among them.
// With idDono 0 or less the page is left empty.
void TAbaLinhas::Monta(int idDono) {
    m_idDono = idDono;
    m_linhas.clear();
    m_estados.clear();
    m_excluidas.clear();
    m_editando = -1;
    m_marcadas.clear();
    if (idDono > 0) {
        db::Query q(conexao());
        q.SQL.setText(m_config.consulta);
        q.ParamByName(QStringLiteral("idDono")).Value = idDono;
        Local->AbreConexao(q);
        m_linhas = LeLinhas(q);
        for (int i = 0; i < m_linhas.size(); ++i) {
            m_estados << EstadoLinha::Gravada;
            m_marcadas << false;
        }
    }
    // m_editando is -1 by now, so the values of a line being changed, if left in the fields, would
    // be added as a new line.
    if (m_config.limpaCampos) m_config.limpaCampos();
    exibe();
}

QList<TAbaLinhas::Linha> TAbaLinhas::LeLinhas(db::Query& q) {
    QList<Linha> r;
    for (q.First(); !q.Eof(); q.Next()) {
        Linha l;
        // Keeps every column by name, shown or not, because the procedures' parameters, the
        // colours and the entry fields are worked out from the whole line.
        for (int i = 0; i < q.FieldCount(); ++i) l.set(q.FieldName(i), q.Fields(i).Value());
        r << l;
    }
    return r;
}

// Replaces every line in state Nova, those typed in through btnAdicionarClick included, and keeps
// the written ones. Does nothing unless the page accumulates.
void TAbaLinhas::Oferece(const QList<Linha>& linhas) {
    if (!m_acumula) return;
    // Backwards, so that a removal does not shift the lines still to be visited.
    for (int i = m_linhas.size() - 1; i >= 0; --i)
        if (m_estados[i] == EstadoLinha::Nova) {
            m_linhas.removeAt(i);
            m_estados.removeAt(i);
            m_marcadas.removeAt(i);
        }
    for (const Linha& l : linhas) {
        m_linhas << l;
        m_estados << EstadoLinha::Nova;
        m_marcadas << false;
    }
    // The removals may have shifted the indexes, so the old one could point to another line.
    m_editando = -1;
    exibe();
}

// Ticked lines not yet written; empty unless the page is marcavel. GravadasMarcadas gives the
// written ones, changed or not, under marcaGravadas.
QList<TAbaLinhas::Linha> TAbaLinhas::Marcadas() const {
    QList<Linha> r;
    for (int i = 0; i < m_linhas.size(); ++i)
        if (m_config.marcavel && m_estados[i] == EstadoLinha::Nova && m_marcadas[i])
            r << m_linhas[i];
    return r;
}

QList<TAbaLinhas::Linha> TAbaLinhas::GravadasMarcadas() const {
    QList<Linha> r;
    for (int i = 0; i < m_linhas.size(); ++i)
        if (m_config.marcaGravadas && m_estados[i] != EstadoLinha::Nova && m_marcadas[i])
            r << m_linhas[i];
    return r;
}

void TAbaLinhas::exibe() {
    // Filled unsorted, then sorted once by the heading chosen.
    const QSignalBlocker silencio(lsvLinhas);
    lsvLinhas->setSortingEnabled(false);
    // The selection goes with the items, so selecionada gives -1 until a line is selected again.
    lsvLinhas->clear();
    for (int i = 0; i < m_linhas.size(); ++i) {
        auto* item = new ItemLinha(lsvLinhas);
        for (int c = 0; c < m_config.colunas.size(); ++c) {
            const Coluna& col = m_config.colunas[c];
            const QVariant v = m_linhas[i].value(col.campo);
            // A format for the whole line wins over one for the value, and the trimmed plain text
            // is the last choice.
            item->setText(c, col.formatoLinha ? col.formatoLinha(m_linhas[i])
                             : col.formato    ? col.formato(v)
                                              : v.toString().trimmed());
            // The raw value, so that 1234.5 shown as "1.234,50" still sorts as a number.
            item->setData(c, ItemLinha::RoleValor, v);
            item->setTextAlignment(c, col.alinhamento);
        }
        item->setData(0, Qt::UserRole, i);
        if (temMarca(i)) item->setCheckState(0, m_marcadas[i] ? Qt::Checked : Qt::Unchecked);
        if (m_config.cor) {
            // An invalid colour leaves the list's own text colour.
            const QColor cor = m_config.cor(m_linhas[i]);
            if (cor.isValid())
                for (int c = 0; c < m_config.colunas.size(); ++c) item->setForeground(c, cor);
        }
    }
    lsvLinhas->setSortingEnabled(m_config.ordenavel);
}

// A new line counts only if grava(i) accepts it, the same test GravaPendentes makes, so a line
// that would not be written is not reported as pending.
bool TAbaLinhas::TemPendentes() const {
    if (!m_excluidas.isEmpty()) return true;
    for (int i = 0; i < m_estados.size(); ++i)
        if (m_estados[i] == EstadoLinha::Alterada ||
            (m_estados[i] == EstadoLinha::Nova && grava(i)))
            return true;
    return false;
}

int TAbaLinhas::selecionada() const {
    QTreeWidgetItem* item = lsvLinhas->currentItem();
    // The current item can be unselected, for instance after a Ctrl+click on it; that counts as no
    // selection.
    if (!item || !item->isSelected()) return -1;
    return item->data(0, Qt::UserRole).toInt();
}

// Runs one procedure without committing: the transaction is the caller's. A refusal gives false
// and leaves its text in m_ultimaFalha, while exceptions pass through.
bool TAbaLinhas::executa(const QString& proc,
                         const std::function<void(db::StoredProc&)>& parametros,
                         const QString& falha) {
    db::StoredProc sp(conexao(), proc);
    parametros(sp);
    sp.ExecProc();
    // As for the record itself: only -1 is a refusal.
    if (sp.Recusou()) {
        m_ultimaFalha = falha;
        return false;
    }
    return true;
}

bool TAbaLinhas::gravaUma(const Linha& l, bool nova, int dono) {
    if (nova)
        return executa(
                m_config.procInsere,
                [&](db::StoredProc& sp) { m_config.parametrosInsere(sp, dono, l); },
                m_config.falhaInsere);
    return executa(
            m_config.procAltera,
            [&](db::StoredProc& sp) { m_config.parametrosAltera(sp, dono, l); },
            m_config.falhaAltera);
}

// Removals go first, then changes, then new lines, so a line removed and typed in again does not
// meet its old row. It stops at the first refusal with the earlier calls already run and opens no
// transaction, so the caller must hold one and give it up on false. The states are not updated: a
// second call without Monta would repeat the writes. The owner is a parameter because m_idDono may
// still be 0 for a new record.
bool TAbaLinhas::GravaPendentes(int idDono) {
    m_ultimaFalha.clear();
    for (const Linha& l : m_excluidas)
        if (!executa(
                    m_config.procExclui,
                    [&](db::StoredProc& sp) { m_config.parametrosExclui(sp, l); },
                    m_config.falhaExclui))
            return false;
    for (int i = 0; i < m_linhas.size(); ++i)
        if (m_estados[i] == EstadoLinha::Alterada && !gravaUma(m_linhas[i], false, idDono))
            return false;
    for (int i = 0; i < m_linhas.size(); ++i)
        if (m_estados[i] == EstadoLinha::Nova && grava(i) && !gravaUma(m_linhas[i], true, idDono))
            return false;
    return true;
}

// Serves both adding and changing: an m_editando of 0 or more means the fields belong to that
// line.
void TAbaLinhas::btnAdicionarClick() {
    if (!m_acumula && m_idDono <= 0) {
        Local->MSG_OK(QStringLiteral("Nenhum registro selecionado!"));
        return;
    }
    const bool alterando = m_editando >= 0 && m_editando < m_linhas.size();
    // A change starts from the stored line, so values that leCampos does not set, such as a key,
    // are kept.
    Linha l = alterando ? m_linhas[m_editando] : Linha();
    if (!m_config.leCampos(l)) return;
    if (m_acumula) {
        if (alterando) {
            m_linhas[m_editando] = l;
            // Only a written line becomes Alterada. A changed Nova line stays Nova, otherwise
            // GravaPendentes would try to update a row that does not exist.
            if (m_estados[m_editando] == EstadoLinha::Gravada)
                m_estados[m_editando] = EstadoLinha::Alterada;
        } else {
            m_linhas << l;
            m_estados << EstadoLinha::Nova;
            // A line typed in starts ticked, while those from Oferece start unticked.
            m_marcadas << true;
        }
        m_editando = -1;
        if (m_config.limpaCampos) m_config.limpaCampos();
        exibe();
        return;
    }
    // A record already written: the line is written at once.
    bool gravou = false;
    // The guard lives inside the try, so the transaction is over before any message waits for the
    // user.
    try {
        db::TransactionGuard tx(conexao());
        gravou = gravaUma(l, !alterando, m_idDono);
        if (gravou) tx.Commit();
    } catch (const std::exception&) {
        // Without a text of its own the page passes the exception on unchanged.
        if (m_config.erroInsere.isEmpty()) throw;
        Local->MSG_OK(m_config.erroInsere, true);
        return;
    }
    if (!gravou) {
        // The fields keep what was typed, to be corrected.
        Local->MSG_OK(m_ultimaFalha, true);
        return;
    }
    // Reads back what the database stored, and also ends the edit and clears the fields.
    Monta(m_idDono);
    if (m_config.aposInserir) m_config.aposInserir();
}

void TAbaLinhas::EditaSelecionada() {
    if (m_config.fixas) return;
    const int i = selecionada();
    if (i < 0) return;
    // A written line can be changed only where the page has a procedure for it.
    if (m_estados[i] != EstadoLinha::Nova && m_config.procAltera.isEmpty()) return;
    if (!m_acumula && m_idDono <= 0) return;
    // Nothing changes yet: the line is replaced when btnAdicionarClick reads the fields back.
    m_editando = i;
    if (m_config.mostraCampos) m_config.mostraCampos(m_linhas[i]);
}

void TAbaLinhas::ExcluiSelecionada() {
    if (m_config.fixas) return;
    const int i = selecionada();
    if (i < 0) {
        Local->MSG_OK(m_config.semSelecao, m_config.semSelecaoErro);
        lsvLinhas->setFocus();
        return;
    }
    if (!m_acumula && m_idDono <= 0) return;
    // A written line goes only where the page has a procedure for it.
    if (m_estados[i] != EstadoLinha::Nova && m_config.procExclui.isEmpty()) return;
    const QString pergunta = m_config.perguntaExcluiLinha
                                     ? m_config.perguntaExcluiLinha(m_linhas[i])
                                     : m_config.perguntaExclui;
    if (Local->MSG_SIM_NAO(pergunta) != mrYes) return;
    if (m_acumula) {
        // Only a written line needs the removal procedure later; a new one just disappears.
        if (m_estados[i] != EstadoLinha::Nova) m_excluidas << m_linhas[i];
        m_linhas.removeAt(i);
        m_estados.removeAt(i);
        m_marcadas.removeAt(i);
        if (m_editando == i) {
            m_editando = -1;
            if (m_config.limpaCampos) m_config.limpaCampos();
        } else if (m_editando > i) {
            --m_editando;
        }
        exibe();
        return;
    }
    const Linha l = m_linhas[i];
    bool excluiu = false;
    {
        // The block closes the transaction before the message and the re-read below.
        db::TransactionGuard tx(conexao());
        excluiu = executa(
                m_config.procExclui, [&](db::StoredProc& sp) { m_config.parametrosExclui(sp, l); },
                m_config.falhaExclui);
        if (excluiu) tx.Commit();
    }
    if (!excluiu) Local->MSG_OK(m_ultimaFalha, true);
    // Re-read either way: the list shows what the database holds.
    Monta(m_idDono);
    if (excluiu && m_config.aposExcluir) m_config.aposExcluir();
}

// Works only while accumulating and asks no question. Written lines join those already in
// m_excluidas, and the database is not touched until GravaPendentes.
void TAbaLinhas::ExcluiTodas() {
    if (!m_acumula) return;
    for (int i = 0; i < m_linhas.size(); ++i)
        if (m_estados[i] != EstadoLinha::Nova) m_excluidas << m_linhas[i];
    m_linhas.clear();
    m_estados.clear();
    m_marcadas.clear();
    m_editando = -1;
    if (m_config.limpaCampos) m_config.limpaCampos();
    exibe();
}

// Returning true consumes the key, so Enter does not go on to press a default button. Key_Enter is
// the one on the keypad.
bool TAbaLinhas::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lsvLinhas && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Delete) {
            m_form->Evento([this] { ExcluiSelecionada(); });
            return true;
        }
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            m_form->Evento([this] { EditaSelecionada(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
