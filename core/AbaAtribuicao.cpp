/*
 * Fills a tickable list from a configured query and writes the ticks back through stored
 * procedures. Monta reads the candidates of idDono and puts each key in its item; grava later
 * takes keys and ticks from the widget itself, so the list is the sole copy of unsaved changes and
 * every Monta discards them. btnGravarClick runs grava in one transaction, refreshes the
 * permissions where configured and then reloads. Monta must run after each change of idDono,
 * because grava writes whatever ticks are shown under the current idDono.
 */
#include "AbaAtribuicao.h"
#include "Seguranca.h"
#include "DM.h"
#include "Local.h"
#include "ufrmCad_SP.h"
#include "ufrmSimples.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QColor Teal(0, 128, 128);

// A handler of the page: a silent abort ends it quietly, any other exception
// goes to the application's handler.
void evento(const std::function<void()>& fn) {
    // Qt does not support exceptions leaving a slot, so those of a click are stopped here.
    try {
        fn();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        TfrmSimples::TrataExcecao(e);
    }
}
} // namespace

TAbaAtribuicao::TAbaAtribuicao(const Config& config, QWidget* parent)
    : QWidget(parent), m_config(config) {
    auto* raiz = new QVBoxLayout(this);
    if (!config.titulo.isEmpty()) raiz->addWidget(new QLabel(config.titulo, this));
    lista = new QTreeWidget(this);
    lista->setObjectName(config.nomeLista);
    lista->setHeaderLabels(config.colunas);
    lista->setRootIsDecorated(false);
    lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista->setSelectionMode(QAbstractItemView::SingleSelection);
    lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista->installEventFilter(this);
    raiz->addWidget(lista, 1);

    auto* rodape = new QHBoxLayout;
    chbExibirTodos = new QCheckBox(config.textoExibirTodos, this);
    chbExibirTodos->setObjectName(config.nomeExibirTodos);
    chbMarcarTodos = new QCheckBox(config.textoMarcarTodos, this);
    chbMarcarTodos->setObjectName(config.nomeMarcarTodos);
    btnGravar = new QPushButton(QStringLiteral("Gravar"), this);
    btnGravar->setObjectName(config.nomeGravar);
    btnGravar->setAutoDefault(false);
    if (config.tagGravar != 0) btnGravar->setProperty("Tag", config.tagGravar);
    rodape->addWidget(chbExibirTodos);
    rodape->addWidget(chbMarcarTodos);
    rodape->addStretch();
    rodape->addWidget(btnGravar);
    raiz->addLayout(rodape);
    if (config.exibirSomenteSelecionados) chbExibirTodos->setChecked(true);
    lblObs = new QLabel(QStringLiteral("OBS: As alterações feitas nesta janela só tem efeito após "
                                       "clicar no botão Gravar."),
                        this);
    lblObs->setObjectName(QStringLiteral("lblObs"));
    raiz->addWidget(lblObs);

    // clicked, unlike toggled, is not emitted by setChecked, so the constructor and btnGravarClick
    // can set this box without causing an extra Monta.
    connect(chbExibirTodos, &QCheckBox::clicked, this, [this] { evento([this] { Monta(); }); });
    connect(chbMarcarTodos, &QCheckBox::clicked, this,
            [this] { evento([this] { chbMarcarTodosClick(); }); });
    connect(btnGravar, &QPushButton::clicked, this,
            [this] { evento([this] { btnGravarClick(); }); });
    // Reached by the user's ticks and by chbMarcarTodosClick; Monta and pinta block the list's
    // signals while they work.
    connect(lista, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* it, int) { pinta(it); });
}

// Drops the leading "@": "@idPessoa" gives "idPessoa".
QString TAbaAtribuicao::nomeDono() const { return m_config.parametroDono.mid(1); }

// The option inverts the box. Without it a ticked box gives true != false, so every candidate is
// listed; with it a ticked box gives true != true, so only the owner's are.
bool TAbaAtribuicao::ExibeTodos() const {
    return chbExibirTodos->isChecked() != m_config.exibirSomenteSelecionados;
}

