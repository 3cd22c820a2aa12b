#pragma once
#include "core/ufrmSimples.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// Picks a sale or duplicata with at least one paid instalment, by its code
// (a LIKE pattern), the customer's name or document. The pick is the
// dialog's own: ChaveID and flVenda after mrOk.
class TfrmLocalizaFaturas : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmLocalizaFaturas(QWidget* parent = nullptr);

    enum Opcao { VendaDuplicata, Cliente, CpfCnpj };

    int ChaveID = 0;
    bool flVenda = false;

    QComboBox* CmbLocalizaPor;
    QLineEdit* EdtTextoLocaliza;
    QPushButton* btnBtnLocaliza;
    QTreeWidget* lsvRegistros;

    void btnBtnLocalizaClick();
    void Seleciona();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
