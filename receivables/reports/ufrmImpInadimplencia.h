#pragma once
// Delinquency of the sales of a period, band by band: the filter dialog
// (period, region, store, sellers, customers reported to the credit bureau)
// and the summary window it opens, from which the analytic list of overdue
// instalments or the count of sales per band is previewed or sent to Excel.
#include "core/FiltroRelatorio.h"
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"
#include "platform/excel/Workbook.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"

#include <QDateTime>
#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class RadioGroup;

// What the summary covers, as the dialog hands it over.
struct TFiltroInadimplencia {
    QDate dtIni, dtFim;         // sale dates, both days included
    int idLoja = 0;             // 0: every store the user may see
    int idRegiao = 0;           // 0: every region
    QList<int> Vendedores;      // empty: every seller
    bool flNegativados = false; // only customers reported to the credit bureau

    // The filter conditions over tbgVenda V, vwLojaVisibilidade LV (the user's
    // stores, bound as :usuario) and the customer P, and their values.
    QString Condicoes() const;
    void Vincula(db::Query& q) const;
};

class TfrmInadimplencia : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmInadimplencia(QWidget* parent = nullptr);

    enum { Analitico = 0, Resumo = 1 };
    // What each report shows, its exports and the workbook write.
    static const report::Columns ColunasAnalitico;
    static const report::Columns ColunasSintetico;

    TFiltroInadimplencia Filtro;
    QList<int> StatusA; // bands ticked at the last analytic request

    QTreeWidget* LSV;
    RadioGroup* rgTIpo;
    QPushButton* btnVisualiazar;
    QPushButton* btnExcel;
    db::Query qryDados;
    db::Query qryRelatorio;
    // The synthetic rows with the colour the chart paints each band in ("Cor").
    std::shared_ptr<report::TableDataSource> Sintetico;
    report::Report frxAnalitico;
    report::Report frxSintetico;
    excel::Workbook Excel; // the last workbook written

    // The statements of the band list, the analytic rows (of the bands in
    // `status`) and the synthetic rows, over the filter's conditions; the
    // first two count as overdue what fell due before :agora.
    static QString SqlStatus(const TFiltroInadimplencia& filtro);
    static QString SqlAnalitico(const TFiltroInadimplencia& filtro, const QList<int>& status);
    static QString SqlSintetico(const TFiltroInadimplencia& filtro);
    void MontaStatus();
    void MontaRelatorioAnalitico();
    void MontaRelatorioSintetico();
    void btnVisualiazarClick();
    void btnExcelClick();
    void MontaExcel(bool analitico);
    // Builds the chosen report's rows; false when a message stopped it.
    bool Prepara();

protected:
    void FormShow() override;
};

class TfrmImpInadimplencia : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmImpInadimplencia(QWidget* parent = nullptr);

    TFiltroRelatorio* FiltroLojas;
    QLineEdit* edtInicio;
    QLineEdit* edtFinal;
    QComboBox* cbbRegiao;
    QComboBox* cmbLoja;
    QListWidget* clbVendedor;
    QCheckBox* chkVendedor;
    QCheckBox* CheckBox1;
    QPushButton* btnGerarResumo;

    void btnGerarResumoClick();
    // The hand-over of the last "Gerar Resumo" that passed its checks.
    TFiltroInadimplencia UltimoFiltro;

protected:
    void FormShow() override;
};
