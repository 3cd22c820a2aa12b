#pragma once
#include "ufrmCad_SP.h"

// The registration form whose data tab holds pages: the first QtdAbasFixas
// pages of pgcDados hold the record's own fields; the pages after them list
// what belongs to the record and are hidden while the record is inserted or
// edited. Same hooks, same flow and messages as TfrmCad_SP.
class TfrmCad_SPMestreDetalhe : public TfrmCad_SP {
    Q_OBJECT
public:
    explicit TfrmCad_SPMestreDetalhe(QWidget* parent = nullptr);

    QTabWidget* pgcDados;
    QWidget* tbsPrincipal; // first page: the record's fields
    int QtdAbasFixas = 1;

    void tbtCancelaClick() override;
    void tbtExcluiClick() override;
    void tbsDadosShow() override;

protected:
    void FormShow() override;
    void AjustaAbasAposGravar() override;
    void CarregaAuxiliares() override;

    // Detail pages (from QtdAbasFixas on) shown or hidden; fixed pages enabled or not.
    void ExibePaginasDetalhe(bool visiveis);
    void HabilitaPaginasFixas(bool habilitadas);
    // Browse layout of the data tab: first page, details visible, fixed pages read-only.
    void LayoutNavegacao();
};
