#pragma once
#include "core/ufrmSimples.h"
#include "platform/db/Currency.h"

#include <QDate>
#include <vector>

class QDateEdit;
class QLabel;
class QLineEdit;
class QToolButton;
class QPushButton;
class QTreeWidget;
class TCampoPeriodo;
class TIntegerEdt;

// The sales of one store and period that have no fiscal coupon, with the
// discount recorded for them.
class TfrmVendasDesconto : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmVendasDesconto(QWidget* parent = nullptr);

    TIntegerEdt* iedtCdLoja;
    QLineEdit* edtLoja;
    QToolButton* SpeedButton3;
    TCampoPeriodo* Periodo;
    QDateEdit* dedtIni; // Periodo's pickers
    QDateEdit* dedtFim;
    QPushButton* btnBuscar;
    QTreeWidget* lsvRegistros;
    QLabel* lblTotalOrigem;
    QLabel* lblTotalFinal;

    // The list's columns.
    enum Coluna { ColImagem, ColCodigo, ColData, ColCliente, ColOrigem, ColFinal, ColDesconto };
    // The image of a sale: a discount recorded, no card payment, card payment.
    enum Imagem { ImgDesconto, ImgSemCartao, ImgCartao };

    // One listed sale, as the query gives it.
    struct Registro {
        int idVenda = 0;
        qint64 cdVenda = 0;
        QDateTime dtVenda;
        QString nmPessoa;
        Currency ValorVenda, vlVendaFinal, prDesconto;
        int nnImagem = 0;
    };
    std::vector<Registro> Registros;

    int idLoja = 0;
    int ColIndex = ColImagem;
    bool OrdAsc = true;

    void iedtCdLojaKeyDown();
    void SpeedButton3Click();
    void btnBuscarClick();
    void lsvRegistrosColumnClick(int coluna);

protected:
    void FormShow() override;

private:
    void localizaLoja();
    void preencheLista();

    // The code idLoja was looked up from: a code typed since is looked up
    // before it is searched, however the field was left.
    int m_cdLojaLocalizada = 0;
};
