#pragma once
#include "core/ufrmRelatorio.h"
#include "platform/db/Query.h"
#include "platform/report/DataSource.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The boleto occurrences that the bank return files brought (registered,
// settled, fee charged, rejected...), with their instalment and the credit,
// fee and net values, and two summaries: by the user who posted the
// instalment and by the issuing store.
class TfrmImpBoletosProcessados : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpBoletosProcessados(QWidget* parent = nullptr);

    // One optional period: its check box and the two dates it enables.
    struct Periodo {
        QCheckBox* chb;
        TCampoPeriodo* campo;
        QLineEdit* ini;
        QLineEdit* fim;
        QString coluna; // the date it filters
    };

    QCheckBox* ChbDataCredito;
    QLineEdit* EdtDtCreditoIni;
    QLineEdit* EdtDtCreditoFim;
    QCheckBox* ChbDataProcessamento;
    QLineEdit* EdtDtProcessamentoIni;
    QLineEdit* EdtDtProcessamentoFim;
    QCheckBox* ChbDataPagamentoBoleto;
    QLineEdit* EdtDtPagamentoIniBoleto;
    QLineEdit* EdtDtPagamentoFimBoleto;
    QCheckBox* ChbDataPagamentoFatura;
    QLineEdit* EdtDtPagamentoIniFatura;
    QLineEdit* EdtDtPagamentoFimFatura;
    TListaFiltro* clbOcorrencia;
    QComboBox* cbbUsuarioProcessamento;
    TListaFiltro* clbLoja;
    TListaFiltro* clbUnidade;
    TListaFiltro* clbLojaPaga;
    TListaFiltro* clbUnidadePaga;
    QLineEdit* edtcdVenda;

    db::Query qryBoletosProcessados;
    db::Query qryResumo;
    db::Query qryResumoLojaEmite;
    // "Analitico": qryBoletosProcessados in the report's order.
    std::shared_ptr<report::DataSource> Analitico;

    // Checks the ticked periods and opens the three datasets; false (after
    // the message) when a date is missing.
    bool Prepara() override;
    bool MontaRelatorio() { return Prepara(); }

protected:
    void FormShow() override;

private:
    QList<Periodo> m_periodos;
};
