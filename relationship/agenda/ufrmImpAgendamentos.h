#pragma once
#include "core/ufrmRelatorio.h"

class QComboBox;
class QLineEdit;
class QPushButton;
namespace db {
class Query;
}

// The bookings of the service days of a period, by store, unit, regional,
// booking representative and registering user, as a preview or a workbook.
class TfrmImpAgendamentos : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpAgendamentos(QWidget* parent = nullptr);

    // What the report asks for, read once from the panel.
    struct FiltroLido {
        TPeriodo Periodo;
        QList<int> Lojas;    // the chosen store or the user's stores
        QList<int> Unidades; // ticked units; empty: all
        int idRegional = 0;
        int idFuncionario = 0;
        int idUsuario = 0;
    };
    static QString SqlRelatorio(const FiltroLido& f);
    static const report::Columns Colunas;
    QComboBox* cmbLoja;
    QComboBox* cmbRegiao;
    TListaFiltro* clbUnidades;
    QLineEdit* medtInicio;
    QLineEdit* medtFim;
    QComboBox* cmbFuncionarioMarca;
    QComboBox* cmbUsuarioCadastra;
    QPushButton* btnGerarResumo; // "Visualizar"
    QPushButton* BitBtn1;        // " Exporta p/ Excel"
    db::Query* qry;
    FiltroLido Lido;

    // Reads the panel and runs the query; false when a message stopped it.
    bool Prepara() override;
    bool MontaRelatorio() { return Prepara(); }
    // The agenda's own sheet: centred columns and fixed widths.
    void MontaExcel() override;

protected:
    void FormShow() override;
};
