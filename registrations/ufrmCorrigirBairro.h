#pragma once
#include "ufrmCorrigirEndereco.h"

class QComboBox;

// Merges the districts of one city.
class TfrmCorrigirBairros : public TfrmCorrigirEndereco {
    Q_OBJECT
public:
    explicit TfrmCorrigirBairros(QWidget* parent = nullptr);

    QComboBox* cbbCidade;
    QListWidget* lbBairro;
    QLineEdit* edtBairro;

    void cbbCidadeChange();
    bool CorrigeBairros() { return Corrige(); }

    // Every city of every state as "name - UF", for the merge windows.
    static QString SqlCidades();

protected:
    int ChavePai() const override;
    QString SqlCandidatos() const override;
    void MontaPais() override;
    void SetInsertCorreto() override;
};
