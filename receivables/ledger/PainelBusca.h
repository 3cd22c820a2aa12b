#pragma once
// The search panel of the forms that look up sales and duplicatas: a "search
// by" combo and a code box over the results grid and, where the form lists
// the instalments of the row picked, an instalment list on a second tab.
#include "core/BuscaPorTexto.h"

#include <QList>
#include <QStringList>

class DBGrid;
class QComboBox;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QWidget;
class TButtonedEdit;
namespace db {
class Query;
}

namespace recebiveis {

// A form with the panel derives from it (after its form base) and builds it
// in its constructor.
// Every option compares the text as text: a name anywhere, or a code whole.
struct PainelBusca : public IBuscaPorTexto {
    QStringList OpcoesDeBusca() const override;
    bool BuscaComoTexto(int) const override { return true; }
    // As Enter in the box does.
    void Busca(int opcao, const QString& texto) override;
    int Encontrados() const override;

    QComboBox* cmbLocalizaPor = nullptr;
    TButtonedEdit* bedtCodigo = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* tbsResultados = nullptr;
    DBGrid* dbg = nullptr;
    QWidget* tbsFaturas = nullptr;     // only when instalment columns are given
    QTreeWidget* lsvFaturas = nullptr; // idem

protected:
    // Builds the panel on `form` and lays the form out: the two captions over
    // the combo and the box, the tabs, then `botoes` at the bottom right. The
    // box upper-cases what is typed; the instalment tab opens only over a
    // result of `qry`.
    void MontaPainelBusca(QWidget* form, db::Query* qry, const QStringList& opcoes,
                          const QString& rotuloOpcao, const QString& rotuloCodigo,
                          const QList<QPushButton*>& botoes,
                          const QStringList& colunasFaturas = {});

private:
    db::Query* m_resultados = nullptr;
};

// The grid columns of SqlBuscaVendaDuplicata's rows.
void ColunasBuscaVendaDuplicata(DBGrid* dbg);

} // namespace recebiveis
