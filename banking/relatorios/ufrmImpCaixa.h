#pragma once
#include "core/ufrmRelatorio.h"
#include "platform/db/Query.h"
#include "platform/report/DataSource.h"

#include <memory>

class QDateEdit;
class QCheckBox;
class QComboBox;
class QPushButton;

// The analytic cash of a period: the sales whose payments were registered in
// it with their products and payment lines, the instalments received, the
// financial entries, and a summary that puts every amount on the neutral,
// money-in or money-out side.
class TfrmImpCaixa : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpCaixa(QWidget* parent = nullptr);

    // The method whose amounts are money put into the drawer.
    static constexpr int FormaDinheiro = 1;

    QComboBox* cbbRegiao;
    QComboBox* cmbLoja;
    TListaFiltro* clbUnidades;
    QComboBox* cmbFuncao;
    TListaFiltro* clbVendedor;
    QDateEdit* dtpIni;
    QDateEdit* dtpFim;
    QPushButton* btnGerarResumo;

    db::Query qryVendas;
    db::Query qryPagamento;
    db::Query qryPagamentoResumo;
    db::Query qryRecebimentos;
    db::Query qryLancamentos;
    db::Query qryResumo;
    // In-memory views of the queries above (same rows, own order and filter).
    std::shared_ptr<report::DataSource> RecebimentoResumo;
    std::shared_ptr<report::DataSource> LancamentoResumoEntrada;
    std::shared_ptr<report::DataSource> LancamentoResumoSaida;
    // "Resumo" with ValorString: the class sign and the amount.
    std::shared_ptr<report::TableDataSource> Resumo;

    // Builds the nine datasets for the filters on the form; false (after the
    // message) when a date is not valid.
    bool MontaRelatorio();
    // ... and false (after saying so) when the period has nothing.
    bool Prepara() override;

protected:
    void FormShow() override;

private:
    QString filtros(const QString& loja, const QString& unidade, const QString& nomes) const;
    void vincula(db::Query& q) const;
    TPeriodo m_periodo;
    QList<int> m_unidades, m_nomes;
};
