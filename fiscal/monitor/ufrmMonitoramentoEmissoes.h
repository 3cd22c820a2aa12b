#pragma once
// Which sales of a store have a valid fiscal document and which are still
// pending: for each sale the latest of its coupon, NFC-e and NF-e, counted
// as authorised, cancelled or pending, with the sales total and the report
// "AcompanhamentoEmissoes".
#include "MonitorFiscal.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class TIntegerEdt;

class TfrmMonitoramentoEmissoes : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmMonitoramentoEmissoes(QWidget* parent = nullptr);
    ~TfrmMonitoramentoEmissoes() override;

    TIntegerEdt* iedtCdLoja;
    QLineEdit* edtLoja;
    QToolButton* SpeedButton1;
    QCheckBox* chkFiltroData;
    TCampoPeriodo* Periodo;
    QDateEdit* dedtIni; // Periodo's pickers
    QDateEdit* dedtFim;
    QCheckBox* chkAutorizadas;
    QPushButton* btnBuscar;
    QTreeWidget* lsvRegistros;
    QLabel* lblAutorizados;
    QLabel* lblCancelados;
    QLabel* lblPendentes;
    QLabel* lblTotal;
    QPushButton* btnVisualizar;
    db::Query* qry;

    std::optional<monitor::LojaMonitor> Loja;
    int qtA = 0, qtC = 0, qtP = 0;
    int ColIndex = 0;
    bool OrdAsc = false;

    enum Coluna { cIcone, cStatus, cCodigo, cDataVenda, cCliente, cValor, cUsuario };

    void MontaLoja(int cdLoja);
    void Buscar();
    void MontaRegistros();
    Currency Total() const;
    // A click on a column title.
    void Ordena(int coluna);
    // The report with its dataset and variables (for the preview and the tests).
    void PreparaRelatorio(report::Report& rep);
    void btnVisualizarClick();

protected:
    void FormShow() override;

private:
    void escolheLoja();
};
