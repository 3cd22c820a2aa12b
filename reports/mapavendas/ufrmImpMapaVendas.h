#pragma once
#include "PlanilhaMapaVendas.h"
#include "SqlMapaVendas.h"
#include "core/ufrmRelatorio.h"
#include "platform/db/Query.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;
class QTreeWidget;

// The sales map: how the sales (and the duplicatas counted with them) of a
// period were paid, by plan and by kind of payment, per store, seller or
// home seller and for the whole selection; previewed with its charts or
// written as a workbook.
class TfrmImpMapaVendas : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpMapaVendas(QWidget* parent = nullptr);

    QDateEdit* dtpIni;
    QDateEdit* dtpFim;
    QTreeWidget* lsvUsuarios;
    QCheckBox* chkVendedor;
    QTreeWidget* lsvConvenio;
    QCheckBox* chkConvenios;
    QCheckBox* chkFaturadas; // "Exibir Vendas Não Faturadas"
    QComboBox* cmbOrdem;     // "Modelo do Relatório"
    QPushButton* btnGerarResumo;

    // The selection of the last button press.
    mapavendas::TFiltroMapa Selecao;
    mapavendas::TTextosMapa Textos;

    db::Query qryRelatorio, qryResumo, qryGeral, qryResumoPagamento;
    // What the preview's CSV and workbook exports write of each dataset.
    static const report::Columns ColunasRelatorio, ColunasResumo, ColunasGeral,
            ColunasResumoPagamento;
    // "Paginas": one row per row key of "Relatorio" (its last row), the pages
    // of the printed map.
    std::shared_ptr<report::TableDataSource> Paginas;

    // Reads the selection, opens and binds the datasets; false (after its
    // message) when a date is invalid or "Relatorio" is empty.
    bool Prepara() override;
    void MontaRelatorio();
    void MontaResumo();
    void MontaGeral();
    void MontaResumoPagamento();
    // A sheet per dataset, in the map's own layout.
    void MontaExcel() override;

protected:
    void FormShow() override;

private:
    void MontaConvenios();
    void MontaPaginas();
};
