#pragma once
// Unpaid booklet instalments of sales and duplicatas due within a period, with
// the customer's address and contacts, days overdue and today's interest:
// previewed with a summary per store, or exported as a ";" file or a
// two-sheet workbook. Only the stores the user works for are offered and
// reported.
#include "core/ufrmRelatorio.h"
#include "platform/report/DataSource.h"

#include <QDate>
#include <memory>

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
namespace db {
class Dialect;
}

namespace contasreceber {
class TFiltroEndereco;
}

class TfrmImpContasReceber : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpContasReceber(QWidget* parent = nullptr);

    // The CSV file's header line.
    static const QString CabecalhoCSV;

    QLineEdit* edtIni;
    QLineEdit* edtFim;
    contasreceber::TFiltroEndereco* Endereco; // clbCidade, clbBairro
    TListaFiltro* clbAdimplencia;
    TListaFiltro* clbFormaPagamento;
    TListaFiltro* clbConvenio;
    QComboBox* cmbNegativacao;
    QPushButton* Button1; // "Visualizar"
    QToolButton* Button2; // "Exportar"
    QAction* Excel1;
    QAction* CSV1;

    // The selections, taken at each run (the cities follow their list).
    QString Lojas, Adimplencias, Bairros, Formas, Convenios, Regiao;
    QString LegendaLojas;
    QDate dtIni, dtFim;

    // The instalment rows (ordered by city, district, owner and due date) and
    // the summary per store.
    std::shared_ptr<report::TableDataSource> Relatorio;
    std::shared_ptr<report::TableDataSource> ResumoLoja;
    // What the report, its exports and the workbook show of each.
    static const report::Columns ColunasRelatorio;
    static const report::Columns ColunasResumoLoja;

    // The rows' statement: unpaid booklet instalments of duplicatas, then of
    // sales, due in :dtInicio to :dtFimMaisUm, in stores :usuario may see,
    // with the further `condicoes` (" AND ..." over the owner V, its store L,
    // the address of contasreceber::JuntaEnderecoCliente() and instalment F).
    static QString SqlRelatorio(const db::Dialect& d, const QString& condicoes);

    // The panel's starting ticks, after its fill.
    void MontaFiltros();
    void MontaRelatorio();
    void MontaResumoLoja();
    void CSV1Click();
    void Excel1Click();
    // The lines of the file (header first).
    QStringList LinhasCSV() const;
    void MontaCSV();
    // Two sheets (the rows, the summary per store with its totals), not the
    // plain table; "Exportar" writes it after Prepara with its own message.
    void MontaExcel() override;
    // Selections, dates and the query; false when a message stopped it. The
    // preview and the exports say "nothing found" each in their own words.
    bool Prepara(const QString& MensagemVazio, bool IconeErro);
    // The preview's: the rows and the summary per store, bound.
    bool Prepara() override;

protected:
    void FormShow() override;
};
