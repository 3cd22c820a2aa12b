#pragma once
#include "core/ufrmSimples.h"

#include <QStringList>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
namespace db {
class Query;
}

// The bank files of the homologated accounts: the remittance of the pending
// boleto records of one account, and the return files waiting in an
// account's folder, whose paid occurrences settle their instalments.
class TfrmProcessarArquivosBoleto : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmProcessarArquivosBoleto(QWidget* parent = nullptr);

    QTabWidget* pgcArquivos;

    QWidget* tbsRemessa;
    QComboBox* cbbBanco;
    QLabel* imgBanco;
    QLabel* lblRemessa;
    QPushButton* btnRemessa;
    QProgressBar* pbRemessa;

    QWidget* tbsRetorno;
    QComboBox* cbbContaRetorno;
    QLabel* imgBancoRetorno;
    QLabel* lblRetorno;
    QPushButton* btnRetorno;
    QProgressBar* pbRetorno;

    // The companies' legacy single-bank (Bradesco) files, in their own forms.
    QPushButton* btnRemessaLegado;
    QPushButton* btnRetornoLegado;

    // The return files listed for the chosen account, in processing order.
    QStringList ArquivosRetorno;

    void cbbBancoChange();
    void btnRemessaClick();
    void cbbContaRetornoChange();
    void btnRetornoClick();

protected:
    void FormShow() override;

private:
    void processaArquivoRetorno(qint64 idConta, const QString& caminho);
    void limpaRetorno();
    db::Query* qryContas;
    db::Query* qryContasRetorno;
};
