#pragma once
#include "core/ufrmRelatorio.h"
#include "platform/report/DataSource.h"

#include <memory>

class QLineEdit;
class QPushButton;

// What the warranty requests report covers, read once from the panel.
struct TFiltroGarantias {
    TPeriodo Periodo;
    // The ticked stores, or every store the user may see.
    QList<int> Lojas;
    QList<int> Status, Partes, Avarias;
};

// The warranty requests registered in a period, by store, status, damaged
// part and kind of damage, written into a workbook.
class TfrmImpGarantias : public TfrmRelatorio {
    Q_OBJECT
public:
    explicit TfrmImpGarantias(QWidget* parent = nullptr);

    static const report::Columns Colunas;
    // The three kinds of request, in the "Tipo" column.
    static inline const QString TipoVenda = QStringLiteral("VENDA");
    static inline const QString TipoNota = QStringLiteral("NOTA FISCAL");
    static inline const QString TipoEstoque = QStringLiteral("ESTOQUE");

    TListaFiltro* clbLojas;
    TListaFiltro* clbStatus;
    TListaFiltro* clbPartes;
    TListaFiltro* clbAvaria;
    QLineEdit* edtInicio;
    QLineEdit* edtFinal;

    TFiltroGarantias Selecao;
    std::shared_ptr<report::TableDataSource> Linhas;

    // Reads the panel and the requests; false after a date's message or when
    // nothing was found ("Nenhum lançamento localizado!").
    bool Prepara() override;
};
