/*
 * Declares the city version of the shared merge window: a state chooser, city names for two base
 * widgets, and the overrides the base class calls.
 */
#pragma once
#include "ufrmCorrigirEndereco.h"

class QComboBox;

// Merges the cities of one state.
class TfrmCorrigirCidades : public TfrmCorrigirEndereco {
    Q_OBJECT
public:
    explicit TfrmCorrigirCidades(QWidget* parent = nullptr);

    QComboBox* cbbEstado;
    QListWidget* lbCidade;
    QLineEdit* edtCidade;

    void cbbEstadoChange();
    bool CorrigeCidades() { return Corrige(); }

protected:
    int ChavePai() const override;
    QString SqlCandidatos() const override;
    void MontaPais() override;
    void SetInsertCorreto() override;
};
