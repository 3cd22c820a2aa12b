#pragma once
#include "core/BuscaPorTexto.h"
#include "core/ufrmSimples.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;
class RadioGroup;
namespace db {
class Query;
}

// Finds a sale of the user's stores by its code, the customer's name, CPF
// or CNPJ, the beginning of the customer's code, or the store's code. On OK
// the caller reads cdVenda (qry stands on the chosen sale).
class TfrmLocalizaVenda : public TfrmSimples, public IBuscaPorTexto {
    Q_OBJECT
public:
    explicit TfrmLocalizaVenda(QWidget* parent = nullptr);

    // The options of "Localizar por:", in their order.
    enum Opcao { CodigoVenda, Nome, CpfCnpj, CodigoCliente, CodigoLoja };

    RadioGroup* rgLocalizarPor; // "Localizar por:"
    QLineEdit* edtPesquisa;     // "Informação a ser pesquisada:"
    QPushButton* btnLocaliza;
    QTreeWidget* lsvVendas; // "Venda", "Cliente", "Loja", "CPF/CNPJ"
    db::Query* qry;

    // The chosen sale.
    int idVenda = 0;
    int cdVenda = 0;

    void Montaqry();
    // The selected line becomes the answer; without one nothing happens.
    void Escolhe();

    QStringList OpcoesDeBusca() const override;
    bool BuscaComoTexto(int) const override { return true; }
    void Busca(int opcao, const QString& texto) override;
    int Encontrados() const override;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
