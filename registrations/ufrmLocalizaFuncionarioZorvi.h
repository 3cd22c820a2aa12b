#pragma once
#include "core/ufrmLocaliza.h"

// The chain's employees with an active career, read from the payroll
// database on the corporate connection. On mrOk the caller reads ChaveID
// (idFuncionario) and the current row of QRY.
class TfrmLocalizaFuncionarioZorvi : public TfrmLocaliza {
    Q_OBJECT
public:
    explicit TfrmLocalizaFuncionarioZorvi(QWidget* parent = nullptr);

    void MontaQry() override;
    void SetVisible() override;
    void SetFields() override;
};
