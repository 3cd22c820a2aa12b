/*
 * Hands out the letters that follow "&" in captions and reports those that clash, for windows and
 * for menus. Window captions are gathered by rotulos into one ordered list of readers and writers,
 * while menus are walked recursively through their actions. Both ways collect the letters already
 * taken in a lower-case string, `usados`, and ask ComAceleradorLivre for a new caption, so the
 * order of the walk decides who keeps a letter. The functions that look for clashes repeat the
 * same walks without changing a caption.
 */
#include "Aceleradores.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

#include <functional>

namespace ui {

namespace {

// Position of the accelerator's "&" in the caption, or -1.
qsizetype posicaoAcelerador(const QString& t) {
    // Stopping one short means a "&" at the very end is no accelerator and at(i + 1) stays in
    // range.
    for (qsizetype i = 0; i + 1 < t.size(); ++i) {
        if (t.at(i) != u'&') continue;
        // "&&" shows a plain ampersand, so both characters are skipped: in "A&&B &C" the position
        // found is 5.
        if (t.at(i + 1) == u'&') {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

QString semAcelerador(QString t) {
    const qsizetype i = posicaoAcelerador(t);
    if (i >= 0) t.remove(i, 1);
    return t;
}

// A caption of a window that may carry an accelerator: read and rewritten
// through the widget that shows it.
struct Rotulo {
    std::function<QString()> texto;
    std::function<void(const QString&)> muda;
};

// The climb ends on reaching `janela` without testing it, as it may well be a window itself.
bool daJanela(QWidget* w, QWidget* janela) {
    // Captions of other windows living inside this one (dialogs made
    // beforehand, MDI children) are theirs.
    for (QWidget* p = w; p && p != janela; p = p->parentWidget())
        if (p->isWindow()) return false;
    return true;
}

// Tool bar buttons go in a list of their own, put in front at the end, so that they claim their
// letters before the rest of the window.
QList<Rotulo> rotulos(QWidget* janela) {
    QList<Rotulo> barra, resto;
    const QList<QWidget*> filhos = janela->findChildren<QWidget*>();
    for (QWidget* w : filhos) {
        if (!daJanela(w, janela)) continue;
        if (auto* t = qobject_cast<QToolButton*>(w);
            t && qobject_cast<QToolBar*>(t->parentWidget())) {
            // A button with a default action takes its text from it, so the new caption is written
            // to the action; one set on the button alone would be lost when the action next
            // changes.
            if (QAction* a = t->defaultAction())
                barra << Rotulo{[a] { return a->text(); },
                                [a](const QString& s) { a->setText(s); }};
            else
                barra << Rotulo{[t] { return t->text(); },
                                [t](const QString& s) { t->setText(s); }};
            // A tool button is also a QAbstractButton; without this it would be listed twice and
            // clash with itself.
            continue;
        }
        if (auto* tb = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tb->count(); ++i)
                resto << Rotulo{[tb, i] { return i < tb->count() ? tb->tabText(i) : QString(); },
                                [tb, i](const QString& s) {
                                    // The index is checked again when the caption is read or
                                    // written, as tabs may have been removed since the list was
                                    // built.
                                    if (i < tb->count()) tb->setTabText(i, s);
                                }};
            continue;
        }
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (qobject_cast<QTabBar*>(b->parentWidget())) continue; // the tab bar's scroll arrows
            resto << Rotulo{[b] { return b->text(); }, [b](const QString& s) { b->setText(s); }};
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            resto << Rotulo{[g] { return g->title(); }, [g](const QString& s) { g->setTitle(s); }};
        } else if (auto* l = qobject_cast<QLabel*>(w);
                   l && l->buddy() && l->textFormat() != Qt::RichText) {
            // Only a label with a buddy has a use for the letter, since Alt+letter moves the focus
            // to the buddy. Rich text is left out because "&" starts an entity there.
            resto << Rotulo{[l] { return l->text(); }, [l](const QString& s) { l->setText(s); }};
        }
    }
    return barra + resto;
}

QList<QAction*> itensDoMenu(const QList<QAction*>& acoes) {
    QList<QAction*> r;
    for (QAction* a : acoes)
        if (!a->isSeparator() && !a->text().isEmpty()) r << a;
    return r;
}

// With "&Abrir", "&Apagar" and "Sair", the first pass keeps "a" for Abrir; the second gives
// "A&pagar" and "&Sair". Submenus start again with no letters taken, as their items answer only
// while that menu is open.
void distribui(const QList<QAction*>& acoes) {
    QString usados;
    // Letters written in the captions are kept first; the others take what is left.
    QList<QAction*> sem;
    for (QAction* a : itensDoMenu(acoes)) {
        const QChar c = Acelerador(a->text());
        if (!c.isNull() && !usados.contains(c))
            usados += c;
        else
            sem << a;
    }
    for (QAction* a : sem) {
        const QString t = ComAceleradorLivre(a->text(), usados, true);
        a->setText(t);
        if (const QChar c = Acelerador(t); !c.isNull()) usados += c;
    }
    for (QAction* a : itensDoMenu(acoes))
        if (a->menu()) distribui(a->menu()->actions());
}

// `onde` grows into the path of the menu, such as "Menu > Arquivo", so a clash can be found in a
// deep submenu.
void conflitos(const QString& onde, const QList<QAction*>& acoes, QStringList& out) {
    QMap<QChar, QStringList> porLetra;
    for (QAction* a : itensDoMenu(acoes))
        if (const QChar c = Acelerador(a->text()); !c.isNull()) porLetra[c] << a->text();
    for (auto it = porLetra.cbegin(); it != porLetra.cend(); ++it)
        if (it.value().size() > 1)
            out << QStringLiteral("%1: Alt+%2: %3")
                            .arg(onde, QString(it.key()), it.value().join(QStringLiteral(", ")));
    for (QAction* a : itensDoMenu(acoes))
        if (a->menu())
            conflitos(onde + QStringLiteral(" > ") + semAcelerador(a->text()), a->menu()->actions(),
                      out);
}

} // namespace

QChar Acelerador(const QString& texto) {
    const qsizetype i = posicaoAcelerador(texto);
    return i < 0 ? QChar() : texto.at(i + 1).toLower();
}

// `usados` must be in lower case, as letters are lowered before the search. With "s" taken,
// "&Salvar como" becomes "Salvar &como"; with "c" taken too, no word start is free and it becomes
// "S&alvar como".
QString ComAceleradorLivre(const QString& texto, const QString& usados, bool sempre) {
    const QChar atual = Acelerador(texto);
    if (!atual.isNull() && !usados.contains(atual)) return texto;
    if (atual.isNull() && !sempre) return texto;
    const QString limpo = semAcelerador(texto);
    auto livre = [&](qsizetype i) {
        return limpo.at(i).isLetterOrNumber() && !usados.contains(limpo.at(i).toLower());
    };
    qsizetype escolhido = -1;
    for (qsizetype i = 0; i < limpo.size() && escolhido < 0; ++i)
        if ((i == 0 || limpo.at(i - 1).isSpace()) && livre(i)) escolhido = i;
    for (qsizetype i = 0; i < limpo.size() && escolhido < 0; ++i)
        if (livre(i)) escolhido = i;
    if (escolhido < 0) return limpo;
    QString r = limpo;
    r.insert(escolhido, u'&');
    return r;
}

// A single pass, so an earlier caption can take the letter a later one was written with:
// "&Salvar", "&Sair", "&Arquivo" become "&Salvar", "S&air", "A&rquivo". Captions without "&" are
// left alone.
void DistribuiAceleradores(QWidget* janela) {
    QString usados;
    for (const Rotulo& r : rotulos(janela)) {
        const QString t = r.texto();
        if (Acelerador(t).isNull()) continue;
        const QString novo = ComAceleradorLivre(t, usados, false);
        if (novo != t) r.muda(novo);
        if (const QChar c = Acelerador(novo); !c.isNull()) usados += c;
    }
}

QStringList ConflitosAceleradores(QWidget* janela) {
    QMap<QChar, QStringList> porLetra;
    for (const Rotulo& r : rotulos(janela))
        if (const QChar c = Acelerador(r.texto()); !c.isNull()) porLetra[c] << r.texto();
    QStringList out;
    for (auto it = porLetra.cbegin(); it != porLetra.cend(); ++it)
        if (it.value().size() > 1)
            out << QStringLiteral("Alt+%1: %2")
                            .arg(QString(it.key()), it.value().join(QStringLiteral(", ")));
    return out;
}

QString LetrasUsadas(QWidget* janela) {
    QString letras;
    for (const Rotulo& r : rotulos(janela))
        if (const QChar c = Acelerador(r.texto()); !c.isNull() && !letras.contains(c)) letras += c;
    return letras;
}

void DistribuiAceleradores(QMenuBar* barra) { distribui(barra->actions()); }

void CedeAceleradores(QMenuBar* barra, const QString& reservadas) {
    // The caption each menu had when the bar was built is where its letters come from.
    static const char* const kRotulo = "ivelo_rotuloMenu";
    QString usados = reservadas.toLower();
    const QList<QAction*> menus = itensDoMenu(barra->actions());
    // Recorded only once: a later call would otherwise take an already moved letter for the menu's
    // own. Starting from this caption lets a menu regain its letter as soon as it is no longer
    // reserved.
    for (QAction* a : menus)
        if (!a->property(kRotulo).isValid()) a->setProperty(kRotulo, a->text());
    auto original = [](QAction* a) { return a->property(kRotulo).toString(); };
    // The menus whose letter is free keep it first; the others then take what is left.
    QList<QAction*> deslocados;
    for (QAction* a : menus) {
        const QChar c = Acelerador(original(a));
        if (c.isNull() || !usados.contains(c)) {
            if (a->text() != original(a)) a->setText(original(a));
            if (!c.isNull()) usados += c;
        } else {
            deslocados << a;
        }
    }
    // With "a" reserved, "&Arquivo" and "&Relatórios" end as "Ar&quivo" and "&Relatórios": the "r"
    // is already held by the menu that did not have to move.
    for (QAction* a : deslocados) {
        const QString novo = ComAceleradorLivre(original(a), usados, true);
        if (novo != a->text()) a->setText(novo);
        if (const QChar c = Acelerador(novo); !c.isNull()) usados += c;
    }
}
void DistribuiAceleradores(QMenu* menu) { distribui(menu->actions()); }

QStringList ConflitosAceleradores(QMenuBar* barra) {
    QStringList out;
    conflitos(QStringLiteral("Menu"), barra->actions(), out);
    // Only the top level is checked for missing letters; inside the menus just clashes are
    // reported.
    for (QAction* a : itensDoMenu(barra->actions()))
        if (Acelerador(a->text()).isNull())
            out << QStringLiteral("Menu %1 sem atalho").arg(a->text());
    return out;
}

} // namespace ui
