#pragma once
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// A pick list over a query the caller fills: the caller sets the title, the
// key and text columns and the query's SQL, fills the list (MontaListBox,
// query left open) and shows it modally; on OK the query stands on the row
// picked. Typing narrows the list (flFilterQry) or jumps to the item typed.
class TfrmMontaListBox : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmMontaListBox(QWidget* parent = nullptr);

    bool flFilterQry = false;
    QString CampoChave;
    QString CampoString;

    QLabel* lblTitulo;
    QLineEdit* edtLocaliza;
    QListWidget* lsbLista;
    db::Query* qryDados;
    QPushButton* btnOK;
    QPushButton* btnCancelar;

    void edtLocalizaChange();
    // Enter, a double click and "OK": the query is put on the selected row
    // and the dialog ends with OK.
    void Confirma();

protected:
    void FormShow() override;
    // Enter in the filter or in the list confirms instead of moving on.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The query's rows whose text holds `filtro` (all of them when empty), as the list's items.
    void preencheFiltrada(const QString& filtro);
};
