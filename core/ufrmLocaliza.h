#pragma once
#include "BuscaPorTexto.h"
#include "LocalizaPor.h"
#include "ufrmSimples.h"
#include "platform/db/Query.h"

class DBGrid;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The modal search dialog: filter option, filter text, result grid and
// Selecionar. The caller creates it, shows it modally and on mrOk reads ChaveID.
class TfrmLocaliza : public TfrmSimples, public IBuscaPorTexto {
    Q_OBJECT
public:
    explicit TfrmLocaliza(QWidget* parent = nullptr);

    QComboBox* cmbLocalizaPor;
    QLineEdit* edtBuscarPor;
    QPushButton* btnBuscar;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    DBGrid* dbg;
    QPushButton* btnSelecionar;
    db::Query* QRY;
    int ChaveID = 0;

    // Hooks, in this order; empty in the base.
    virtual void MontaQry();
    virtual void SetVisible();
    virtual void SetFields();

    virtual void btnBuscarClick();
    virtual void btnSelecionarClick();

    QStringList OpcoesDeBusca() const override;
    bool BuscaComoTexto(int opcao) const override;
    void Busca(int opcao, const QString& texto) override;
    int Encontrados() const override;

protected:
    void FormShow() override;
    // Search options; declare them in the constructor.
    LocalizaPor Localiza;
    // "AND ..." for the chosen option over the filter text (bound), or empty.
    QString CondicaoLocaliza();
};
