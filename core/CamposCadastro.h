#pragma once
// Building blocks of the forms' data tabs, shared by every subsystem: named
// controls whose hint is the field name the audit and the messages use,
// typing rules, combos from a query, and the refusal of a field by a check.
#include <QLatin1String>
#include <QString>
#include <QWidget>

#include "Geral.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QTreeWidget;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolBar;
class QToolButton;
class QWidget;
namespace db {
class Query;
}

// Masks of the phone boxes: mobile (11 digits) and fixed (10 digits).
inline const QString MascaraCelular = QStringLiteral("!(99) 9 9999-9999;0;_");
inline const QString MascaraFixo = QStringLiteral("!(99) 9999-9999;0;_");

// Any control named `nome` with the hint `dica` (the field name of the audit).
template <typename T>
T* NovoCampo(QWidget* pai, const char* nome, const QString& dica) {
    auto* w = new T(pai);
    w->setObjectName(QLatin1String(nome));
    w->setToolTip(dica);
    return w;
}

// A line edit named `nome`, its audit label `dica`, at most `maximo` characters
// (0: no limit), wide enough for them (a long one for a fair part of them).
QLineEdit* NovoEdit(QWidget* pai, const char* nome, const QString& dica, int maximo = 0);
// The same with an edit mask written the forms' way ("!(99) 9 9999-9999;0;_"),
// as wide as the mask and no wider.
QLineEdit* NovoEditMascara(QWidget* pai, const char* nome, const QString& dica,
                           const QString& mascara);
// A read-only edit for what comes with the record picked beside it (the
// state of a city...), as wide as `caracteres` characters (0: any width).
QLineEdit* NovoEditLeitura(QWidget* pai, const char* nome, const QString& dica, int caracteres = 0);
// The red note ("lblAviso") a form shows while a record is being changed; hidden at first.
QLabel* NovoAviso(QWidget* pai, const QString& texto);
// The title of a dialog ("lblTitulo"): bold, a little larger than the text.
QLabel* NovoTitulo(QWidget* pai, const QString& texto);
// A flat list (no tree lines) named `nome` with these column titles.
QTreeWidget* NovaLista(QWidget* pai, const char* nome, const QStringList& colunas);
QComboBox* NovoCombo(QWidget* pai, const char* nome, const QString& dica);
// A date picker named `nome` showing "dd/MM/yyyy", with its drop-down calendar.
QDateEdit* NovaDataCalendario(QWidget* pai, const char* nome);
// A check box whose caption is also its field name.
QCheckBox* NovaCaixa(QWidget* pai, const char* nome, const QString& texto);
// What goes beyond `maximo` characters (the column's size) is not taken; the
// cursor stays at the end.
void LimitaTexto(QPlainTextEdit* memo, int maximo);
// Letters typed become upper case at once.
void MaiusculasAoDigitar(QLineEdit* edit);
// Only digits can be typed.
void SomenteDigitos(QLineEdit* edit);
// An NF-e access key: digits, and letters (made upper case) where the
// issuer's CNPJ has its registration part, as alphanumeric CNPJs do.
void SomenteChaveAcesso(QLineEdit* edit);
// The masked edit's value (only what was typed when the mask keeps no
// literals), trimmed.
QString TextoMascara(const QLineEdit* edit);
// A check before a save failed: every page holding the control (a detail tab,
// a page of a page control inside another) brought to the front, its message
// (information icon, or the error icon), then the focus on the control that
// holds the wrong value. Any form may use it.
void RecusaCampo(const QString& mensagem, QWidget* controle, bool iconeDeErro = false);

// Fills a combo from `sql` with its `parametros` bound (the caption item
// `padrao` first, key 0, when not empty), through the form's look-up query,
// and selects `selecionado` (0: the caption item).
void MontaComboSQL(db::Query* qry, const QString& sql, const QString& padrao, const QString& chave,
                   const QString& texto, QComboBox* cmb, int selecionado = 0,
                   const Binds& parametros = {});
// The tax regimes ("01 - SIMPLES NACIONAL"...) of the company registrations.
void MontaComboCRT(db::Query* qry, QComboBox* cmb, const QString& padrao, int idCRT);

// A push button named `nome` that Enter does not press (never the default button).
QPushButton* NovoBotaoAcao(QWidget* pai, const char* nome, const QString& texto);
// A text-only button named `nome` at the end of a toolbar.
QToolButton* NovoBotaoBarra(QToolBar* barra, const char* nome, const QString& texto);
// A small button beside a control (new district, new street...), a Tab stop of its own.
QToolButton* NovoBotao(QWidget* pai, const char* nome, const QString& dica,
                       const QString& texto = QStringLiteral("+"));
// A label above its control, in a grid cell spanning `colunas` columns.
// `linha` counts cells, not grid rows: the label goes on grid row
// 2 * linha and the control on the row under it (a widget placed on the
// grid directly beside them takes those grid rows).
void Celula(QGridLayout* g, int linha, int coluna, const QString& rotulo, QWidget* controle,
            int colunas = 1);
// A control and its button side by side.
QWidget* ComBotao(QWidget* controle, QToolButton* botao);
