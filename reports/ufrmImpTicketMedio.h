#pragma once
#include "core/ufrmRelatorio.h"

#include <QDate>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// Per store, the average sale of a month (the store's own sales, its units'
// and all of them) beside a month to compare, and per product group the
// average value of a product sold.
class TfrmImpTicketMedio : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpTicketMedio(QWidget* parent = nullptr);

    TListaFiltro* clbGrupo;
    QLineEdit* medtIni;
    QLineEdit* medtFim;
    QComboBox* cmbOrdem;
    QCheckBox* chkTicketUnitario;
    QPushButton* Button1;

    // Which sales of a store count.
    enum class ModoUnidade { SoLoja, SoUnidades, Todas };
    enum Ordem { PorCodigo, ValorCrescente, ValorDecrescente };

    static const report::Columns ColunasLojas;
    static const report::Columns ColunasProduto;
    std::shared_ptr<report::TableDataSource> TicketLojas, TicketUnidade, TicketGeral,
            TicketComparativo, TicketProduto;

    bool Prepara() override;

protected:
    void FormShow() override;

private:
    std::shared_ptr<report::TableDataSource> MontaLojas(const QDate& mes, ModoUnidade modo,
                                                        const QList<int>& lojas,
                                                        const QList<int>& unidades) const;
    void MontaRelatorio(const QDate& mes, const QList<int>& lojas);
};
