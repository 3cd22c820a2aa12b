#pragma once
// Sales of a period per customer city and district and per delinquency band,
// one row per district with one column per band: previewed as a report or
// written as a workbook with a block per city, per-row formulas for the
// active sales and the delinquency rate, and a total row per city.
#include "core/ufrmRelatorio.h"
#include "platform/db/Query.h"

class QComboBox;
class QDateEdit;
class QPushButton;

class TfrmImpInadimplenciaBairro : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpInadimplenciaBairro(QWidget* parent = nullptr);

    // The band columns of the pivot, in the order of the report and sheet:
    // sa1, sa3 ... sa9, sa2, sa10.
    static const QList<int> Bandas;

    QDateEdit* dtpIni;
    QDateEdit* dtpFim;
    QComboBox* cbbRegiao;
    QComboBox* cmbLoja;
    QComboBox* cmbCidade;
    QComboBox* cmbBairro;
    QPushButton* BitBtn1; // " Exporta p/ Excel"
    QPushButton* BitBtn2; // " Visualizar"
    db::Query qryDados;
    db::Query QRY;

    void MontaCidades();
    void MontaBairros();
    void MontaQRY();
    // Opens QRY and binds it under the name of band 2.
    bool Prepara() override;
    // The workbook of the rows of QRY (after MontaQRY): a block per city with
    // its formulas, not the plain table.
    void MontaExcel() override;
    // The name of band 2, which has a column of its own beside the colours.
    QString NomeBanda2();
    // The columns the report declares; `banda2` heads band 2.
    static report::Columns Colunas(const QString& banda2);

protected:
    void FormShow() override;
};
