#pragma once
#include "Premiacao.h"
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class TFiltroRelatorio;

// The awards of one employee, or of every employee of a job function, in a
// period, printed through "Premiacao.fr3".
class TfrmImpPremiacao : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmImpPremiacao(QWidget* parent = nullptr);

    QComboBox* cbbFuncao;
    QComboBox* cbbFuncionario;
    TFiltroRelatorio* Painel; // the period
    QLineEdit* edtInicio;
    QLineEdit* edtFinal;
    QPushButton* BitBtn1; // "Visualizar"
    db::Query* qryDados;  // the employees of the function chosen

    // What the last run found.
    premiacao::Filtro Filtro;
    QList<premiacao::Linha> Linhas;
    report::Report frxReport;

    void cbbFuncaoChange();
    // Checks the filters and computes the rows; false after the message that
    // says why nothing is shown.
    bool Prepara();
    void BitBtn1Click();

protected:
    void FormShow() override;
};
