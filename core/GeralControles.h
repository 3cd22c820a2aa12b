#pragma once
// TGeral's list, combo, check-list, list-view and grid helpers. Every item
// carries the integer key of its row beside it (combo boxes, list and
// check-list boxes in the item's Qt::UserRole data; list views in column 0's
// Qt::UserRole); a key of 0 is the generic first item ("- TODOS -") or no choice.
#include "platform/db/StringList.h"
#include "platform/ui/Alignment.h"

#include <QString>
#include <Qt>
#include <memory>

class QAbstractButton;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QMetaObject;
class QObject;
class QTreeWidget;
class QWidget;
class DBGrid;
class TGeral;
namespace db {
class Query;
}

// How a combo box is shown: the first two let the user type, the others only pick.
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// One payment-method line.
class TFormaPagamento {
public:
    int idTipoVenda = 0;
    int idFormaPagamento = 0;
    QString dsFormaPagamento;
    int nnImagem = 0;
    int qtParcelas = 0;
    double vlParcela = 0;
    double vlTaxa = 0;
    double prcDesconto = 0;
    QString cdNSU;
    QString cdAutorizacao;
    bool flEmiteCarne = false;
};

class TGeralControles {
public:
    // ------------------------------------------------------------ filling
    // QRY must be open. Fills CMB from its first row to its last (trimmed
    // CampoTexto, key CampoChave) after TextoPadrao (key 0) when that is not
    // empty, and selects item 0. The query stays open, back on its first row.
    // Like any selection made in code, it raises no change signal.
    void MontaComboBox(const QString& TextoPadrao, const QString& CampoChave,
                       const QString& CampoTexto, QComboBox* CMB, db::Query* QRY,
                       TComboBoxStyle Style = csOwnerDrawFixed);
    // Opens QRY (its SQL set by the caller) and fills LB; closes QRY when FechaQuery.
    void MontaListBox(const QString& CampoChave, const QString& CampoTexto, QListWidget* LB,
                      db::Query* QRY, bool FechaQuery);
    // Opens QRY, fills CLB with unchecked items after ItemGenerico (key 0) when
    // that is not blank, and closes QRY.
    void MontaCheckListBox(const QString& CampoChave, const QString& CampoTexto, QListWidget* CLB,
                           db::Query* QRY, const QString& ItemGenerico = {});
    // Opens QRY and fills the list view's check items after ItemGenerico (key
    // 0, checked when MarcarPrimeiroItem) when that is not blank. QRY stays open.
    void MontaCheckListView(const QString& CampoChave, const QString& CampoTexto, QTreeWidget* LSV,
                            db::Query* QRY, const QString& ItemGenerico = {},
                            bool MarcarPrimeiroItem = false);

    // ------------------------------------------------ reading and selecting
    // Key of the selected item; 0 when nothing is selected.
    static int ChaveComboBox(const QComboBox* CBB);
    // 0 selects item 0; another key selects the first item holding it, or
    // nothing when none does. No change signal.
    static void LocalizaItemComboBox(QComboBox* CBB, int ItemID);
    // Index of the first item holding ItemID; 0 when none does.
    static int RetornaIndexComboBox(const QComboBox* cmb, int ItemID);
    // Index of the last list-view item holding busca; 0 when none does.
    static int LsvIndex(const QTreeWidget* lsv, int busca);
    // Keys of the checked items, ", "-separated; empty when none.
    static QString ChavesClb(const QListWidget* CLB);
    // Four lines over the items from Indice on: [0] the checked keys, ", "-
    // separated (ready for an SQL in-list); [1] their texts; [2] "1" when none or
    // all are checked, else "2"; [3] the texts in single quotes.
    static StringList RetornaValoresCheckList(const QListWidget* clb, int Indice);
    // The same for a list view ("0" instead of "2" in line 2). Without
    // flVerificaSeMarcado: line 0 holds every key from Indice on, lines 1 and 3
    // are empty and line 2 is "1".
    static StringList RetornaValoresListView(const QTreeWidget* lsv, int Indice,
                                             bool flVerificaSeMarcado);
    // Every item gets the state, disabled ones included, without item signals.
    static void MarcarDesmarcarCheckListBox(QListWidget* CLB, Qt::CheckState States);

    // --------------------------------------------------------------- clearing
    // The direct children of the box: edits (numeric and masked ones too)
    // emptied, combo boxes on item 0, check boxes unchecked, date pickers on
    // the server's date and time, list views emptied.
    void LimpaGroupBox(QGroupBox* GB);
    // The same, leaving alone the controls of Ignorar's class (or derived from it).
    void LimpaGroupBoxCampos(QGroupBox* GB, const QMetaObject& Ignorar);
    void LimpaGroupBoxCampos(QGroupBox* GB, const QObject* Ignorar);
    // The same for a panel, except that the control named Ignorar is left
    // alone and combo boxes are emptied.
    void LimpaPanelCampos(QWidget* Panel, const QString& Ignorar);

    // ------------------------------------------------------------ grid columns
    // Appends a column bound to Campo (empty: a column without field) with
    // title, width in pixels and alignment. TipoFormato: 1 "#,##0.00",
    // 2 "dd/mm/yyyy", 3 "dd/mm/yyyy hh:nn", 4 "hh:nn", 5 "Sim"/"Não"; any
    // other value, no format.
    static void AdicionaColuna(const QString& Campo, const QString& Titulo, int Tamanho,
                               TAlignment Alinhamento, DBGrid* Grid, int TipoFormato);

    // ------------------------------------------------------------ search edits
    // Puts the button inside the right end of the edit as its search button
    // (hint "Pesquisar..."); the edit widens by the button's width when the
    // button stood right after it. The edit then shows "Pressione Enter para
    // pesquisar..." while it is focused and empty, and Enter presses the button.
    static void BtnEdit(QLineEdit* Edit, QAbstractButton* Botao);
    static void EditEnter(QLineEdit* Sender);
    static void EditExit(QLineEdit* Sender);
    // Enter (13) presses the edit's search button when it is enabled.
    static void KeyD(QWidget* Sender, int& Key, Qt::KeyboardModifiers Shift);
    // Enter presses the first button inside Sender (never a disabled one).
    static void KeyDown(QWidget* Sender, int& Key, Qt::KeyboardModifiers Shift);

    // ------------------------------------------------------------- payment line
    static std::unique_ptr<TFormaPagamento> NovaFormaPagamento();

protected:
    TGeral& geral();
    const TGeral& geral() const;

private:
    enum class ComboClear { FirstItem, Empty };
    void limpa(QWidget* container, ComboClear combos, const QMetaObject* skipClass,
               const QString& skipName);
};
