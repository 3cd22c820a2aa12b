#pragma once
#include "core/BuscaPorTexto.h"
#include "core/ufrmSimples.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// Picks a sale or duplicata with at least one paid instalment, by its code
// (a LIKE pattern the user types), the customer's name or document. The pick
// is the dialog's own: ChaveID and flVenda after mrOk.
namespace db {
class Dialect;
}

class TfrmLocalizaFaturas : public TfrmSimples, public IBuscaPorTexto {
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

    // The search: sales, then duplicatas, with a paid instalment, matched by
    // the option `opcao` against :texto.
    static QString SqlLocaliza(const db::Dialect& d, int opcao);
    void btnBtnLocalizaClick();
    void Seleciona();

    QStringList OpcoesDeBusca() const override;
    bool BuscaComoTexto(int opcao) const override { return opcao != VendaDuplicata; }
    void Busca(int opcao, const QString& texto) override;
    int Encontrados() const override;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
