/*
 * Builds the controls of the forms' data tabs, attaches typing rules to them and fills combos
 * through a query lent by the caller. Controls are created under the parent given, which then
 * deletes them, and the rules live as long as their control because they are tied to it. The
 * typing rules act on what is entered, while RecusaCampo serves the checks made later, at saving,
 * by leading the user back to the wrong field.
 */
#include "CamposCadastro.h"
#include "Local.h"
#include "platform/db/Query.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/FieldSizing.h"

#include <QCheckBox>
#include <QTreeWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextCursor>
#include <QSignalBlocker>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

QLineEdit* NovoEdit(QWidget* pai, const char* nome, const QString& dica, int maximo) {
    auto* e = NovoCampo<QLineEdit>(pai, nome, dica);
    if (maximo > 0) e->setMaxLength(maximo);
    // Sized after the limit is set, because the width is meant to follow it.
    ui::fitLineEdit(e);
    return e;
}

QLineEdit* NovoEditMascara(QWidget* pai, const char* nome, const QString& dica,
                           const QString& mascara) {
    QLineEdit* e = NovoEdit(pai, nome, dica);
    ui::setEditMask(e, mascara);
    // NovoEdit sized the box before it had a mask, so it is fitted again here and then capped.
    ui::fitLineEdit(e);
    ui::capLineEdit(e);
    return e;
}

QLineEdit* NovoEditLeitura(QWidget* pai, const char* nome, const QString& dica, int caracteres) {
    QLineEdit* e = NovoEdit(pai, nome, dica);
    e->setReadOnly(true);
    if (caracteres > 0) {
        // The box is still empty, so a run of `caracteres` letters N serves as the sample to
        // measure. With 0 the width given by NovoEdit stays, without a cap.
        ui::fitLineEdit(e, QString(caracteres, u'N'));
        ui::capLineEdit(e, caracteres);
    }
    return e;
}

QLabel* NovoAviso(QWidget* pai, const QString& texto) {
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QStringLiteral("lblAviso"));
    l->setStyleSheet(QStringLiteral("color: red;"));
    // An explicit hide keeps the label out of sight even when its form is shown; it needs a show()
    // of its own.
    l->hide();
    return l;
}

QLabel* NovoTitulo(QWidget* pai, const QString& texto) {
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QStringLiteral("lblTitulo"));
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    l->setFont(f);
    return l;
}

QTreeWidget* NovaLista(QWidget* pai, const char* nome, const QStringList& colunas) {
    auto* l = new QTreeWidget(pai);
    l->setObjectName(QLatin1String(nome));
    l->setRootIsDecorated(false);
    l->setHeaderLabels(colunas);
    return l;
}

QComboBox* NovoCombo(QWidget* pai, const char* nome, const QString& dica) {
    return NovoCampo<QComboBox>(pai, nome, dica);
}

QDateEdit* NovaDataCalendario(QWidget* pai, const char* nome) {
    auto* d = new QDateEdit(pai);
    d->setObjectName(QLatin1String(nome));
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

QPushButton* NovoBotaoAcao(QWidget* pai, const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    // Inside a dialog Qt makes push buttons auto-default, and Enter in a field could then press
    // this one.
    b->setAutoDefault(false);
    return b;
}

QToolButton* NovoBotaoBarra(QToolBar* barra, const char* nome, const QString& texto) {
    auto* b = new QToolButton(barra);
    b->setObjectName(QLatin1String(nome));
    b->setText(texto);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    barra->addWidget(b);
    return b;
}

QCheckBox* NovaCaixa(QWidget* pai, const char* nome, const QString& texto) {
    auto* c = NovoCampo<QCheckBox>(pai, nome, texto);
    c->setText(texto);
    return c;
}

// Works after the fact: textChanged comes when the text is already in, and the excess is cut from
// the end. With a limit of 5, "abcdefg" becomes "abcde", and a letter typed in the middle of a
// full text pushes the last one out. Text set by the program is cut as well.
void LimitaTexto(QPlainTextEdit* memo, int maximo) {
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, maximo] {
        const QString t = memo->toPlainText();
        if (t.size() <= maximo) return;
        // Without the blocker setPlainText would call this handler again; other listeners of the
        // memo do not hear of the cut either.
        const QSignalBlocker b(memo);
        memo->setPlainText(t.left(maximo));
        memo->moveCursor(QTextCursor::End);
    });
}

