#pragma once
// Instalments of every payment method settled within a period, in the stores
// the user may see: what was due, the interest and discount posted at
// payment, the method's fee retained and what was paid, by customer city,
// district and owner; summarised by store and unit, seller, method and
// competence on the pages the user asks for.
#include "core/ufrmRelatorio.h"
#include "platform/report/DataSource.h"

#include <QDate>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
namespace contasreceber {
class TFiltroEndereco;
}

class TfrmImpContasLiquidadas : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpContasLiquidadas(QWidget* parent = nullptr);

    QLineEdit* edtInicio;
    QLineEdit* edtFinal;
    TListaFiltro* clbFormaPagamento;
    TListaFiltro* clbConvenio;
    contasreceber::TFiltroEndereco* Endereco; // clbCidade, clbBairro
    TListaFiltro* clbVendedorDomiciliar;
    QComboBox* cmbNegativacao;
    QCheckBox* chkDetalhes;
    QCheckBox* chkResumoGeral;
    QCheckBox* chkVendedor;
    QCheckBox* chkFormaPagamento;
    QCheckBox* chkCompetencia;
    QPushButton* Button1; // "Visualizar"

    QString Lojas, Unidades, Pagamento, Bairros, Convenios, Regiao, idVendedorDomiciliar;
    QString LegendaLojas, LegendaUnidades, LegendaFormas;
    QDate dtInicio, dtFinal;

    std::shared_ptr<report::TableDataSource> Relatorio;
    std::shared_ptr<report::DataSource> ResumoLoja, Resumo, ResumoPagamento, ResumoPagamentoGeral,
            ResumoCompetencia;

    void MontaRelatorio();
    void MontaResumos();
    // Selections, dates, page boxes and the rows; false when a message stopped it.
    bool Prepara() override;

protected:
    void FormShow() override;
    // Only the pages whose boxes are ticked.
    void EscolhePaginas() override;
};
