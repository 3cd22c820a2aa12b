#pragma once
#include "ufrmCorrigirEndereco.h"

class QComboBox;

// Merges the streets of one district into one street with the correct name and CEP.
class TfrmCorrigirLogradouro : public TfrmCorrigirEndereco {
    Q_OBJECT
public:
    explicit TfrmCorrigirLogradouro(QWidget* parent = nullptr);

    QComboBox* cbbCidade;
    QComboBox* cbbBairro;
    QListWidget* lbLogradouro;
    QLineEdit* edtLogradouro;
    QLineEdit* edtCEP;

    void cbbCidadeChange();
    void cbbBairroChange();
    bool CorrigeLogradouros() { return Corrige(); }

protected:
    int ChavePai() const override;
    QString SqlCandidatos() const override;
    void MontaPais() override;
    void SetInsertCorreto() override;
    bool ValidaCorretos() override;
    void LimpaCorretos() override;

private:
    QString cepDigitado() const;
};