void MaiusculasAoDigitar(QLineEdit* edit) {
    // textEdited comes only from the user's edits, so the setText below does not call this handler
    // again, and values loaded by the program keep their case.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& t) {
        // setText sends the cursor to the end; without restoring it, a letter typed in the middle
        // would throw the user out of place.
        const int pos = edit->cursorPosition();
        edit->setText(t.toUpper());
        edit->setCursorPosition(pos);
    });
}

// The pattern also accepts an empty box. The validator restrains typing and pasting, not a setText
// made by the program.
void SomenteDigitos(QLineEdit* edit) {
    edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edit));
}

// Each alternative covers one stretch of the key as it is typed from the left: up to 6 digits,
// then up to 12 letters or digits, then up to 26 digits, 44 characters in all. A partial key is
// accepted too, so the full length must be checked elsewhere.
void SomenteChaveAcesso(QLineEdit* edit) {
    // Positions 7 to 18 are the registration part of the issuer's CNPJ.
    edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral(
                    "\\d{0,6}|\\d{6}[0-9A-Za-z]{1,12}|\\d{6}[0-9A-Za-z]{12}\\d{0,26}")),
            edit));
    // Runs after the validator has accepted the text, which is why the pattern has to admit lower
    // case letters.
    MaiusculasAoDigitar(edit);
}

QString TextoMascara(const QLineEdit* edit) { return ui::maskText(edit).trimmed(); }

// Qt keeps each tab page inside an inner stack, so the tab widget is the page's grandparent. The
// climb goes on to the top of the window, which brings forward the outer page as well when tabs
// are nested. `controle` must not be null.
void RecusaCampo(const QString& mensagem, QWidget* controle, bool iconeDeErro) {
    // The control may stand on a page not in front (a detail tab of the form).
    for (QWidget* w = controle; w && w->parentWidget(); w = w->parentWidget())
        if (auto* abas = qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget());
            abas && abas->indexOf(w) >= 0)
            abas->setCurrentWidget(w);
    Local->MSG_OK(mensagem, iconeDeErro);
    // Focus is given after the message, whose window would otherwise take it away. In a line edit
    // the wrong value is also selected, so that typing replaces it.
    controle->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(controle)) e->selectAll();
}

QToolButton* NovoBotao(QWidget* pai, const char* nome, const QString& dica, const QString& texto) {
    auto* b = new QToolButton(pai);
    b->setObjectName(QLatin1String(nome));
    b->setText(texto);
    b->setToolTip(dica);
    // Reached with Tab and pressed with Enter, never focused by a click.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// Cell row 3, for example, puts its label on grid row 6 and its control on grid row 7.
void Celula(QGridLayout* g, int linha, int coluna, const QString& rotulo, QWidget* controle,
            int colunas) {
    g->addWidget(new QLabel(rotulo), linha * 2, coluna, 1, colunas);
    g->addWidget(controle, linha * 2 + 1, coluna, 1, colunas);
}

// The returned widget has no parent yet: the caller must place it in a layout or give it one. Both
// controls become its children, and the spare width goes to `controle`.
QWidget* ComBotao(QWidget* controle, QToolButton* botao) {
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    h->addWidget(controle, 1);
    h->addWidget(botao);
    return w;
}

// Whatever `qry` held is discarded: old parameters are cleared so that none is left over from the
// previous look-up. It is closed again at the end, ready for the next combo.
void MontaComboSQL(db::Query* qry, const QString& sql, const QString& padrao, const QString& chave,
                   const QString& texto, QComboBox* cmb, int selecionado, const Binds& parametros) {
    qry->Close();
    qry->Parameters.Clear();
    qry->SQL.setText(sql);
    for (const auto& [nome, valor] : parametros) qry->ParamByName(nome).Value = valor;
    Local->AbreConexao(*qry);
    Local->MontaComboBox(padrao, chave, texto, cmb, qry);
    qry->Close();
    // Selects only now, because the items must already be in the combo.
    TGeral::LocalizaItemComboBox(cmb, selecionado);
}

void MontaComboCRT(db::Query* qry, QComboBox* cmb, const QString& padrao, int idCRT) {
    // The code is joined to text in the SQL, and the cast is written differently by each database,
    // so `qry` must already have its connection. A cdCRT of 1 is listed as "01 - " and the name.
    const QString codigo = qry->connection()->dialect().castText(QStringLiteral("cdCRT"));
    MontaComboSQL(
            qry,
            QStringLiteral(
                    "SELECT idCRT, '0' || %1 || ' - ' || nmCRT AS dsCRT FROM fisCRT ORDER BY cdCRT")
                    .arg(codigo),
            padrao, QStringLiteral("idCRT"), QStringLiteral("dsCRT"), cmb, idCRT);
}
