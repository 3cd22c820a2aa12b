#pragma once
#include "core/BuscaPorTexto.h"
#include "core/LocalizaPor.h"
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"

class DBGrid;
class QComboBox;
class QLineEdit;
class QPushButton;

// The lenses on sale with their price and optical ranges, read-only,
// searched by code, name, reference, maker or supplier.
class TfrmTabelaPrecos : public TfrmSimples, public IBuscaPorTexto {
    Q_OBJECT
public:
    explicit TfrmTabelaPrecos(QWidget* parent = nullptr);

    enum Busca { Codigo = 0, NomeProduto, Referencia, Fabricante, Fornecedor };

    QComboBox* cmbLocalizaPor;
    QLineEdit* EdtTextoLocaliza;
    QPushButton* btnBuscar;
    DBGrid* dbg;
    db::Query* qry;

    // Opens the lenses, narrowed by the search when PreencherCampos.
    void MontaQry(bool PreencherCampos);
    void btnBuscarClick() { MontaQry(true); }

    // Every option takes the text as a LIKE pattern as typed.
    QStringList OpcoesDeBusca() const override;
    bool BuscaComoTexto(int opcao) const override { return m_localiza.ComoTexto(opcao); }
    void Busca(int opcao, const QString& texto) override;
    int Encontrados() const override { return qry->RecordCount(); }

protected:
    void FormShow() override;

private:
    LocalizaPor m_localiza;
};
