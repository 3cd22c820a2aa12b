#pragma once
#include "core/ufrmRelatorio.h"
#include "platform/db/Currency.h"
#include "platform/report/DataSource.h"

#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class RadioGroup;
namespace db {
class Query;
}

// The sales of a period that have a service order and a partner employee,
// marked when they came from a booking: a list, a summary per store and a
// sales map of their payment lines, active against cancelled.
class TfrmImpOsSolicitadas : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpOsSolicitadas(QWidget* parent = nullptr);

    // "Nível do Relatório", by position.
    enum Nivel { Tudo, SomenteAnalitico, SomenteResumo, SomenteMapa };

    // What the report asks for, read once from the panel.
    struct FiltroLido {
        TPeriodo Periodo;
        QList<int> Regioes, Lojas, Unidades, Funcionarios, Regionais; // empty: no condition
        bool SomenteAgendamento = false;
        bool SomenteLente = true;
    };
    static QString SqlLista(const FiltroLido& f);
    static QString SqlMapa(const FiltroLido& f);
    static QString SqlTotaisMapa(const FiltroLido& f);
    // A share of a total in percent, rounded once to the cent; none when the
    // total is zero (a selection without cancelled sales).
    static std::optional<Currency> Participacao(Currency parte, Currency total);

    static const report::Columns ColunasLista;
    static const report::Columns ColunasMapa;
    TListaFiltro* clbFuncionario;
    TListaFiltro* clbRegional;
    QLineEdit* medtInicio; // "Vendas do Dia"
    QLineEdit* medtFim;    // "Ao Dia"
    QCheckBox* chkAgendamento;
    QCheckBox* chkLente;
    RadioGroup* rgNivel;
    QPushButton* btnGerarResumo; // "Visualizar"
    QPushButton* BitBtn1;        // "Exportar"
    db::Query* qry;
    std::shared_ptr<report::TableDataSource> Mapa;
    FiltroLido Lido;
    // The headings of the selection ("TODAS AS ..." when all or none are ticked).
    QString nmRegiao, nmLOja, nmUnidade, nmFuncionario, nmRegional;

    // Reads the selection; false after the period's message.
    bool LeSelecao();
    void MontaRelatorio();
    void MontaMapa();
    // The preview's: both datasets, nothing found judged on the pages the
    // level shows.
    bool Prepara() override;
    // "Exportar" lists the rows alone and finds nothing by them, whatever the
    // level: its own path, not the preview's.
    void BitBtn1Click();
    void GeraExcel();

protected:
    // Only the pages the level asks for.
    void EscolhePaginas() override;

private:
    void Vincula(db::Query& q) const;
};
