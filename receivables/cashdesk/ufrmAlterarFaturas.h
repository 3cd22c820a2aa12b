#pragma once
#include "core/ufrmSimples.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TCodigoCarne;
class TFloatEdt;

// Back-office corrections of a booklet's instalments: references, due dates,
// payment dates and values of the checked rows, each change one audited batch.
class TfrmAlterarFaturas : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmAlterarFaturas(QWidget* parent = nullptr);

    TCodigoCarne* edtCodigo;
    QComboBox* cmbTipo;
    QLineEdit* edtTipo;
    QLineEdit* edtDataVenda;
    QLineEdit* edtNome;
    QTreeWidget* lsvFaturas;
    QCheckBox* chkMarca;
    QLabel* Label10;
    QLabel* Label4;
    QLineEdit* medtNovaReferencia;
    QPushButton* btnAlteraReferencia;
    QLineEdit* medtNovoVencimento;
    QPushButton* Button1;
    QLineEdit* medtNovoPagamento;
    QPushButton* Button2;
    TFloatEdt* fedtValor;
    QPushButton* Button3;

    void MontaFaturas(const QString& cdCarne);
    void chkMarcaClick();
    void btnAlteraReferenciaClick();
    void Button1Click();
    void Button2Click();
    void Button3Click();

private:
    void AtualizaSelecao();
    QList<qint64> Marcadas() const;
    // Runs one change and loads the booklet again; a refusal is shown.
    void Altera(int campo, const QList<QPair<qint64, QVariant>>& alteracoes);
    QString m_cdCarne;
};
