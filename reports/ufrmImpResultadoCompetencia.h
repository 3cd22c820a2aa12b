#pragma once
#include "core/ufrmRelatorio.h"
#include "platform/db/Query.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// How the sales and duplicatas of one competence stand today in the
// delinquency bands, per unit, per store and over the selection.
class TfrmImpResultadoCompetencia : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpResultadoCompetencia(QWidget* parent = nullptr);

    QComboBox* cmbCompetencia;
    QComboBox* cbbRegiao;
    QComboBox* cmbLoja;
    QLineEdit* medtCalcular;
    QPushButton* btnCalcular;
    db::Query* qryRelatorio;
    db::Query* qryRelatorioLoja;
    db::Query* qryResumo;

    QString idUnidades;

    static const report::Columns Colunas;

    // Recomputes the chosen competence, then runs the three datasets.
    bool Prepara() override;
    // Computes the competence typed beside the button and lists it.
    void btnCalcularClick();

protected:
    void FormShow() override;

private:
    void montaCompetencias(const QString& escolhida = {});
};
