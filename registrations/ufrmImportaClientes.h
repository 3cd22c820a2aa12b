#pragma once
#include "ufrmImportacao.h"

class QCheckBox;
class QToolButton;

// The old system's customers into the person registry: file 1 holds one
// customer per line ("|"-terminated fields), file 2 the old code of each
// customer by name. File 2 is read into memory and never changed, and a
// customer imported before is updated, so a run can be repeated.
class TfrmImportaClientes : public TfrmImportacao {
    Q_OBJECT
public:
    explicit TfrmImportaClientes(QWidget* parent = nullptr);

    QLineEdit* beditArquivo2;
    QToolButton* btnArquivo2;
    QCheckBox* CheckBox1; // "Gerar CD": the database gives the codes

    void Button1Click();
};
