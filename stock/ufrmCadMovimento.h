#pragma once
#include "core/ufrmCad_SP.h"

#include <QDate>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;

// The read-only browser of the stock movements of the user's shops with
// their products. Movements are written by the documents that cause them,
// through the stock service (core/Movimentos.h), never by this form.
class TfrmCadMovimento : public TfrmCad_SP {
    Q_OBJECT
public:
    explicit TfrmCadMovimento(QWidget* parent = nullptr);

    QComboBox* cmbNmLoja;
    QComboBox* CmbTipoMovimento;
    QLineEdit* edtMovimento;
    QPlainTextEdit* mmoDescricao;
    QLineEdit* edtTotal;
    QTreeWidget* lsvProdutos;

    // The search field's mask while "Data" is the search entry.
    static inline const QString MascaraData =
            QStringLiteral("\\De: !99/99/9999  \\até:  !99/99/9999;1;_");
    // Reads the two dates of a search field under MascaraData; a date that is
    // no date is named ("A data inicial/final foi digitada errada.") with the
    // cursor on it, and gives false.
    static bool LePeriodo(QLineEdit* edit, QDate& inicial, QDate& final);

    void MontaQry(bool PreencherCampos) override;
    void RetornaDados() override;
    void SetVisible() override;
    void SetFields() override;
    void Foco() override;
    void tbsDadosShow() override;
    void btnLocalizaClick() override;
    void cmbLocalizaPorChange();

private:
    void MontaProdutos();
    db::Query* qryDados;
    QDate m_dtInicial, m_dtFinal;
};