void TAbaAtribuicao::Monta() {
    // Without this each setCheckState below would emit itemChanged; the rows are painted by the
    // explicit call to pinta instead.
    const QSignalBlocker bloqueio(lista);
    lista->clear();
    // Tested after the clear, so that without an owner the previous owner's rows do not stay on
    // screen.
    if (idDono <= 0) return;
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(m_config.consulta(ExibeTodos()));
    q.ParamByName(nomeDono()).Value = idDono;
    Local->AbreConexao(q);
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList textos;
        // The query counts its columns from 1 and the list from 0: coluna1 fills column 0.
        for (int i = 1; i <= m_config.colunas.size(); ++i)
            textos << q.FieldByName(QStringLiteral("coluna%1").arg(i)).AsString().trimmed();
        auto* it = new QTreeWidgetItem(lista, textos);
        it->setData(0, Qt::UserRole, q.FieldByName(QStringLiteral("chave")).AsInteger());
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        // Only null or not null counts: a 0 in flAtribuido still ticks the row.
        it->setCheckState(0, q.FieldByName(QStringLiteral("flAtribuido")).IsNull() ? Qt::Unchecked
                                                                                   : Qt::Checked);
        pinta(it);
    }
}

// Ticks or unticks the listed rows only, and stores nothing. Each change emits itemChanged, which
// repaints the row.
void TAbaAtribuicao::chbMarcarTodosClick() {
    const Qt::CheckState estado = chbMarcarTodos->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < lista->topLevelItemCount(); ++i)
        lista->topLevelItem(i)->setCheckState(0, estado);
}

void TAbaAtribuicao::btnGravarClick() {
    // Disabled until aoFinal goes out of scope, so a second click cannot start another write.
    btnGravar->setEnabled(false);
    // Whatever happened, the page shows what is stored.
    struct AoFinal {
        TAbaAtribuicao* a;
        // Runs on every way out, the rethrown EAbort included, and after the error message, since
        // aoFinal lives outside the try. The box is reset before Monta because Monta chooses its
        // query by it.
        ~AoFinal() {
            a->btnGravar->setEnabled(true);
            a->chbExibirTodos->setChecked(a->m_config.exibirSomenteSelecionados);
            // An exception leaving a destructor would end the program, so the reload has its own
            // evento.
            evento([this] { a->Monta(); });
        }
    } aoFinal{this};
    try {
        grava();
        // Comes after grava has committed, so the rights are read with the new assignments in
        // place.
        if (m_config.alteraPermissoes) Seguranca::AtualizaPermissoes();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
    }
}

// Every assignment of the kind goes and the ticked ones come back, as one
// unit of work. Assignments the list does not show (a shop without a
// responsible user is never listed) are kept, not lost.
void TAbaAtribuicao::grava() {
    // An empty list writes nothing, which also covers idDono 0, for which Monta lists no rows.
    if (lista->topLevelItemCount() == 0) return;
    db::Connection& c = *DM->ADOConnection1;
    db::TransactionGuard tx(c);
    if (m_config.autoriza) m_config.autoriza();

    QSet<int> listados;
    QList<std::pair<int, QString>> marcados; // key and caption
    for (int i = 0; i < lista->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = lista->topLevelItem(i);
        const int chave = it->data(0, Qt::UserRole).toInt();
        listados.insert(chave);
        if (it->checkState(0) == Qt::Checked) marcados.append({chave, it->text(0)});
    }
    db::Params p;
    p.ParamByName(nomeDono()).Value = idDono;
    const db::ResultSet atuais = c.execute(m_config.consultaAtribuidos, p);
    // Differences mode needs no completed list of ticks: gravaDiferencas leaves unlisted
    // assignments alone by itself.
    if (!m_config.procedimentoExclui.isEmpty()) {
        gravaDiferencas(c, marcados, atuais);
        tx.Commit();
        return;
    }
    // With 3, 5 and 9 stored, 3 and 5 listed and only 5 ticked, 9 is added here; all three are
    // then removed and 5 and 9 inserted. An unlisted key has no caption, so its number stands in
    // for it in an error.
    for (int r = 0; r < atuais.rowCount(); ++r) {
        const int chave = atuais.cell(r, 0).toInt();
        if (!listados.contains(chave)) marcados.append({chave, QString::number(chave)});
    }

    db::StoredProc exclui(&c, m_config.procedimentoExcluiTodos);
    exclui.ParamByName(m_config.parametroDono).Value = idDono;
    exclui.ExecProc();
    exclui.ExigeAceite(m_config.falhaExclui);
    for (const auto& [chave, texto] : marcados) {
        db::StoredProc insere(&c, m_config.procedimentoInsere);
        insere.ParamByName(m_config.parametroDono).Value = idDono;
        insere.ParamByName(m_config.parametroChave).Value = chave;
        insere.ExecProc();
        // falhaInsere is optional, and calling an empty std::function would throw.
        insere.ExigeAceite(m_config.falhaInsere ? m_config.falhaInsere(texto) : QString());
    }
    tx.Commit();
}

