#pragma once
#include "Premiacao.h"
#include "core/ufrmRelatorio.h"
#include "platform/db/Query.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// The awards of one employee, or of every employee of a job function, in a
// period, printed through "Premiacao.fr3".
class TfrmImpPremiacao : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpPremiacao(QWidget* parent = nullptr);

    QComboBox* cbbFuncao;
    QComboBox* cbbFuncionario;
    QLineEdit* edtInicio;
    QLineEdit* edtFinal;
    QPushButton* BitBtn1; // "Visualizar"
    db::Query* qryDados;  // the employees of the function chosen

    // What the last run found.
    premiacao::Filtro Selecao;
    QList<premiacao::Linha> Linhas;

    void cbbFuncaoChange();
    // Checks the filters and computes the rows; false after the message that
    // says why nothing is shown.
    bool Prepara() override;

protected:
    void FormShow() override;
    // The employee's pages, or the function's.
    void EscolhePaginas() override;
};
