#pragma once
// The agreements made in a period, instalment by instalment with what was
// paid of them, summed up per store and per negotiating employee.
#include "core/ufrmRelatorio.h"
#include "platform/report/DataSource.h"

#include <memory>

class QCheckBox;
class QDateEdit;
class QPushButton;

class TfrmImpAcordosRealizados : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpAcordosRealizados(QWidget* parent = nullptr);

    TListaFiltro* Vendedores;   // clbVendedor
    TListaFiltro* StatusAcordo; // clbStatuAcordo
    QDateEdit* dtpIni;
    QDateEdit* dtpFim;
    QCheckBox* chkFaturas;
    QDateEdit* dtiniPag;
    QDateEdit* dtFimPag;
    QCheckBox* chkQuebraAcordo;
    QDateEdit* dtIniQA;
    QDateEdit* dtFimQA;
    // The optional periods, each enabled by its box.
    TCampoPeriodo* PeriodoPagamento;
    TCampoPeriodo* PeriodoQuebra;

    QString Lojas; // the stores' names, or "TODAS AS LOJAS"
    // Datasets "Relatorio", "ResumoLoja" and "ResumoFuncionario".
    std::shared_ptr<report::TableDataSource> qryAcordos, qryResumoLoja, qryResumoFuncionario;

    // Builds the three datasets from the filters; false when nothing was found.
    bool MontaDados();
    // ... and binds them, or says nothing was found.
    bool Prepara() override;

protected:
    void FormShow() override;
};
