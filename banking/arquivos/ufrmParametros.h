#pragma once
#include "core/ufrmSimples.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
namespace db {
class Query;
}

// The folders where this workstation writes each bank account's remittance
// files and looks for its return files.
class TfrmParametros : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmParametros(QWidget* parent = nullptr);

    QTabWidget* pgcParametros;
    QWidget* tbsArquivos;
    QLabel* lblBanco;
    QComboBox* cbbBanco;
    QLineEdit* edtArquivoRemessa;
    QLineEdit* edtArquivoRetorno;
    QPushButton* btnProcurarRemessa;
    QPushButton* btnProcurarRetorno;
    QPushButton* btnGravar;

    void cbbBancoChange();
    void btnGravarClick();

protected:
    void FormShow() override;

private:
    QString secao() const;
    void procura(QLineEdit* edit, const QString& titulo);
    db::Query* qryContas;
};