// Unticked listed assignments go, newly ticked ones come; the rest is not touched.
void TAbaAtribuicao::gravaDiferencas(db::Connection& c,
                                     const QList<std::pair<int, QString>>& marcados,
                                     const db::ResultSet& atuais) {
    // With 3, 5 and 9 stored, 3, 5 and 7 listed and 5 and 7 ticked: 3 is removed, 7 is inserted, 5
    // keeps its row and 9, not listed, is never looked at.
    QSet<int> atribuidos;
    for (int r = 0; r < atuais.rowCount(); ++r) atribuidos.insert(atuais.cell(r, 0).toInt());
    QSet<int> ticados;
    for (const auto& [chave, texto] : marcados) ticados.insert(chave);
    for (int i = 0; i < lista->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = lista->topLevelItem(i);
        const int chave = it->data(0, Qt::UserRole).toInt();
        if (!atribuidos.contains(chave) || ticados.contains(chave)) continue;
        db::StoredProc exclui(&c, m_config.procedimentoExclui);
        exclui.ParamByName(m_config.parametroDono).Value = idDono;
        exclui.ParamByName(m_config.parametroChave).Value = chave;
        exclui.ExecProc();
        // QString::arg warns when the text has no place marker, so the caption is put in only
        // where "%1" is present.
        exclui.ExigeAceite(m_config.falhaExclui.contains(QLatin1String("%1"))
                                   ? m_config.falhaExclui.arg(it->text(0))
                                   : m_config.falhaExclui);
    }
    for (const auto& [chave, texto] : marcados) {
        if (atribuidos.contains(chave)) continue;
        db::StoredProc insere(&c, m_config.procedimentoInsere);
        insere.ParamByName(m_config.parametroDono).Value = idDono;
        insere.ParamByName(m_config.parametroChave).Value = chave;
        insere.ExecProc();
        // Thrown before grava reaches its Commit, so the removals above are not committed either.
        if (insere.Recusou())
            throw db::Recusa(m_config.falhaInsere ? m_config.falhaInsere(texto) : QString());
    }
}

bool TAbaAtribuicao::eventFilter(QObject* watched, QEvent* event) {
    // Every time the list gains the focus its first row becomes the current one, replacing an
    // earlier selection. The event still goes on to the list.
    if (watched == lista && event->type() == QEvent::FocusIn && lista->topLevelItemCount() > 0) {
        QTreeWidgetItem* primeiro = lista->topLevelItem(0);
        lista->setCurrentItem(primeiro);
        primeiro->setSelected(true);
    }
    return QWidget::eventFilter(watched, event);
}

void TAbaAtribuicao::pinta(QTreeWidgetItem* it) {
    if (!it) return;
    const bool marcado = it->checkState(0) == Qt::Checked;
    // setFont and setForeground emit itemChanged themselves, which would call pinta again without
    // end.
    const QSignalBlocker bloqueio(lista);
    QFont f = lista->font();
    f.setBold(marcado);
    for (int c = 0; c < lista->columnCount(); ++c) {
        it->setFont(c, f);
        it->setForeground(c, marcado ? QBrush(Teal) : lista->palette().windowText());
    }
}
