#pragma once
// The company look-up of the NF-e screen: the chain's stores and the
// suppliers in one list, by code, CNPJ, trade name or company name. The
// caller reads nnTipo (0 store, 2 supplier) and CD of qry's current row after OK.
#include "core/BuscaPorTexto.h"
#include "core/ufrmSimples.h"

class DBGrid;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
namespace db {
class Query;
}

class TfrmLocalizaEmpresa : public TfrmSimples, public IBuscaPorTexto {
    Q_OBJECT
public:
    explicit TfrmLocalizaEmpresa(QWidget* parent = nullptr);

    db::Query* qry;
    bool FocalizaLista = false;

    void Montaqry();

    QLineEdit* edtPesquisa;
    QComboBox* cmbFiltro;
    QPushButton* btnLocalizar;
    QTabWidget* pgcResultados;
    DBGrid* dbgResultados;

    QStringList OpcoesDeBusca() const override;
    // Code and CNPJ are compared whole; the names are texts.
    bool BuscaComoTexto(int) const override { return true; }
    void Busca(int opcao, const QString& texto) override;
    int Encontrados() const override;

protected:
    void FormShow() override;
    void FormKeyDown(QKeyEvent* e) override;
};
