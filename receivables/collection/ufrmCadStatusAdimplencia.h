#pragma once
#include "core/ufrmCad_SP.h"

class QLineEdit;
class QPlainTextEdit;
class TIntegerEdt;
namespace recebiveis {
class CaixaCor;
}

// Delinquency bands: name, description, colour, order and the ranges of
// overdue and paid instalments each covers. The database assigns them.
class TfrmCadStatusAdimplencia : public TfrmCad_SP {
    Q_OBJECT
public:
    explicit TfrmCadStatusAdimplencia(QWidget* parent = nullptr);

    QLineEdit* edtStatus;
    QPlainTextEdit* mmoDescricao;
    recebiveis::CaixaCor* clbStatus;
    TIntegerEdt* iedtOrdem;
    TIntegerEdt* iedtVde;
    TIntegerEdt* iedtVate;
    TIntegerEdt* iedtPde;
    TIntegerEdt* iedtPate;

    void MontaQry(bool PreencherCampos) override;
    void SetVisible() override;
    void SetInsert() override;
    void SetUpdate() override;
    void SetDelete() override;
    void SetKey() override;
    void SetFields() override;
    void Foco() override;

private:
    void valores(db::StoredProc& sp);
};
